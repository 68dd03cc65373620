#include "engine/place/playable/hand_position.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/place/playable/fingering_candidates.h"
#include "engine/place/playable/passage_analysis.h"
#include "engine/place/playable/window_lanes.h"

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
    // The windows past the neck's never the cheapest.
    table_.assign(static_cast<std::size_t>(kRoles * kRowsPerRole * kLanes), kNoWindow);
    // A pitch no string reaches costs the same in a role's every row: worked out once.
    bool reached[kPitches] = {};
    for (int s = 0; s < tuning_.strings; ++s)
        for (int fret = 0; fret <= top_fret_; ++fret)
            if (const int pitch = tuning_.sounding_open(s) + fret; pitch >= 0 && pitch < kPitches)
                reached[pitch] = true;
    for (int role = 0; role < kRoles; ++role) {
        int16_t* rows = table_.data() + static_cast<std::size_t>(role * kRowsPerRole * kLanes);
        const int16_t* out_of_reach = nullptr;
        for (int pitch = 0; pitch < kPitches; ++pitch) {
            int16_t* row = rows + pitch * kLanes;
            if (!reached[pitch] && out_of_reach) {
                std::copy(out_of_reach, out_of_reach + kLanes, row);
                continue;
            }
            for (int w = 1; w <= windows_; ++w)
                row[window_lanes::grouped_position(w - 1)] = static_cast<int16_t>(std::min<int32_t>(
                    note_cost(static_cast<int16_t>(pitch), w, static_cast<Role>(role), kind),
                    kCap));
            if (!reached[pitch]) out_of_reach = row;
        }
    }
    table_kind_ = kind;
    table_ready_ = true;
}

using namespace window_lanes;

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

namespace {

// The planner's view of a track's columns: lists of columns and of their pitches, or the
// search's records and the track's notes.
struct ListedColumns {
    const std::vector<PositionColumn>& columns;
    const std::vector<int16_t>& pitches;
    std::size_t size() const { return columns.size(); }
    std::size_t most() const { return columns.size(); }
    uint32_t first(std::size_t c) const { return columns[c].first; }
    uint32_t count(std::size_t c) const { return columns[c].count; }
    bool after_rest(std::size_t c) const { return columns[c].after_rest; }
    int16_t pitch(std::size_t note) const { return pitches[note]; }
};

struct RecordedColumns {
    const std::vector<ColumnRecord>& columns;
    const std::vector<NotePlacement>& folded;
    std::size_t size() const { return columns.size(); }
    // Every note a column of its own: the most columns a track of these notes can have.
    std::size_t most() const { return std::max(columns.size(), folded.size()); }
    uint32_t first(std::size_t c) const { return columns[c].first; }
    uint32_t count(std::size_t c) const { return columns[c].count; }
    bool after_rest(std::size_t c) const { return columns[c].after_rest; }
    int16_t pitch(std::size_t note) const { return folded[note].pitch; }
};

}  // namespace

const HandPlan& HandPositionPlanner::plan(const std::vector<PositionColumn>& columns,
                                          const std::vector<int16_t>& pitches, GuitarKind kind) {
    return plan_of(ListedColumns{columns, pitches}, kind);
}

const HandPlan& HandPositionPlanner::plan(const std::vector<ColumnRecord>& columns,
                                          const std::vector<NotePlacement>& folded,
                                          GuitarKind kind) {
    return plan_of(RecordedColumns{columns, folded}, kind);
}

template <class Columns>
const HandPlan& HandPositionPlanner::plan_of(const Columns& columns, GuitarKind kind) {
    fill_table(kind);
    const std::size_t n = columns.size();
    const int windows = windows_;
    // The per-column lists are kept from track to track, with room for the most columns
    // the notes can make: the next track of as many notes reuses their pages instead of
    // faulting in new ones.
    const std::size_t most = columns.most();
    plan_.window.reserve(most);
    plan_.open_free.reserve(most);
    line_.reserve(most);
    plan_.window.assign(n, -1);
    plan_.open_free.assign(n, 0);
    if (n == 0) return plan_;
    // Each passage (columns between rests) is a line when nearly all its columns are
    // single notes; else it is comping, whose low notes are basses.
    std::vector<uint8_t>& line = line_;
    line.assign(n, 0);
    for (std::size_t start = 0; start < n;) {
        std::size_t end = start + 1, chords = columns.count(start) > 1;
        for (; end < n && !columns.after_rest(end); ++end) chords += columns.count(end) > 1;
        std::fill(line.begin() + static_cast<long>(start), line.begin() + static_cast<long>(end),
                  static_cast<uint8_t>(limit::kColumnsPerChordInALine * chords <= end - start));
        start = end;
    }
    // Per column and window, the code of the window before (window_lanes.h), kOriginBytes
    // a column: written before it is read.
    constexpr std::size_t stride = kOriginBytes;
    const std::size_t records = most * stride;
    if (from_room_ < records) {
        from_ = std::make_unique_for_overwrite<uint8_t[]>(records);
        from_room_ = records;
    }
    // The costs so far per window, below kCap (grouped; in windows' order for ShiftStep).
    alignas(16) Lanes cost{}, next{};
    std::fill(cost.begin() + windows, cost.end(), kCap);
    ShiftStep shifts;
    // A column's lowest note below the third string's open pitch is a root: of a grip
    // (two notes or more), or in comping any such note, a bass alone too (higher, the
    // lowest note is a grip's upper part as often as a root). By whether its passage is a
    // line and whether it lies below:
    const auto rows_of = [&](Role role) {
        return table_.data() + static_cast<std::size_t>(role * kRowsPerRole * kLanes);
    };
    const int16_t* const single_rows[2][2] = {{rows_of(kChord), rows_of(kBass)},
                                              {rows_of(kLine), rows_of(kLine)}};
    const int16_t* const root_rows[2][2] = {{rows_of(kChord), rows_of(kBass)},
                                            {rows_of(kChord), rows_of(kRoot)}};
    const int16_t* const chord_rows = rows_of(kChord);
    const auto at = [](const int16_t* rows, int16_t pitch) {
        return rows + static_cast<uint32_t>(std::clamp<int16_t>(pitch, 0, 127)) * kLanes;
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
    static_assert(kPastMost + kNoWindow * static_cast<int>(kQuickNotes) <= INT16_MAX &&
                  kPastLeast + kNoWindow > kCap + kCap);
    const QuickRamp ramps[2] = {QuickRamp(windows, shift[0], per_fret[0]),
                                QuickRamp(windows, shift[1], per_fret[1])};
    Registers state = grouped(cost.data());
    bool ready = quick_steps_;  // whether the costs so far suit the quick step
    for (std::size_t c = 0; c < n; ++c) {
        const uint32_t first = columns.first(c), count = columns.count(c);
        const int rest = columns.after_rest(c) ? 1 : 0;
        uint8_t* from = from_.get() + c * stride;
        // A column's rows, each given to `add` (and one to `take`, which takes it off
        // again): a single note's by its role, a grip's notes each as a chord's note but
        // its root (the lowest), whose chord row is taken for the root's.
        const auto each_row = [&](auto&& add, auto&& take) {
            const int in_line = line[c];
            if (count == 1) {
                const int16_t pitch = columns.pitch(first);
                add(at(single_rows[in_line][pitch < bass_below_], pitch));
                return;
            }
            int16_t root = INT16_MAX;
            for (uint32_t i = 0; i < count; ++i) {
                const int16_t pitch = columns.pitch(first + i);
                root = std::min(root, pitch);
                add(at(chord_rows, pitch));
            }
            take(at(chord_rows, root));
            add(at(root_rows[in_line][root < bass_below_], root));
        };
        // Only differences count: keep the totals small however long the track (a window
        // kCap dearer than the cheapest is shifted away from at the next column anyway).
        if (ready && count - 1 < kQuickNotes && quick_costs[rest]) {
            Registers sum, origin;
            if (ramps[rest].free)
                quick_step<true>(state, ramps[rest], sum, origin);
            else
                quick_step<false>(state, ramps[rest], sum, origin);
            store_origins(origin, from);
            each_row([&](const int16_t* row) { add_row(sum, row); },
                     [&](const int16_t* row) { take_row(sum, row); });
            state = rebased(sum);
            continue;
        }
        ungroup(state, cost.data());
        shifts.run(cost, next, shift[rest], per_fret[rest]);
        Registers origin{};
        for (int w = 0; w < windows; ++w)
            origin.v[grouped_position(w) / kPerVector][grouped_position(w) % kPerVector] =
                static_cast<int16_t>(window_code(shifts.origin[w]));
        store_origins(origin, from);
        const auto by = [&](int sign) {  // each lane in its window's place
            return [&, sign](const int16_t* row) {
                for (int w = 0; w < kLanes; ++w)
                    next[w] = static_cast<int16_t>(next[w] + sign * row[grouped_position(w)]);
            };
        };
        each_row(by(1), by(-1));
        rebase_lanes(next.data(), cost.data(), kCap);
        state = grouped(cost.data());
        ready = quick_steps_ && quick_ready(cost.data(), windows);
    }
    ungroup(state, cost.data());
    int w = static_cast<int>(std::min_element(cost.begin(), cost.begin() + windows) - cost.begin());
    // In the first window, where open strings cost nothing, the hand is at the nut: the
    // search fingers such a passage as it would without a plan. Open bass strings ring
    // under comping up the neck; a line up the neck is fretted.
    const cost::PositionCosts& k = costs_;
    const bool acoustic = kind == GuitarKind::acoustic;
    bool open_costs_nothing[2];  // by whether the passage is a line
    open_costs_nothing[0] = (acoustic ? k.open_acoustic_chord : k.open_electric_chord) == 0;
    open_costs_nothing[1] = (acoustic ? k.open_acoustic_line : k.open_electric_line) == 0;
    int8_t window_of[kIndexMask + 1];
    for (int code = 0; code <= kIndexMask; ++code)
        window_of[code] = static_cast<int8_t>(window_of_code(code) + 1);
    // (Through local pointers: a byte's store could be the members' for all GCC knows.)
    int8_t* const window = plan_.window.data();
    uint8_t* const open_free = plan_.open_free.data();
    const uint8_t* const lines = line.data();
    const uint8_t* const origins = from_.get();
    for (std::size_t c = n, code = static_cast<unsigned>(window_code(w)); c-- > 0;) {
        const bool nut = open_costs_nothing[lines[c]];
        window[c] = code == 0 && nut ? int8_t{-1} : window_of[code];
        open_free[c] = nut && !lines[c];
        code = origin_in(origins + c * stride, static_cast<unsigned>(code));
    }
    return plan_;
}

}  // namespace fretloom
