// The hand-position planner's lanes: a cost per window of the neck, worked on all at once
// in registers (GCC's and Clang's vector types, SSE2 where the processor has it). Only
// hand_position.cpp includes this.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/place/playable/hand_position.h"

namespace fretloom::window_lanes {

constexpr int kIndexBits = HandPositionPlanner::kIndexBits;
constexpr int kIndexMask = HandPositionPlanner::kIndexMask;

// The lanes in three registers of eight (GCC's and Clang's vector types), so that the
// steps below move them within registers: written to memory and read back a few lanes
// along, every step would wait for its stores.
using Vector = int16_t __attribute__((vector_size(16)));
constexpr int kPerVector = 8;
constexpr int kVectors = HandPositionPlanner::kMostWindows / kPerVector;
constexpr int kLanes = kVectors * kPerVector;
struct Registers {
    Vector v[kVectors];
};

inline Registers load(const int16_t* lanes) {
    Registers r;
    std::memcpy(r.v, lanes, sizeof r.v);
    return r;
}

inline void store(const Registers& r, int16_t* lanes) { std::memcpy(lanes, r.v, sizeof r.v); }

// `row` added to `sum` lane by lane, each register loaded on its own (a copy of all three
// at once went through the stack).
inline void add_row(Registers& sum, const int16_t* row) {
    for (int i = 0; i < kVectors; ++i) {
        Vector v;
        std::memcpy(&v, row + i * kPerVector, sizeof v);
        sum.v[i] += v;
    }
}

// Lane j of the result: lane j + kFrom of `a` and `b` side by side (as byte shifts
// where the processor has them: the compiler takes a shuffle of lanes apart).
template <int kFrom>
Vector window_of(Vector a, Vector b) {
#if defined(__SSE2__)
    constexpr int bytes = 2 * kFrom;
    return reinterpret_cast<Vector>(
        _mm_or_si128(_mm_srli_si128(reinterpret_cast<__m128i>(a), bytes),
                     _mm_slli_si128(reinterpret_cast<__m128i>(b), 16 - bytes)));
#else
    return [&]<int... kLane>(std::integer_sequence<int, kLane...>) {
        return __builtin_shufflevector(a, b, (kFrom + kLane)...);
    }
    (std::make_integer_sequence<int, kPerVector>{});
#endif
}

// Each lane w takes lane w - k (kUp) or w + k, `guard` past the ends.
template <int k, bool kUp>
Registers moved_by(const Registers& r, Vector guard) {
    Registers out;
    constexpr int whole = k / kPerVector, part = k % kPerVector;
    for (int i = 0; i < kVectors; ++i) {
        const int at = kUp ? i - whole : i + whole;
        const Vector here = at >= 0 && at < kVectors ? r.v[at] : guard;
        if constexpr (part == 0) {
            out.v[i] = here;
        } else if constexpr (kUp) {
            const Vector before = at - 1 >= 0 && at - 1 < kVectors ? r.v[at - 1] : guard;
            out.v[i] = window_of<kPerVector - part>(before, here);
        } else {
            const Vector after = at + 1 >= 0 && at + 1 < kVectors ? r.v[at + 1] : guard;
            out.v[i] = window_of<part>(here, after);
        }
    }
    return out;
}

// One step of k windows: each lane the least of its own and its neighbour's k away plus
// `travel`, from below and from above.
template <int k>
void step(Registers& low, Registers& high, int16_t per_fret, Vector guard) {
    const auto travel =
        static_cast<int16_t>(std::min(per_fret * k, int{HandPositionPlanner::kCap}) << kIndexBits);
    const Registers from_below = moved_by<k, true>(low, guard);
    const Registers from_above = moved_by<k, false>(high, guard);
    for (int i = 0; i < kVectors; ++i) {
        const Vector b = from_below.v[i] + travel, a = from_above.v[i] + travel;
        low.v[i] = b < low.v[i] ? b : low.v[i];
        high.v[i] = a < high.v[i] ? a : high.v[i];
    }
}

// Each lane's cost as a key of the way from below (`low`) and from above (`high`).
inline void key_lanes(const Registers& cost, const Registers& lane, Registers& low,
                      Registers& high) {
    const Vector last = Vector{} + static_cast<int16_t>(HandPositionPlanner::kMostWindows - 1);
    for (int i = 0; i < kVectors; ++i) {
        const Vector key = cost.v[i] << kIndexBits;
        low.v[i] = key | (last - lane.v[i]);
        high.v[i] = key | lane.v[i];
    }
}

// Stay, or shift from the cheaper side (below on a tie), whichever is cheaper (staying on
// a tie): the cost into `next`, the window it comes from into `origin`.
inline void choose_lanes(const Registers& cost, const Registers& low, const Registers& high,
                         const Registers& lane, int16_t shift, Registers& next, Registers& origin) {
    const Vector last = Vector{} + static_cast<int16_t>(HandPositionPlanner::kMostWindows - 1);
    const Vector index_mask = Vector{} + static_cast<int16_t>(kIndexMask);
    for (int i = 0; i < kVectors; ++i) {
        const Vector below_cost = low.v[i] >> kIndexBits, above_cost = high.v[i] >> kIndexBits;
        const Vector from_below = last - (low.v[i] & index_mask);
        const Vector from_above = high.v[i] & index_mask;
        const auto up = above_cost < below_cost;
        const Vector moved = (up ? above_cost : below_cost) + shift;
        const Vector came = up ? from_above : from_below;
        const auto move = (came != lane.v[i]) & (moved < cost.v[i]);
        next.v[i] = move ? moved : cost.v[i];
        origin.v[i] = move ? came : lane.v[i];
    }
}

inline void add_lanes(int16_t* __restrict sum, const int16_t* __restrict row) {
    for (int w = 0; w < HandPositionPlanner::kMostWindows; ++w)
        sum[w] = static_cast<int16_t>(sum[w] + row[w]);
}

// `cost` = `next` less its least lane, at most `cap`.
inline void rebase_lanes(const int16_t* __restrict next, int16_t* __restrict cost, int16_t cap) {
    int16_t lowest = INT16_MAX;
    for (int w = 0; w < kLanes; ++w) lowest = std::min(lowest, next[w]);
    for (int w = 0; w < kLanes; ++w)
        cost[w] = std::min(static_cast<int16_t>(next[w] - lowest), cap);
}

// The lanes' windows (each below kLanes) as bytes into `out`, all kLanes of them.
inline void narrow(const Registers& r, uint8_t* out) {
#if defined(__SSE2__)
    static_assert(kVectors == 3);
    const auto v = [&](int i) { return reinterpret_cast<__m128i>(r.v[i]); };
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(v(0), v(1)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * kPerVector),
                     _mm_packus_epi16(v(2), v(2)));
#else
    for (int w = 0; w < HandPositionPlanner::kMostWindows; ++w)
        out[w] = static_cast<uint8_t>(r.v[w / kPerVector][w % kPerVector]);
#endif
}

// The quick step, for a column whose costs lie within [0, kCap] (kCap past the windows)
// and whose shift costs are not negative: ShiftStep's ways worked as a scan of the lanes
// in a line. The cheapest way from below into window w is w's per-fret travel less the
// most of (pf * v - cost[v]) over v up to w, and from above the least of
// (cost[v] + pf * v) over v from w on less w's; kept as keys beside v, the scans find the
// nearest of equal ways as ShiftStep does. Past the windows no lane is ever the cheapest
// way, and each comes out at kCap, as ShiftStep's come out of rebase_lanes: their ways
// in cost more than kCap (their travel from below kPastTravel; their key, kPastKey with
// their cost of kCap, is INT16_MAX from above), so they stay.

// The most notes a column may have for it: a lane past the windows, kNoWindow a note,
// stays within 16 bits and dearer than any within.
constexpr uint32_t kQuickNotes = 16;
constexpr int16_t kPastTravel = 2000;
constexpr int16_t kPastKey = INT16_MAX - (HandPositionPlanner::kCap << kIndexBits);

struct QuickRamp {
    Vector key[kVectors];    // lane v: pf * v << kIndexBits | v, kPastKey past the windows
    Vector below[kVectors];  // lane v: pf * v, kPastTravel past the windows
    Vector above[kVectors];  // lane v: pf * v, 0 past the windows
    Vector shift;
};

struct QuickLanes {
    Vector lane[kVectors];    // v
    Vector inside[kVectors];  // all ones within the windows

    explicit QuickLanes(int windows) {
        for (int w = 0; w < HandPositionPlanner::kMostWindows; ++w) {
            const bool in = w < windows;
            lane[w / kPerVector][w % kPerVector] = static_cast<int16_t>(w);
            inside[w / kPerVector][w % kPerVector] = static_cast<int16_t>(in ? -1 : 0);
        }
    }
    QuickRamp ramp(int16_t shift, int16_t per_fret) const {
        QuickRamp r;
        for (int i = 0; i < kVectors; ++i) {
            r.above[i] = (lane[i] * per_fret) & inside[i];
            r.below[i] = r.above[i] | ((Vector{} + kPastTravel) & ~inside[i]);
            r.key[i] = (((r.above[i] << kIndexBits) | lane[i]) & inside[i]) |
                       ((Vector{} + kPastKey) & ~inside[i]);
        }
        r.shift = Vector{} + shift;
        return r;
    }
};

// Lane j of the result: lane j - k of `v` (kUp) or lane j + k, 0 past the register.
template <int k, bool kUp>
Vector slid(Vector v) {
#if defined(__SSE2__)
    const __m128i x = reinterpret_cast<__m128i>(v);
    if constexpr (kUp)
        return reinterpret_cast<Vector>(_mm_slli_si128(x, 2 * k));
    else
        return reinterpret_cast<Vector>(_mm_srli_si128(x, 2 * k));
#else
    if constexpr (kUp)
        return window_of<kPerVector - k>(Vector{}, v);
    else
        return window_of<k>(v, Vector{});
#endif
}

// Every lane of `v` set to its lane kLane.
template <int kLane>
Vector spread(Vector v) {
    return __builtin_shufflevector(v, v, kLane, kLane, kLane, kLane, kLane, kLane, kLane, kLane);
}

// `value` in the k lowest lanes (kUp) or the k highest, 0 in the others.
template <int k, bool kUp>
Vector edge(int16_t value) {
    Vector v{};
    for (int j = 0; j < kPerVector; ++j)
        if (kUp ? j < k : j >= kPerVector - k) v[j] = value;
    return v;
}

inline Vector most(Vector a, Vector b) { return a > b ? a : b; }
inline Vector least(Vector a, Vector b) { return a < b ? a : b; }

// Every lane of `v` set to the least of its lanes.
inline Vector spread_least(Vector v) {
    v = least(v, __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3));
    v = least(v, __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5));
    return least(v, __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6));
}

// Each lane of `r` the most of it and the lanes under it (kMost) or the least of it and the
// lanes over it: within each register k lanes at a time, then across them.
// (Forced inline: out of line, its registers went through memory.)
template <bool kMost>
[[gnu::always_inline]] inline void scan(Registers& r) {
    const auto within = [&]<int k>() {
        const Vector guard = kMost ? edge<k, true>(INT16_MIN) : edge<k, false>(INT16_MAX);
        for (int i = 0; i < kVectors; ++i)
            r.v[i] = kMost ? most(r.v[i], slid<k, true>(r.v[i]) | guard)
                           : least(r.v[i], slid<k, false>(r.v[i]) | guard);
    };
    within.template operator()<1>();
    within.template operator()<2>();
    within.template operator()<4>();
    static_assert(kVectors == 3);
    if constexpr (kMost) {
        r.v[1] = most(r.v[1], spread<kPerVector - 1>(r.v[0]));
        r.v[2] = most(r.v[2], spread<kPerVector - 1>(r.v[1]));
    } else {
        r.v[1] = least(r.v[1], spread<0>(r.v[2]));
        r.v[0] = least(r.v[0], spread<0>(r.v[1]));
    }
}

inline void quick_step(const Registers& cost, const QuickRamp& ramp, const QuickLanes& lanes,
                       Registers& next, Registers& origin) {
    static_assert(kVectors == 3);
    Registers below, above;
    for (int i = 0; i < kVectors; ++i) {
        const Vector key = cost.v[i] << kIndexBits;
        below.v[i] = ramp.key[i] - key;
        above.v[i] = ramp.key[i] + key;
    }
    scan<true>(below);
    scan<false>(above);
    const Vector index_mask = Vector{} + static_cast<int16_t>(kIndexMask);
    for (int i = 0; i < kVectors; ++i) {
        const Vector below_cost = ramp.below[i] - (below.v[i] >> kIndexBits);
        const Vector above_cost = (above.v[i] >> kIndexBits) - ramp.above[i];
        const Vector up = above_cost < below_cost;
        const Vector came = (below.v[i] ^ ((above.v[i] ^ below.v[i]) & up)) & index_mask;
        const Vector moved = least(above_cost, below_cost) + ramp.shift;
        const Vector move = moved < cost.v[i];
        next.v[i] = least(cost.v[i], moved);
        origin.v[i] = lanes.lane[i] ^ ((came ^ lanes.lane[i]) & move);
    }
}

// `next` less its least lane, at most kCap (as rebase_lanes).
inline Registers rebased(const Registers& next) {
    const Vector low = spread_least(least(least(next.v[0], next.v[1]), next.v[2]));
    const Vector cap = Vector{} + HandPositionPlanner::kCap;
    Registers out;
    for (int i = 0; i < kVectors; ++i) out.v[i] = least(next.v[i] - low, cap);
    return out;
}

// Whether the quick step may take over from ShiftStep: costs within [0, kCap], kCap past
// the windows.
inline bool quick_ready(const int16_t* cost, int windows) {
    for (int w = 0; w < HandPositionPlanner::kMostWindows; ++w)
        if (w < windows ? cost[w] < 0 || cost[w] > HandPositionPlanner::kCap
                        : cost[w] != HandPositionPlanner::kCap)
            return false;
    return true;
}

}  // namespace fretloom::window_lanes
