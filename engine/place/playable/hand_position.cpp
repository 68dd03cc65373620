#include "engine/place/playable/hand_position.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace fretloom {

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

// dst[w] = the least of here[w] and there[w] + travel, for every lane: the buffers never
// overlap `dst`, so the compiler takes the lanes a vector at a time.
inline void step_lanes(const int16_t* __restrict here, const int16_t* __restrict there,
                       int16_t* __restrict dst, int16_t travel) {
    constexpr int kLanes = HandPositionPlanner::kMostWindows;
    for (int w = 0; w < kLanes; ++w)
        dst[w] = std::min(here[w], static_cast<int16_t>(there[w] + travel));
}

// Each lane's cost as a key of the way from below (`low`) and from above (`high`).
inline void key_lanes(const int16_t* __restrict cost, int16_t* __restrict low,
                      int16_t* __restrict high) {
    constexpr int kLanes = HandPositionPlanner::kMostWindows;
    for (int w = 0; w < kLanes; ++w) {
        low[w] = static_cast<int16_t>(cost[w] << kIndexBits | (kLanes - 1 - w));
        high[w] = static_cast<int16_t>(cost[w] << kIndexBits | w);
    }
}

// Stay, or shift from the cheaper side (below on a tie), whichever is cheaper (staying on
// a tie): the cost into `next`, the window it comes from into `origin`.
inline void choose_lanes(const int16_t* __restrict cost, const int16_t* __restrict low,
                         const int16_t* __restrict high, const int16_t* __restrict lane,
                         int16_t shift, int16_t* __restrict next, int16_t* __restrict origin) {
    constexpr int kLanes = HandPositionPlanner::kMostWindows;
    for (int w = 0; w < kLanes; ++w) {
        const int16_t below_cost = static_cast<int16_t>(low[w] >> kIndexBits);
        const int16_t above_cost = static_cast<int16_t>(high[w] >> kIndexBits);
        const int16_t from_below = static_cast<int16_t>(kLanes - 1 - (low[w] & kIndexMask));
        const int16_t from_above = static_cast<int16_t>(high[w] & kIndexMask);
        const bool up = above_cost < below_cost;
        const int16_t moved = static_cast<int16_t>((up ? above_cost : below_cost) + shift);
        const int16_t came = up ? from_above : from_below;
        const bool move = came != lane[w] && moved < cost[w];
        next[w] = move ? moved : cost[w];
        origin[w] = move ? came : lane[w];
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

}  // namespace

HandPositionPlanner::ShiftStep::ShiftStep() {
    // A window past the ends never wins.
    for (auto& stage : below) stage.fill(kGuard);
    for (auto& stage : above) stage.fill(kGuard);
    for (int w = 0; w < kLanes; ++w) lane[w] = static_cast<int16_t>(w);
}

// Every lane at once: the cheapest way from below and from above in steps of 1, 2, 4, 8 and
// 16 windows, each step from one stage into the next. Each lane's cost is scaled up to
// hold, in its low bits, the window it came from (counted so that the nearer is the
// smaller), so that the least of two keys is the cheaper way, and of equal ones the nearer.
void HandPositionPlanner::ShiftStep::run(const Lanes& cost, Lanes& next, int16_t shift,
                                         int16_t per_fret) {
    key_lanes(cost.data(), below[0].data() + kLanes, above[0].data() + kLanes);
    for (int stage = 0, k = 1; stage < kStages; ++stage, k *= 2) {
        const auto travel = static_cast<int16_t>(std::min(per_fret * k, int{kCap}) << kIndexBits);
        const int16_t* const low = below[stage].data() + kLanes;
        const int16_t* const high = above[stage].data() + kLanes;
        int16_t* const low_next = below[stage + 1].data() + kLanes;
        int16_t* const high_next = above[stage + 1].data() + kLanes;
        step_lanes(low, low - k, low_next, travel);
        step_lanes(high, high + k, high_next, travel);
    }
    choose_lanes(cost.data(), below[kStages].data() + kLanes, above[kStages].data() + kLanes,
                 lane.data(), shift, next.data(), origin.data());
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
    // Per column and window, the window before: written before it is read.
    const std::size_t records = n * static_cast<std::size_t>(windows);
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
    for (std::size_t c = 0; c < n; ++c) {
        const PositionColumn& col = columns[c];
        // After a rest the hand is free: it moves for less. A shift is never dearer than
        // kCap can tell (with the fitted costs, far from it).
        const int32_t shift = std::min<int32_t>(col.after_rest ? 0 : costs_.shift, kCap / 2);
        const int32_t per_fret =
            std::min<int32_t>(col.after_rest ? costs_.rest_shift_per_fret : costs_.shift_per_fret,
                              (kCap - 1 - shift) / std::max(windows - 1, 1));
        shifts.run(cost, next, static_cast<int16_t>(shift), static_cast<int16_t>(per_fret));
        uint8_t* from = from_.get() + c * static_cast<std::size_t>(windows);
        for (int w = 0; w < windows; ++w) from[w] = static_cast<uint8_t>(shifts.origin[w]);
        const int16_t* notes = pitches.data() + col.first;
        // A column's lowest note below the third string's open pitch is a root: of a grip
        // (two notes or more), or in comping any such note, a bass alone too (higher, the
        // lowest note is a grip's upper part as often as a root).
        const int16_t root = *std::min_element(notes, notes + col.count);
        bool root_taken = false;
        for (uint32_t i = 0; i < col.count; ++i) {
            const bool is_root = notes[i] == root && !root_taken && root < bass_below_ &&
                                 (col.count > 1 || !line[c]);
            root_taken |= notes[i] == root;
            const int role = line[c] && col.count == 1 ? kLine
                             : is_root                 ? (line[c] ? kRoot : kBass)
                                                       : kChord;
            add_lanes(next.data(), at(role, notes[i]));
        }
        // Only differences count: keep the totals small however long the track (a window
        // kCap dearer than the cheapest is shifted away from at the next column anyway).
        rebase_lanes(next.data(), cost.data(), kCap);
    }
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
