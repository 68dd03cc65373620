// The hand-position planner's lanes: a cost per window of the neck, worked on all at once
// in registers (GCC's and Clang's vector types, SSE2 where the processor has it), for it and
// the phrase boxes (hand_position.cpp and phrase_boxes.cpp include this).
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

// Register i's lanes of `row`, loaded on its own (a copy of all three at once went through
// the stack); `row` added to `sum` and taken off it lane by lane.
inline Vector row_part(const int16_t* row, int i) {
    Vector v;
    std::memcpy(&v, row + i * kPerVector, sizeof v);
    return v;
}
inline void add_row(Registers& sum, const int16_t* row) {
    for (int i = 0; i < kVectors; ++i) sum.v[i] += row_part(row, i);
}
inline void take_row(Registers& sum, const int16_t* row) {
    for (int i = 0; i < kVectors; ++i) sum.v[i] -= row_part(row, i);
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

// `cost` = `next` less its least lane, at most `cap`.
inline void rebase_lanes(const int16_t* __restrict next, int16_t* __restrict cost, int16_t cap) {
    int16_t lowest = INT16_MAX;
    for (int w = 0; w < kLanes; ++w) lowest = std::min(lowest, next[w]);
    for (int w = 0; w < kLanes; ++w)
        cost[w] = std::min(static_cast<int16_t>(next[w] - lowest), cap);
}

// The quick step, for a column whose costs lie within [0, kCap] (kCap past the windows)
// under shift costs with shift >= 0, per_fret >= 0 and per_fret * (windows - 1) + shift <
// kCap: ShiftStep's ways worked as two scans of the lanes in a line. The cheapest way from
// below into window w is w's per-fret travel less the most of (pf * v - cost[v]) over v up
// to w, and from above the least of (cost[v] + pf * v) over v from w on less w's travel.
// Kept as keys beside v's code (window_code, rising with v; below the code itself, so
// that the most is the nearest of equal ways; above kIndexMask less it, the key taken
// from kAboveKey so that its most is the least way and the nearest of equal ones), both
// scans look for the most of keys that are never negative within the windows: a zero
// slid in at a register's end never wins.
//
// Its lanes are grouped: lane j of register r holds window kVectors * j + r. A scan runs
// across the three registers (each group's windows in order, no shuffles), once along the
// register of the groups' results, and back across the three.
//
// Past the windows the table's rows hold kNoWindow. Those lanes never win a scan (below,
// they come after every window; above, their keys are negative), and their ways come out
// within [kPastLeast, kPastMost]: with at least one note of kNoWindow they stay dearer
// than any window however many notes (up to kQuickNotes) the column has, so they never
// give the least lane and come out of the rebase at kCap, as ShiftStep's do.

constexpr uint32_t kQuickNotes = 16;
constexpr int16_t kBelowBias = HandPositionPlanner::kCap + 1;
constexpr int16_t kAboveTop = 2 * HandPositionPlanner::kCap - 1;  // the most cost + pf * v
constexpr int16_t kAboveKey = kAboveTop << kIndexBits | kIndexMask;
constexpr int16_t kPastAboveKey = -(1 << 14);
constexpr int16_t kPastAboveCost = 600, kPastBelowCost = 1100;
constexpr int16_t kPastLeast = kPastBelowCost - (kBelowBias + HandPositionPlanner::kCap);
constexpr int16_t kPastMost = kPastAboveCost;
static_assert(kAboveKey > 0 &&
              kPastAboveKey - (HandPositionPlanner::kCap << kIndexBits) >= INT16_MIN);
static_assert(kPastLeast > 0);  // and hand_position.cpp's, with kNoWindow

// Where window w's lane lies among the grouped registers' lanes, and the window's code
// in the keys and origins: its group's number times four and its register, in windows'
// order (so that the scans find the nearest of equal ways).
constexpr int grouped_position(int w) { return w % kVectors * kPerVector + w / kVectors; }
constexpr int window_code(int w) { return w / kVectors * 4 + w % kVectors; }
constexpr int window_of_code(int code) { return code / 4 * kVectors + code % 4; }
static_assert(window_code(kLanes - 1) <= kIndexMask);

// The lanes of `lanes` (in windows' order) grouped, and back.
inline Registers grouped(const int16_t* lanes) {
    Registers r;
    for (int w = 0; w < kLanes; ++w)
        r.v[grouped_position(w) / kPerVector][grouped_position(w) % kPerVector] = lanes[w];
    return r;
}
inline void ungroup(const Registers& r, int16_t* lanes) {
    for (int w = 0; w < kLanes; ++w)
        lanes[w] = r.v[grouped_position(w) / kPerVector][grouped_position(w) % kPerVector];
}

// A set of shift costs' constants, lane by lane in grouped order.
struct QuickRamp {
    // Lane by lane, with c the window's code:
    Vector below[kVectors];       // (pf * w + kBelowBias) << kIndexBits | c; 0 past the windows
    Vector above[kVectors];       // kAboveKey - (pf * w << kIndexBits | c); kPastAboveKey past
    Vector below_cost[kVectors];  // pf * w + kBelowBias; kPastBelowCost past
    Vector above_cost[kVectors];  // kAboveTop - pf * w; kPastAboveCost past
    Vector lane[kVectors];        // c
    Vector shift;
    bool free;  // no cost to leave a window but the travel

    QuickRamp(int windows, int16_t shift_cost, int16_t per_fret) : free(shift_cost == 0) {
        for (int w = 0; w < kLanes; ++w) {
            const int i = grouped_position(w) / kPerVector, j = grouped_position(w) % kPerVector;
            const bool in = w < windows;
            const int travel = per_fret * w;
            const int code = window_code(w);
            below[i][j] = static_cast<int16_t>(in ? (travel + kBelowBias) << kIndexBits | code : 0);
            above[i][j] = static_cast<int16_t>(in ? kAboveKey - (travel << kIndexBits | code)
                                                  : kPastAboveKey);
            below_cost[i][j] = static_cast<int16_t>(in ? travel + kBelowBias : kPastBelowCost);
            above_cost[i][j] = static_cast<int16_t>(in ? kAboveTop - travel : kPastAboveCost);
            lane[i][j] = static_cast<int16_t>(code);
        }
        shift = Vector{} + shift_cost;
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

// Each grouped lane the most of it and the lanes of the windows below it (kUp) or above it.
template <bool kUp>
[[gnu::always_inline]] inline void grouped_scan(Registers& r) {
    static_assert(kVectors == 3);
    constexpr int first = kUp ? 0 : 2, last = 2 - first;
    r.v[1] = most(r.v[1], r.v[first]);
    r.v[last] = most(r.v[last], r.v[1]);
    Vector groups = r.v[last];
    groups = most(groups, slid<1, kUp>(groups));
    groups = most(groups, slid<2, kUp>(groups));
    groups = most(groups, slid<4, kUp>(groups));
    const Vector before = slid<1, kUp>(groups);  // the most of the groups on the way in
    for (int i = 0; i < kVectors; ++i) r.v[i] = most(r.v[i], before);
}

// One column's way into each window, in grouped lanes: the cost into `next`, the window
// it comes from into `origin`. `kFree`: the ramp's shift costs nothing (staying is one
// of the scanned ways, and the cheapest on a tie).
template <bool kFree>
[[gnu::always_inline]] inline void quick_step(const Registers& cost, const QuickRamp& ramp,
                                              Registers& next, Registers& origin) {
    Registers below, above;
    for (int i = 0; i < kVectors; ++i) {
        const Vector key = cost.v[i] << kIndexBits;
        below.v[i] = ramp.below[i] - key;
        above.v[i] = ramp.above[i] - key;
    }
    grouped_scan<true>(below);
    grouped_scan<false>(above);
    const Vector index_mask = Vector{} + static_cast<int16_t>(kIndexMask);
    for (int i = 0; i < kVectors; ++i) {
        const Vector below_cost = ramp.below_cost[i] - (below.v[i] >> kIndexBits);
        const Vector above_cost = ramp.above_cost[i] - (above.v[i] >> kIndexBits);
        const Vector up = above_cost < below_cost;
        const Vector came =
            (below.v[i] ^ ((below.v[i] ^ above.v[i] ^ index_mask) & up)) & index_mask;
        if constexpr (kFree) {
            next.v[i] = least(above_cost, below_cost);
            origin.v[i] = came;
        } else {
            const Vector moved = least(above_cost, below_cost) + ramp.shift;
            const Vector move = moved < cost.v[i];
            next.v[i] = least(cost.v[i], moved);
            origin.v[i] = ramp.lane[i] ^ ((came ^ ramp.lane[i]) & move);
        }
    }
}

// A column's origins (codes, grouped) in kOriginBytes: a 16-bit word per group, its
// windows' codes in kIndexBits each; origin_in reads window `code`'s back.
constexpr int kOriginBytes = 2 * kPerVector;
static_assert(kVectors * kIndexBits <= 16);
inline void store_origins(const Registers& origin, uint8_t* out) {
    static_assert(kVectors == 3);
    const Vector words = origin.v[0] | origin.v[1] << kIndexBits | origin.v[2] << 2 * kIndexBits;
    std::memcpy(out, &words, sizeof words);
}
inline unsigned origin_in(const uint8_t* origins, unsigned code) {
    uint16_t word;
    std::memcpy(&word, origins + 2 * (code >> 2), sizeof word);
    return word >> kIndexBits * (code & 3) & kIndexMask;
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
