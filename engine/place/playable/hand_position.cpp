#include "engine/place/playable/hand_position.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/place/playable/fingering_candidates.h"

namespace fretloom {

static_assert(kTopFretFromNut - limit::kMaxSpan + 2 <= HandPositionPlanner::kMostWindows,
              "every window of the neck has a lane");

namespace {

constexpr int16_t kJazz = 26, kLastGuitar = 31;
constexpr int kPitches = 128;

}  // namespace

GuitarKind guitar_kind(int16_t program) {
    if (program == kJazz) return GuitarKind::jazz;
    if (program > kJazz && program <= kLastGuitar) return GuitarKind::electric;
    return GuitarKind::acoustic;
}

HandPositionPlanner::HandPositionPlanner(const Tuning& tuning, int top_fret,
                                         const cost::PositionCosts& costs)
    : tuning_(tuning),
      top_fret_(top_fret),
      costs_(costs),
      windows_(std::clamp(top_fret - limit::kMaxSpan + 2, 1, kMostWindows)),
      bass_below_(tuning.strings >= 5 ? tuning.sounding_open(tuning.strings - 4) : int16_t{-1}) {}

int32_t HandPositionPlanner::note_cost(int16_t pitch, int window, Role role,
                                       GuitarKind kind) const {
    const cost::PositionCosts& c = costs_;
    const bool acoustic = kind == GuitarKind::acoustic;
    const int32_t open = acoustic ? (role == kLine ? c.open_acoustic_line : c.open_acoustic_chord)
                                  : (role == kLine ? c.open_electric_line : c.open_electric_chord);
    int32_t best = c.unreachable;
    for (int s = 0; s < tuning_.strings; ++s) {
        const int fret = pitch - tuning_.sounding_open(s);
        if (fret < 0 || fret > top_fret_) continue;
        int32_t cost = 0;
        if (fret == 0)
            cost = open;
        else if (fret < window || fret >= window + limit::kMaxSpan)
            continue;
        if (role == kLine && kind == GuitarKind::jazz && (s == 0 || s == tuning_.strings - 1))
            cost += c.outer_string_jazz;
        const bool root = role == kRoot || role == kBass;
        if (root && fret > 0 && s < tuning_.strings - 2) cost += c.high_root;
        if (role == kBass && window > 1 && fret > window + 1) cost += c.root_above_index;
        best = std::min(best, cost);
    }
    // An electric guitar's lines live up the neck; its chords, as any guitar's, at the nut
    // unless their notes say otherwise.
    const bool up_the_neck = !acoustic && role == kLine;
    const int home = up_the_neck ? c.home_electric : c.home_acoustic;
    const int32_t per_fret = up_the_neck     ? c.from_home_electric_line
                             : role == kLine ? c.from_home_acoustic_line
                                             : c.from_home_acoustic_chord;
    return best + per_fret * std::abs(window - home);
}

void HandPositionPlanner::fill_table(GuitarKind kind) {
    if (table_ready_ && table_kind_ == kind) return;
    for (int role = 0; role < kRoles; ++role) {
        std::vector<int16_t>& table = table_[role];
        // Rows of kLanes, the windows past the neck's never the cheapest.
        table.assign(static_cast<std::size_t>(kPitches * kLanes), kNoWindow);
        for (int pitch = 0; pitch < kPitches; ++pitch)
            for (int w = 1; w <= windows_; ++w)
                table[static_cast<std::size_t>(pitch * kLanes + w - 1)] =
                    static_cast<int16_t>(std::min<int32_t>(
                        note_cost(static_cast<int16_t>(pitch), w, static_cast<Role>(role), kind),
                        kCap));
    }
    table_kind_ = kind;
    table_ready_ = true;
}

namespace {

constexpr int kIndexBits = HandPositionPlanner::kIndexBits;
constexpr int kIndexMask = HandPositionPlanner::kIndexMask;

// The lanes in four registers of eight (GCC's and Clang's vector types), so that the
// steps below move them within registers: written to memory and read back a few lanes
// along, every step would wait for its stores.
using Vector = int16_t __attribute__((vector_size(16)));
constexpr int kPerVector = 8;
constexpr int kVectors = HandPositionPlanner::kMostWindows / kPerVector;
struct Registers {
    Vector v[kVectors];
};

Registers load(const int16_t* lanes) {
    Registers r;
    std::memcpy(r.v, lanes, sizeof r.v);
    return r;
}

void store(const Registers& r, int16_t* lanes) { std::memcpy(lanes, r.v, sizeof r.v); }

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
    constexpr int kLanes = HandPositionPlanner::kMostWindows;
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
// way, and each comes out at kCap, as ShiftStep's come out of rebase_lanes.
// The most notes a column may have for it: a lane past the windows, kNoWindow a note,
// stays within 16 bits and dearer than any within.
constexpr uint32_t kQuickNotes = 16;

struct QuickRamp {
    Vector key[kVectors];       // lane v: pf * v << kIndexBits | v, 0 past the windows
    Vector per_fret[kVectors];  // lane v: pf * v, 0 past the windows
    Vector shift;
};

struct QuickLanes {
    Vector lane[kVectors];     // v
    Vector inside[kVectors];   // all ones within the windows
    Vector past[kVectors];     // kCap past the windows
    Vector barrier[kVectors];  // INT16_MAX past the windows, INT16_MIN within

    explicit QuickLanes(int windows) {
        for (int w = 0; w < HandPositionPlanner::kMostWindows; ++w) {
            const bool in = w < windows;
            lane[w / kPerVector][w % kPerVector] = static_cast<int16_t>(w);
            inside[w / kPerVector][w % kPerVector] = static_cast<int16_t>(in ? -1 : 0);
            past[w / kPerVector][w % kPerVector] = in ? int16_t{0} : HandPositionPlanner::kCap;
            barrier[w / kPerVector][w % kPerVector] = in ? INT16_MIN : INT16_MAX;
        }
    }
    QuickRamp ramp(int16_t shift, int16_t per_fret) const {
        QuickRamp r;
        for (int i = 0; i < kVectors; ++i) {
            r.per_fret[i] = (lane[i] * per_fret) & inside[i];
            r.key[i] = ((r.per_fret[i] << kIndexBits) | lane[i]) & inside[i];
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

// Within each register, each lane of `below` the most of it and the lanes under it, of
// `above` the least of it and the lanes over it: k lanes at a time.
template <int k>
void scan_by(Registers& below, Registers& above) {
    const Vector bottom = edge<k, true>(INT16_MIN), top = edge<k, false>(INT16_MAX);
    for (int i = 0; i < kVectors; ++i) {
        below.v[i] = most(below.v[i], slid<k, true>(below.v[i]) | bottom);
        above.v[i] = least(above.v[i], slid<k, false>(above.v[i]) | top);
    }
}

void quick_step(const Registers& cost, const QuickRamp& ramp, const QuickLanes& lanes,
                Registers& next, Registers& origin) {
    static_assert(kVectors == 3);
    Registers below, above;
    for (int i = 0; i < kVectors; ++i) {
        const Vector key = cost.v[i] << kIndexBits;
        below.v[i] = ramp.key[i] - key;
        above.v[i] = most(ramp.key[i] + key, lanes.barrier[i]);
    }
    scan_by<1>(below, above);
    scan_by<2>(below, above);
    scan_by<4>(below, above);
    below.v[1] = most(below.v[1], spread<kPerVector - 1>(below.v[0]));
    below.v[2] = most(below.v[2], spread<kPerVector - 1>(below.v[1]));
    above.v[1] = least(above.v[1], spread<0>(above.v[2]));
    above.v[0] = least(above.v[0], spread<0>(above.v[1]));
    const Vector index_mask = Vector{} + static_cast<int16_t>(kIndexMask);
    for (int i = 0; i < kVectors; ++i) {
        const Vector below_cost = ramp.per_fret[i] - (below.v[i] >> kIndexBits);
        const Vector above_cost = (above.v[i] >> kIndexBits) - ramp.per_fret[i];
        const Vector from_below = below.v[i] & index_mask, from_above = above.v[i] & index_mask;
        const Vector up = above_cost < below_cost;
        const Vector came = from_below ^ ((from_above ^ from_below) & up);
        const Vector moved = least(above_cost, below_cost) + ramp.shift;
        const Vector move = moved < cost.v[i];
        next.v[i] = (least(cost.v[i], moved) & lanes.inside[i]) | lanes.past[i];
        origin.v[i] = lanes.lane[i] ^ ((came ^ lanes.lane[i]) & move);
    }
}

// `next` less its least lane, at most kCap (as rebase_lanes).
Registers rebased(const Registers& next) {
    Vector low = least(least(next.v[0], next.v[1]), next.v[2]);
    low = least(low, __builtin_shufflevector(low, low, 4, 5, 6, 7, 0, 1, 2, 3));
    low = least(low, __builtin_shufflevector(low, low, 2, 3, 0, 1, 6, 7, 4, 5));
    low = least(low, __builtin_shufflevector(low, low, 1, 0, 3, 2, 5, 4, 7, 6));
    const Vector cap = Vector{} + HandPositionPlanner::kCap;
    Registers out;
    for (int i = 0; i < kVectors; ++i) out.v[i] = least(next.v[i] - low, cap);
    return out;
}

// Whether the quick step may take over from ShiftStep: costs within [0, kCap], kCap past
// the windows.
bool quick_ready(const int16_t* cost, int windows) {
    for (int w = 0; w < HandPositionPlanner::kMostWindows; ++w)
        if (w < windows ? cost[w] < 0 || cost[w] > HandPositionPlanner::kCap
                        : cost[w] != HandPositionPlanner::kCap)
            return false;
    return true;
}

}  // namespace

HandPositionPlanner::ShiftStep::ShiftStep() {
    for (int w = 0; w < kLanes; ++w) lane[w] = static_cast<int16_t>(w);
}

// Every lane at once: the cheapest way from below and from above in steps of 1, 2, 4, 8 and
// 16 windows (a window past the ends never wins). Each lane's cost is scaled up to hold,
// in its low bits, the window it came from (counted so that the nearer is the smaller), so
// that the least of two keys is the cheaper way, and of equal ones the nearer.
void HandPositionPlanner::ShiftStep::run(const Lanes& cost, Lanes& next, int16_t shift,
                                         int16_t per_fret) {
    static_assert(kLanes == kVectors * kPerVector && kStages == 5);
    const Registers costs = load(cost.data()), lanes = load(lane.data());
    Registers low, high;
    key_lanes(costs, lanes, low, high);
    const Vector guard = Vector{} + kGuard;
    step<1>(low, high, per_fret, guard);
    step<2>(low, high, per_fret, guard);
    step<4>(low, high, per_fret, guard);
    step<8>(low, high, per_fret, guard);
    step<16>(low, high, per_fret, guard);
    Registers chosen, came;
    choose_lanes(costs, low, high, lanes, shift, chosen, came);
    store(chosen, next.data());
    store(came, origin.data());
}

const HandPlan& HandPositionPlanner::plan(const std::vector<PositionColumn>& columns,
                                          const std::vector<int16_t>& pitches, GuitarKind kind) {
    fill_table(kind);
    const std::size_t n = columns.size();
    const int windows = windows_;
    plan_.window.assign(n, -1);
    plan_.open_free.assign(n, 0);
    if (n == 0) return plan_;
    // Each passage (columns between rests) is a line when nearly all its columns are
    // single notes; else it is comping, whose low notes are basses.
    std::vector<uint8_t> line(n, 0);
    for (std::size_t start = 0; start < n;) {
        std::size_t end = start + 1, chords = columns[start].count > 1;
        for (; end < n && !columns[end].after_rest; ++end) chords += columns[end].count > 1;
        std::fill(line.begin() + static_cast<long>(start), line.begin() + static_cast<long>(end),
                  static_cast<uint8_t>(limit::kColumnsPerChordInALine * chords <= end - start));
        start = end;
    }
    // Per column and window, the window before: written before it is read. Each column
    // writes all kLanes lanes at once (a copy of fixed length), the lanes past `windows`
    // overwritten by the next column's or falling into the room after the last.
    const std::size_t records = n * static_cast<std::size_t>(windows) + kLanes;
    if (from_room_ < records) {
        from_ = std::make_unique_for_overwrite<uint8_t[]>(records);
        from_room_ = records;
    }
    // The costs so far per window, below kCap.
    alignas(16) Lanes cost{}, next{};
    std::fill(cost.begin() + windows, cost.end(), kCap);
    ShiftStep shifts;
    const auto at = [&](int role, int16_t pitch) {
        return table_[role].data() +
               static_cast<std::size_t>(std::clamp<int16_t>(pitch, 0, 127)) * std::size_t{kLanes};
    };
    // After a rest the hand is free: it moves for less. A shift is never dearer than kCap
    // can tell (with the fitted costs, far from it).
    int16_t shift[2], per_fret[2];
    bool quick_costs[2];  // whether the quick step's keys hold the shift costs
    for (int rest = 0; rest < 2; ++rest) {
        const int32_t s = std::min<int32_t>(rest ? 0 : costs_.shift, kCap / 2);
        const int32_t p =
            std::min<int32_t>(rest ? costs_.rest_shift_per_fret : costs_.shift_per_fret,
                              (kCap - 1 - s) / std::max(windows - 1, 1));
        shift[rest] = static_cast<int16_t>(s);
        per_fret[rest] = static_cast<int16_t>(p);
        quick_costs[rest] = s >= 0 && p >= 0 && p * (windows - 1) + s < kCap;
    }
    const QuickLanes quick(windows);
    const QuickRamp ramps[2] = {quick.ramp(shift[0], per_fret[0]),
                                quick.ramp(shift[1], per_fret[1])};
    Registers state = load(cost.data());
    bool ready = quick_steps_;  // whether the costs so far suit the quick step
    for (std::size_t c = 0; c < n; ++c) {
        const PositionColumn& col = columns[c];
        const int rest = col.after_rest ? 1 : 0;
        uint8_t* from = from_.get() + c * static_cast<std::size_t>(windows);
        const int16_t* notes = pitches.data() + col.first;
        // A column's lowest note below the third string's open pitch is a root: of a grip
        // (two notes or more), or in comping any such note, a bass alone too (higher, the
        // lowest note is a grip's upper part as often as a root).
        const auto each_row = [&](auto&& add) {
            const int16_t root = *std::min_element(notes, notes + col.count);
            bool root_taken = false;
            for (uint32_t i = 0; i < col.count; ++i) {
                const bool is_root = notes[i] == root && !root_taken && root < bass_below_ &&
                                     (col.count > 1 || !line[c]);
                root_taken |= notes[i] == root;
                const int role = line[c] && col.count == 1 ? kLine
                                 : is_root                 ? (line[c] ? kRoot : kBass)
                                                           : kChord;
                add(at(role, notes[i]));
            }
        };
        // Only differences count: keep the totals small however long the track (a window
        // kCap dearer than the cheapest is shifted away from at the next column anyway).
        if (ready && quick_costs[rest] && col.count >= 1 && col.count <= kQuickNotes) {
            Registers sum, origin;
            quick_step(state, ramps[rest], quick, sum, origin);
            narrow(origin, from);
            each_row([&](const int16_t* row) {
                const Registers r = load(row);
                for (int i = 0; i < kVectors; ++i) sum.v[i] += r.v[i];
            });
            state = rebased(sum);
            continue;
        }
        store(state, cost.data());
        shifts.run(cost, next, shift[rest], per_fret[rest]);
        narrow(load(shifts.origin.data()), from);
        each_row([&](const int16_t* row) { add_lanes(next.data(), row); });
        rebase_lanes(next.data(), cost.data(), kCap);
        state = load(cost.data());
        ready = quick_steps_ && quick_ready(cost.data(), windows);
    }
    store(state, cost.data());
    int w = static_cast<int>(std::min_element(cost.begin(), cost.begin() + windows) - cost.begin());
    const cost::PositionCosts& k = costs_;
    const bool acoustic = kind == GuitarKind::acoustic;
    for (std::size_t c = n; c-- > 0;) {
        // In the first window, where open strings cost nothing, the hand is at the nut:
        // the search fingers such a passage as it would without a plan.
        const int32_t open = acoustic ? (line[c] ? k.open_acoustic_line : k.open_acoustic_chord)
                                      : (line[c] ? k.open_electric_line : k.open_electric_chord);
        plan_.window[c] = w == 0 && open == 0 ? -1 : static_cast<int8_t>(w + 1);
        // Open bass strings ring under comping up the neck; a line up the neck is fretted.
        plan_.open_free[c] = open == 0 && !line[c];
        w = from_[c * static_cast<std::size_t>(windows) + static_cast<std::size_t>(w)];
    }
    return plan_;
}

}  // namespace fretloom
