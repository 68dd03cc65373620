#include "engine/place/playable/hand_position.h"

#include <algorithm>
#include <array>
#include <climits>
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
        if (role == kRoot && fret > 0 && s < tuning_.strings - 2) cost += c.high_root;
        best = std::min(best, cost);
    }
    const int home = acoustic ? c.home_acoustic : c.home_electric;
    const int32_t per_fret = !acoustic       ? c.from_home_electric
                             : role == kLine ? c.from_home_acoustic_line
                                             : c.from_home_acoustic_chord;
    return best + per_fret * std::abs(window - home);
}

void HandPositionPlanner::fill_table(GuitarKind kind) {
    if (table_ready_ && table_kind_ == kind) return;
    for (int role = 0; role < kRoles; ++role) {
        std::vector<int32_t>& table = table_[role];
        table.assign(static_cast<std::size_t>(kPitches * windows_), 0);
        for (int pitch = 0; pitch < kPitches; ++pitch)
            for (int w = 1; w <= windows_; ++w)
                table[static_cast<std::size_t>(pitch * windows_ + w - 1)] =
                    note_cost(static_cast<int16_t>(pitch), w, static_cast<Role>(role), kind);
    }
    table_kind_ = kind;
    table_ready_ = true;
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
    // (All in 32 bits, the windows' numbers too: the loop that picks the moves is then
    // worked out without branches, several windows at once.)
    std::array<int32_t, kMostWindows> cost{}, below{}, below_from{}, above{}, above_from{}, next{},
        moved_from{}, window_number{};
    for (int w = 0; w < kMostWindows; ++w) window_number[w] = w;
    const auto at = [&](int role, int16_t pitch) {
        return table_[role].data() + static_cast<std::size_t>(std::clamp<int16_t>(pitch, 0, 127)) *
                                         static_cast<std::size_t>(windows);
    };
    for (std::size_t c = 0; c < n; ++c) {
        const PositionColumn& col = columns[c];
        uint8_t* from = from_.get() + c * static_cast<std::size_t>(windows);
        // After a rest the hand is free: it moves for less.
        const int32_t shift = col.after_rest ? 0 : costs_.shift;
        const int32_t per_fret =
            col.after_rest ? costs_.rest_shift_per_fret : costs_.shift_per_fret;
        // The cheapest window before, moved to each: min over v of cost[v] + per_fret *
        // |w - v|, of equal ones the nearest at or below w, else the nearest above. Worked
        // out as the cheapest at or below (`below`, a pass up) and above (`above`, a pass
        // down), two chains that do not wait on each other; the passes each way over one
        // another's results that this replaces chose the same windows (the costs are not
        // negative).
        constexpr int32_t kNone = INT32_MAX / 4;  // no window on that side
        int32_t below_cost = kNone, above_cost = kNone, below_at = 0, above_at = 0;
        for (int up = 0, down = windows - 1; up < windows; ++up, --down) {
            const bool carry = below_cost + per_fret < cost[up];
            below_cost = carry ? below_cost + per_fret : cost[up];
            below_at = carry ? below_at : up;
            below[up] = below_cost;
            below_from[up] = below_at;
            above[down] = above_cost;
            above_from[down] = above_at;
            const bool take = cost[down] <= above_cost;
            above_cost = (take ? cost[down] : above_cost) + per_fret;
            above_at = take ? down : above_at;
        }
        for (int w = 0; w < windows; ++w) {
            // (Masks, not branches: so the windows are weighed several at once.)
            const int32_t low = -static_cast<int32_t>(below[w] <= above[w]);
            const int32_t best = ((below[w] & low) | (above[w] & ~low)) + shift;
            const int32_t best_from = (below_from[w] & low) | (above_from[w] & ~low);
            const int32_t move =
                -static_cast<int32_t>((best_from != window_number[w]) & (best < cost[w]));
            next[w] = (best & move) | (cost[w] & ~move);
            moved_from[w] = (best_from & move) | (window_number[w] & ~move);
        }
        for (int w = 0; w < windows; ++w) from[w] = static_cast<uint8_t>(moved_from[w]);
        const int16_t* notes = pitches.data() + col.first;
        // Two notes or more are a grip, rooted on the lowest; in comping, a note below the
        // third string's open pitch is a bass.
        const int16_t root =
            col.count > 1 ? *std::min_element(notes, notes + col.count) : int16_t{-1};
        bool root_taken = false;
        for (uint32_t i = 0; i < col.count; ++i) {
            const bool is_root =
                (notes[i] == root && !root_taken) || (!line[c] && notes[i] < bass_below_);
            root_taken |= notes[i] == root;
            const int role = line[c] && col.count == 1 ? kLine : is_root ? kRoot : kChord;
            const int32_t* row = at(role, notes[i]);
            for (int w = 0; w < windows; ++w) next[w] += row[w];
        }
        // Only differences count: keep the totals small however long the track.
        const int32_t lowest = *std::min_element(next.begin(), next.begin() + windows);
        for (int w = 0; w < windows; ++w) cost[w] = next[w] - lowest;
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
        plan_.open_free[c] = open == 0;
        w = from_[c * static_cast<std::size_t>(windows) + static_cast<std::size_t>(w)];
    }
    return plan_;
}

}  // namespace fretloom
