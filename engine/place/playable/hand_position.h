// Where the hand sits for each passage of a track. A guitarist picks a position for a
// phrase or a run of chords before fingering its notes: from the notes' range, the kind
// of passage (a single-note line, chords, both), the instrument (an electric lead is
// fretted up the neck, a jazz melody stays off the outer strings, acoustic strums stay at
// the nut) and where the hand was; it shifts when the music leaves the position. The
// planner chooses a five-fret window per column by the cheapest way through the whole
// track (cost::PositionCosts); the search then fingers the notes inside it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/place/playable/fingering_costs.h"
#include "engine/tuning.h"

namespace fretloom {

struct ColumnRecord;   // passage_analysis.h
struct NotePlacement;  // placement.h

// What the track is played on, as its GM program says: 24 and 25 (nylon and steel) and a
// track without a program are acoustic, 26 a jazz guitar, 27 to 31 electric.
enum class GuitarKind : uint8_t { acoustic, jazz, electric };
GuitarKind guitar_kind(int16_t program);

struct HandPlan {
    // Per column: the lowest fret of the window (the hand reaching that fret to four
    // above) it is played in, or -1 where the hand is free at the nut (open strings and
    // the first frets, as the search fingers them anyway).
    std::vector<int8_t> window;
    std::vector<uint8_t> open_free;  // per column: open strings cost nothing beside the window
};

struct PositionColumn {
    uint32_t first;   // its first pitch in the planner's pitches
    uint32_t count;   // its pitches, lowest first or in any order
    bool after_rest;  // silence before it: the hand moves freely
};

class HandPositionPlanner {
public:
    // `top_fret`: the highest fret a note may take.
    HandPositionPlanner(const Tuning& tuning, int top_fret, const cost::PositionCosts& costs);

    // The plan of a track's columns, valid until the next call. `pitches`: every column's,
    // each within the neck's range.
    const HandPlan& plan(const std::vector<PositionColumn>& columns,
                         const std::vector<int16_t>& pitches, GuitarKind kind);
    // The same for the search's columns, their notes' pitches in `folded` (per note of the
    // track, as PassageAnalysis has them).
    const HandPlan& plan(const std::vector<ColumnRecord>& columns,
                         const std::vector<NotePlacement>& folded, GuitarKind kind);

    // Room for every window of a neck to kTopFretFromNut (18): three registers of eight
    // lanes (hand_position.cpp).
    static constexpr int kMostWindows = 24;
    // A lane's cost beside its window's number in the low kIndexBits (hand_position.cpp).
    static constexpr int kIndexBits = 5;
    static constexpr int kIndexMask = (1 << kIndexBits) - 1;

    static constexpr int16_t kCap = 511;  // costs are kept below it (see kIndexBits)

    // Whether plan() takes the quick step between windows wherever it holds (the default)
    // or ShiftStep's everywhere; both give the same plans (hand_position_test).
    void set_quick_steps(bool quick) { quick_steps_ = quick; }

private:
    static constexpr int kLanes = kMostWindows;
    using Lanes = std::array<int16_t, kLanes>;
    // Costs are kept below kCap, beside a window's number in kIndexBits within 16 bits; a
    // window past the neck's costs a note kNoWindow; kGuard is a way that never wins.
    static constexpr int16_t kNoWindow = 2000;
    static constexpr int16_t kGuard = kCap << kIndexBits | kIndexMask;

    // One column's way into each window: stay, or shift from another at `shift` and
    // `per_fret` a window between, whichever is cheaper (the window itself on a tie, else
    // the nearer, below first): into `next`, and the window each comes from into
    // `origin`.
    struct ShiftStep {
        static constexpr int kStages = 5;  // steps of 1, 2, 4, 8 and 16 windows
        ShiftStep();
        void run(const Lanes& cost, Lanes& next, int16_t shift, int16_t per_fret);
        alignas(16) Lanes lane, origin{};
    };

    // What a note costs in each window: as a line's note, a chord's note, the root of a
    // line's double stop or chord, a comping root or bass.
    enum Role { kLine, kChord, kRoot, kBass, kRoles };
    int32_t note_cost(int16_t pitch, int window, Role role, GuitarKind kind) const;
    void fill_table(GuitarKind kind);
    template <class Columns>
    const HandPlan& plan_of(const Columns& columns, GuitarKind kind);

    const Tuning tuning_;
    const int top_fret_;
    const cost::PositionCosts costs_;
    const int windows_;         // windows 1 .. windows_
    const int16_t bass_below_;  // the third string's open pitch: comping's basses lie below
    GuitarKind table_kind_ = GuitarKind::acoustic;
    bool table_ready_ = false;
    bool quick_steps_ = true;
    // Rows of kLanes, [role][pitch][window - 1]: note_cost, with the window's distance from
    // home.
    static constexpr int kRowsPerRole = 128;
    std::vector<int16_t> table_;
    std::vector<uint8_t> line_;        // per column: whether its passage is a line
    std::unique_ptr<uint8_t[]> from_;  // per column and window: the window before
    std::size_t from_room_ = 0;
    HandPlan plan_;
};

}  // namespace fretloom
