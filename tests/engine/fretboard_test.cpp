// Fret placement: tunings, transposition, the ring search around the last fret, force fit,
// labels, and several notes sharing one column.
#include <gtest/gtest.h>

#include "engine/place/fretboard.h"

namespace fretloom {
namespace {

constexpr NoteVect kStandard = {76, 71, 67, 62, 57, 52};

TEST(Tunings, OpenStringsOfEveryTuning) {
    EXPECT_EQ(tuned_note_vect(0, 0), kStandard);
    EXPECT_EQ(tuned_note_vect(1, 0), (NoteVect{76, 71, 67, 62, 57, 50}));
    EXPECT_EQ(tuned_note_vect(2, 0), (NoteVect{74, 71, 67, 62, 55, 50}));
    EXPECT_EQ(tuned_note_vect(3, 0), (NoteVect{74, 69, 67, 62, 57, 50}));
    // Any other tuning number leaves standard tuning.
    EXPECT_EQ(tuned_note_vect(4, 0), kStandard);
    EXPECT_EQ(tuned_note_vect(-1, 0), kStandard);
}

TEST(Tunings, TranspositionIsSubtractedAfterTheTuning) {
    EXPECT_EQ(tuned_note_vect(0, 40), (NoteVect{36, 31, 27, 22, 17, 12}));
    EXPECT_EQ(tuned_note_vect(0, -40), (NoteVect{116, 111, 107, 102, 97, 92}));
    EXPECT_EQ(tuned_note_vect(2, 30), (NoteVect{44, 41, 37, 32, 25, 20}));
    EXPECT_EQ(tuned_note_vect(3, -30), (NoteVect{104, 99, 97, 92, 87, 80}));
    // Each call starts again from standard tuning: nothing accumulates.
    tuned_note_vect(1, 7);
    EXPECT_EQ(tuned_note_vect(0, 0), kStandard);
}

// One placement into an empty column. string/fret -1: nothing placed.
struct PlaceCase {
    const char* what;
    int16_t tuning;
    int16_t transpose;
    bool fit;
    int16_t last_fret;
    int16_t key;
    int16_t result;
    int string;
    int16_t fret;
    int16_t info;
};

std::ostream& operator<<(std::ostream& os, const PlaceCase& c) { return os << c.what; }

class Placement : public testing::TestWithParam<PlaceCase> {};

TEST_P(Placement, PlacesTheNote) {
    const PlaceCase& c = GetParam();
    Fretboard board(tuned_note_vect(c.tuning, c.transpose), c.fit);
    board.last_fret = c.last_fret;
    TAB_NODE tn = empty_column();
    EXPECT_EQ(board.insert_note(tn, c.key, 'C', 3), c.result);
    EXPECT_EQ(tn.info, c.info);
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(tn.frets[s], s == c.string ? c.fret : -1) << "string " << s;
    if (c.result) {
        EXPECT_EQ(board.last_fret, c.fret);
        EXPECT_EQ(tn.channel, 3);
    } else {
        EXPECT_EQ(board.last_fret, c.last_fret);
        EXPECT_EQ(tn.channel, -1);
    }
    EXPECT_EQ(tn.special, 'C');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Placement,
    testing::Values(
        // Standard tuning.
        PlaceCase{"open high E", 0, 0, false, 0, 76, 1, 0, 0, kNotes},
        PlaceCase{"open A", 0, 0, false, 0, 57, 1, 4, 0, kNotes},
        PlaceCase{"open string wins far from the last fret", 0, 0, false, 15, 57, 1, 4, 0, kNotes},
        PlaceCase{"77 on the high string, ring 2", 0, 0, false, 0, 77, 1, 0, 1, kNotes},
        PlaceCase{"72 needs string 1", 0, 0, false, 0, 72, 1, 1, 1, kNotes},
        PlaceCase{"69 next to fret 7", 0, 0, false, 7, 69, 1, 3, 7, kNotes},
        PlaceCase{"78 tie in ring 3 goes to string 0", 0, 0, false, 5, 78, 1, 0, 2, kNotes},
        PlaceCase{"fret just below the last one is ring 1", 0, 0, false, 5, 66, 1, 3, 4, kNotes},
        PlaceCase{"53 out of reach of fret 21", 0, 0, false, 21, 53, 0, -1, -1, kUnplaced},
        PlaceCase{"lowest fret of the low string", 0, 0, false, 0, 53, 1, 5, 1, kNotes},
        PlaceCase{"fret 18 is ring 19", 0, 0, false, 0, 94, 1, 0, 18, kNotes},
        PlaceCase{"fret 19 needs ring 20", 0, 0, false, 0, 95, 0, -1, -1, kUnplaced},
        PlaceCase{"fret 21 near fret 10", 0, 0, false, 10, 97, 1, 0, 21, kNotes},
        PlaceCase{"fret 22 does not exist", 0, 0, false, 21, 98, 0, -1, -1, kUnplaced},
        PlaceCase{"below the low string", 0, 0, false, 0, 51, 0, -1, -1, kTooLow},
        PlaceCase{"key 0 is too low", 0, 0, false, 0, 0, 0, -1, -1, kTooLow},
        PlaceCase{"above the board", 0, 0, false, 0, 100, 0, -1, -1, kUnplaced},
        PlaceCase{"key 255 above the board", 0, 0, false, 0, 255, 0, -1, -1, kUnplaced},
        // Force fit: whole octaves up to the low string, down to fret 15 of the high one.
        PlaceCase{"fit 40 -> 52", 0, 0, true, 0, 40, 1, 5, 0, kNotes},
        PlaceCase{"fit 100 -> 88", 0, 0, true, 0, 100, 1, 0, 12, kNotes},
        PlaceCase{"fit 0 -> 60", 0, 0, true, 0, 0, 1, 4, 3, kNotes},
        PlaceCase{"fit 91 stays (fret 15)", 0, 0, true, 10, 91, 1, 0, 15, kNotes},
        PlaceCase{"fit 92 -> 80", 0, 0, true, 10, 92, 1, 1, 9, kNotes},
        PlaceCase{"fit 255 -> 87", 0, 0, true, 0, 255, 1, 0, 11, kNotes},
        // Other tunings.
        PlaceCase{"drop D open low string", 1, 0, false, 0, 50, 1, 5, 0, kNotes},
        PlaceCase{"drop D 49 too low", 1, 0, false, 0, 49, 0, -1, -1, kTooLow},
        PlaceCase{"open G open high string", 2, 0, false, 0, 74, 1, 0, 0, kNotes},
        PlaceCase{"open G 76 is fret 2", 2, 0, false, 0, 76, 1, 0, 2, kNotes},
        PlaceCase{"open G open string 4", 2, 0, false, 0, 55, 1, 4, 0, kNotes},
        PlaceCase{"D modal open string 1", 3, 0, false, 0, 69, 1, 1, 0, kNotes},
        PlaceCase{"D modal 71 on string 1", 3, 0, false, 0, 71, 1, 1, 2, kNotes},
        // Transposition, at both ends of the command line's and the window's ranges.
        PlaceCase{"transpose 2: 76 is fret 2", 0, 2, false, 0, 76, 1, 0, 2, kNotes},
        PlaceCase{"transpose 40: open low string", 0, 40, false, 0, 12, 1, 5, 0, kNotes},
        PlaceCase{"transpose 40: 11 too low", 0, 40, false, 0, 11, 0, -1, -1, kTooLow},
        PlaceCase{"transpose 40: 52 on fret 16", 0, 40, false, 0, 52, 1, 0, 16, kNotes},
        PlaceCase{"transpose 40 fit: 100 -> 40", 0, 40, true, 0, 100, 1, 0, 4, kNotes},
        PlaceCase{"transpose -40: open low string", 0, -40, false, 0, 92, 1, 5, 0, kNotes},
        PlaceCase{"transpose -40: 127 on fret 11", 0, -40, false, 0, 127, 1, 0, 11, kNotes},
        PlaceCase{"transpose -40: 76 too low", 0, -40, false, 0, 76, 0, -1, -1, kTooLow},
        PlaceCase{"transpose -40 fit: 91 -> 103", 0, -40, true, 0, 91, 1, 3, 1, kNotes},
        PlaceCase{"transpose 30: open high string", 0, 30, false, 0, 46, 1, 0, 0, kNotes},
        PlaceCase{"transpose -30: open low string", 0, -30, false, 0, 82, 1, 5, 0, kNotes},
        PlaceCase{"transpose -30: 81 too low", 0, -30, false, 0, 81, 0, -1, -1, kTooLow},
        PlaceCase{"drop D transpose -30 fit: 40 -> 88", 1, -30, true, 0, 40, 1, 4, 1, kNotes}));

// The search exactly as described: rings around the last fret, strings from the highest,
// frets from last-r to last+r-1. The engine's arithmetic must agree everywhere.
struct Expected {
    int16_t result;
    int string;
    int16_t fret;
    int16_t info;
};

Expected described_search(const NoteVect& v, bool fit, int last_fret, int note) {
    if (fit) {
        while (note < v[5]) note += 12;
        while (note > v[0] + 15) note -= 12;
    } else if (note < v[5]) {
        return {0, -1, -1, kTooLow};
    }
    for (int s = 0; s < 6; ++s)
        if (v[s] == note) return {1, s, 0, kNotes};
    for (int r = 0; r < 20; ++r)
        for (int s = 0; s < 6; ++s)
            for (int f = last_fret - r; f <= last_fret + r - 1; ++f) {
                if (f < 0 || f > 21) continue;
                if (v[s] + f == note) return {1, s, static_cast<int16_t>(f), kNotes};
            }
    return {0, -1, -1, kUnplaced};
}

TEST(RingSearch, AgreesWithTheDescribedSearchForEveryKeyAndLastFret) {
    for (int16_t tuning = 0; tuning <= 3; ++tuning)
        for (int16_t transpose : {-40, -30, -1, 0, 1, 5, 30, 40})
            for (bool fit : {false, true}) {
                Fretboard board(tuned_note_vect(tuning, transpose), fit);
                for (int16_t last = 0; last <= 21; ++last)
                    for (int16_t key = 0; key <= 255; ++key) {
                        board.last_fret = last;
                        TAB_NODE tn = empty_column();
                        int16_t result = board.insert_note(tn, key, ' ', 0);
                        Expected e = described_search(board.note_vect, fit, last, key);
                        SCOPED_TRACE(testing::Message()
                                     << "tuning " << tuning << " transpose " << transpose << " fit "
                                     << fit << " last " << last << " key " << key);
                        ASSERT_EQ(result, e.result);
                        ASSERT_EQ(tn.info, e.info);
                        for (int s = 0; s < 6; ++s)
                            ASSERT_EQ(tn.frets[s], s == e.string ? e.fret : -1);
                        ASSERT_EQ(board.last_fret, e.result ? e.fret : last);
                    }
            }
}

TEST(Labels, SetInfoAndSpecialOnly) {
    Fretboard board(kStandard, false);
    TAB_NODE tn = empty_column();
    board.insert_note(tn, 79, ' ', 4);  // string 0, fret 3
    ASSERT_EQ(board.last_fret, 3);
    for (int16_t label : {kNotes, kTooLow, kUnplaced, kBar, kLeftEdge, kRightEdge}) {
        EXPECT_EQ(board.insert_note(tn, label, 'W', 9), 0);
        EXPECT_EQ(tn.info, label);
        EXPECT_EQ(tn.special, 'W');
        EXPECT_EQ(tn.channel, 4);  // only a placed note changes the channel
        EXPECT_EQ(tn.frets[0], 3);
        EXPECT_EQ(board.last_fret, 3);
    }
    // The special character is sign-extended like a plain char.
    board.insert_note(tn, kBar, static_cast<char>(0xE9), -1);
    EXPECT_EQ(tn.special, -23);
}

TEST(SharedColumn, ASecondNoteOnTheSameStringReplacesTheFirst) {
    Fretboard board(kStandard, false);
    TAB_NODE tn = empty_column();
    EXPECT_EQ(board.insert_note(tn, 77, ' ', 0), 1);
    EXPECT_EQ(board.insert_note(tn, 78, ' ', 1), 1);
    EXPECT_EQ(tn.frets[0], 2);
    for (int s = 1; s < 6; ++s) EXPECT_EQ(tn.frets[s], -1);
    EXPECT_EQ(tn.channel, 1);
}

TEST(SharedColumn, AChordFillsSeveralStringsFromTheLastFret) {
    Fretboard board(kStandard, false);
    TAB_NODE tn = empty_column();
    for (int16_t key : {60, 64, 67, 72}) board.insert_note(tn, key, ' ', 0);
    // 60: string 4 fret 3; 64 from fret 3: string 3 fret 2; 67 open; 72: string 1 fret 1.
    EXPECT_EQ((std::array<int16_t, 6>{tn.frets[0], tn.frets[1], tn.frets[2], tn.frets[3],
                                      tn.frets[4], tn.frets[5]}),
              (std::array<int16_t, 6>{-1, 1, 0, 2, 3, -1}));
    EXPECT_EQ(tn.info, kNotes);
}

TEST(SharedColumn, ATooLowMarkStaysUnlessAnOpenStringFollows) {
    Fretboard board(kStandard, false);
    TAB_NODE a = empty_column();
    EXPECT_EQ(board.insert_note(a, 40, 'A', 2), 0);
    EXPECT_EQ(a.info, kTooLow);
    EXPECT_EQ(a.channel, -1);
    EXPECT_EQ(board.insert_note(a, 60, ' ', 5), 1);  // placed by the search
    EXPECT_EQ(a.info, kTooLow);
    EXPECT_EQ(a.frets[4], 3);
    EXPECT_EQ(a.channel, 5);
    EXPECT_EQ(board.insert_note(a, 67, ' ', 6), 1);  // an open string
    EXPECT_EQ(a.info, kNotes);

    TAB_NODE b = empty_column();
    EXPECT_EQ(board.insert_note(b, 120, ' ', 0), 0);
    EXPECT_EQ(b.info, kUnplaced);
    board.insert_note(b, 61, ' ', 0);
    EXPECT_EQ(b.info, kUnplaced);
}

TEST(StartLine, TheSearchStartsAgainFromFretZero) {
    Fretboard board(kStandard, false);
    TAB_NODE tn = empty_column();
    board.insert_note(tn, 80, ' ', 0);  // the highest string, fret 4
    ASSERT_EQ(board.last_fret, 4);
    board.start_line();
    EXPECT_EQ(board.last_fret, 0);
}

}  // namespace
}  // namespace fretloom
