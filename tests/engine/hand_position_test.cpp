#include "engine/place/playable/hand_position.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/place/playable/playable_fingering.h"

namespace fretloom::test {
namespace {

// Columns of MIDI pitches, a rest before the ones marked.
struct Passage {
    std::vector<PositionColumn> columns;
    std::vector<int16_t> pitches;
    Passage& column(std::vector<int16_t> notes, bool after_rest = false) {
        columns.push_back({static_cast<uint32_t>(pitches.size()),
                           static_cast<uint32_t>(notes.size()), after_rest});
        pitches.insert(pitches.end(), notes.begin(), notes.end());
        return *this;
    }
};

TEST(HandPositions, GuitarKindsFromTheProgram) {
    EXPECT_EQ(guitar_kind(-1), GuitarKind::acoustic);
    EXPECT_EQ(guitar_kind(24), GuitarKind::acoustic);
    EXPECT_EQ(guitar_kind(25), GuitarKind::acoustic);
    EXPECT_EQ(guitar_kind(26), GuitarKind::jazz);
    EXPECT_EQ(guitar_kind(27), GuitarKind::electric);
    EXPECT_EQ(guitar_kind(30), GuitarKind::electric);
    EXPECT_EQ(guitar_kind(31), GuitarKind::electric);
    EXPECT_EQ(guitar_kind(32), GuitarKind::acoustic);  // a bass: no guitar's habits
}

// Where the hand goes for passages players finger at the nut, in a box or in position; -1
// is the nut, left to the search.
TEST(HandPositions, ThePassagesWindowByInstrumentAndKind) {
    const Tuning standard = playable_tuning(0, {}, 0, 0);
    HandPositionPlanner planner(standard, 21, cost::PositionCosts{});
    const Passage strums = Passage{}
                               .column({48, 52, 55, 60, 64})      // C
                               .column({43, 47, 50, 55, 59, 67})  // G
                               .column({45, 52, 57, 60, 64})      // Am
                               .column({53, 57, 60, 65});         // F (the small grip)
    // A melody from B3 to G4 on a jazz guitar, a lead in A minor on a distorted one.
    const Passage melody = Passage{}
                               .column({64})
                               .column({65})
                               .column({67})
                               .column({62})
                               .column({60})
                               .column({59})
                               .column({60})
                               .column({64});
    const Passage lead = Passage{}
                             .column({69})
                             .column({72})
                             .column({69})
                             .column({67})
                             .column({64})
                             .column({67})
                             .column({62})
                             .column({60})
                             .column({57});
    struct Case {
        const char* what;
        const Passage& passage;
        GuitarKind kind;
        int lowest, highest;  // every window within
    } cases[] = {
        {"open strums on a steel-string guitar", strums, GuitarKind::acoustic, -1, -1},
        {"the same strums on an electric guitar, open chords too", strums, GuitarKind::electric, -1,
         -1},
        {"a jazz melody, in position off the outer strings", melody, GuitarKind::jazz, 4, 5},
        {"a distorted lead, in its box", lead, GuitarKind::electric, 4, 5},
        {"the same lead on a nylon guitar: its C5 is beyond the nut's reach", lead,
         GuitarKind::acoustic, 4, 5},
    };
    for (const Case& c : cases) {
        const HandPlan& plan = planner.plan(c.passage.columns, c.passage.pitches, c.kind);
        ASSERT_EQ(plan.window.size(), c.passage.columns.size()) << c.what;
        for (std::size_t i = 0; i < plan.window.size(); ++i) {
            EXPECT_GE(plan.window[i], c.lowest) << c.what << ", column " << i;
            EXPECT_LE(plan.window[i], c.highest) << c.what << ", column " << i;
        }
    }
}

// The quick step between windows gives ShiftStep's plans: over long random tracks of lines
// and chords, with rests, with columns too big for it (after which ShiftStep goes on until
// the costs suit the quick step again), on shorter necks and under other shift costs.
TEST(HandPositions, TheQuickStepPlansAsTheFullStep) {
    const Tuning standard = playable_tuning(0, {}, 0, 0);
    cost::PositionCosts dear_shift, free_moves, steep;
    dear_shift.shift = 16;
    free_moves.shift_per_fret = 0;
    free_moves.rest_shift_per_fret = 0;
    steep.shift_per_fret = 48;
    steep.rest_shift_per_fret = 48;
    const cost::PositionCosts costs[] = {cost::PositionCosts{}, dear_shift, free_moves, steep};
    const int top_frets[] = {21, 19, 12, 6};
    std::mt19937 random(19);
    for (const cost::PositionCosts& cost : costs)
        for (const int top_fret : top_frets)
            for (const GuitarKind kind :
                 {GuitarKind::acoustic, GuitarKind::jazz, GuitarKind::electric}) {
                HandPositionPlanner quick(standard, top_fret, cost), full(standard, top_fret, cost);
                full.set_quick_steps(false);
                Passage track;
                for (int c = 0; c < 3000; ++c) {
                    const unsigned kind_of_column = random() % 100;
                    const std::size_t notes = kind_of_column < 55   ? 1
                                              : kind_of_column < 97 ? 2 + random() % 5
                                                                    : 14 + random() % 12;
                    std::vector<int16_t> pitches(notes);
                    const int low = 40 + static_cast<int>(random() % 30);
                    for (int16_t& p : pitches)
                        p = static_cast<int16_t>(low + static_cast<int>(random() % 24));
                    track.column(pitches, random() % 10 == 0);
                }
                const HandPlan& a = quick.plan(track.columns, track.pitches, kind);
                const HandPlan& b = full.plan(track.columns, track.pitches, kind);
                ASSERT_EQ(a.window, b.window) << "top fret " << top_fret;
                ASSERT_EQ(a.open_free, b.open_free) << "top fret " << top_fret;
            }
}

}  // namespace
}  // namespace fretloom::test
