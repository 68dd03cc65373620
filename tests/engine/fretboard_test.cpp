// Fret placement: tunings, transposition, the ring search around the last fret, force fit,
// and several notes sharing one column as the classic placement and the report's cells
// show them.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/arrange/columns.h"
#include "engine/place/classic_placement.h"
#include "engine/place/fretboard.h"
#include "engine/write/staff_cells.h"

namespace fretloom {
namespace {

constexpr NoteVect kStandard = {76, 71, 67, 62, 57, 52};

// The label a column shows for one placement on its own.
int16_t label_of(const Fretboard::Placement& p) {
    switch (p.outcome) {
    case Fretboard::Placement::too_low: return kTooLow;
    case Fretboard::Placement::unplaced: return kUnplaced;
    default: return kNotes;
    }
}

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
    const Fretboard::Placement p = board.insert_note(c.key);
    EXPECT_EQ(p.placed() ? 1 : 0, c.result);
    EXPECT_EQ(label_of(p), c.info);
    if (c.result) {
        EXPECT_EQ(p.string, c.string);
        EXPECT_EQ(p.fret, c.fret);
        // An open string is told from a fret the search found.
        EXPECT_EQ(p.outcome == Fretboard::Placement::open_string, c.fret == 0);
        EXPECT_EQ(board.last_fret, c.fret);
    } else {
        EXPECT_EQ(board.last_fret, c.last_fret);
    }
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
                        const Fretboard::Placement p = board.insert_note(key);
                        Expected e = described_search(board.note_vect, fit, last, key);
                        SCOPED_TRACE(testing::Message()
                                     << "tuning " << tuning << " transpose " << transpose << " fit "
                                     << fit << " last " << last << " key " << key);
                        ASSERT_EQ(p.placed() ? 1 : 0, e.result);
                        ASSERT_EQ(label_of(p), e.info);
                        if (e.result) {
                            ASSERT_EQ(p.string, e.string);
                            ASSERT_EQ(p.fret, e.fret);
                        }
                        ASSERT_EQ(board.last_fret, e.result ? e.fret : last);
                    }
            }
}

TEST(Labels, SetInfoAndSpecialOnly) {
    for (int16_t label : {kNotes, kTooLow, kUnplaced, kBar, kLeftEdge, kRightEdge}) {
        const TAB_NODE tn = label_column(label, 'W');
        EXPECT_EQ(tn.info, label);
        EXPECT_EQ(tn.special, 'W');
        EXPECT_EQ(tn.channel, -1);
        for (int16_t fret : tn.frets) EXPECT_EQ(fret, -1);
    }
    // The special character is sign-extended like a plain char.
    EXPECT_EQ(label_column(kBar, static_cast<char>(0xE9)).special, -23);
}

// Columns of notes (key, channel, special) placed by the classic placement in standard
// tuning, one after another on one staff line: what each note got and the cells the
// report shows.
struct Shown {
    NotePlacements notes;
    Unplaced mark;
    TAB_NODE cells;
};

struct Key {
    uint8_t key;
    uint8_t channel = 0;
    char special = ' ';
};

std::vector<Shown> place_columns(const std::vector<std::vector<Key>>& columns) {
    track_node track;
    for (const std::vector<Key>& column : columns)
        for (std::size_t i = 0; i < column.size(); ++i)
            track.atoms.push_back(
                {i == 0 ? 1u : 0u, column[i].key, column[i].channel, column[i].special});
    ClassicStrategy strategy(kStandard, 0, false, 26, 480);
    const TempoMap tempo;
    strategy.begin_track(TrackNotes{track, 480, tempo});
    ColumnBuilder builder(track, 480);
    std::vector<Shown> out;
    for (Column column; builder.next(column);) {
        PlacedColumn placed;
        strategy.place(column, track.atoms.data(), placed);
        out.push_back({placed.notes, placed.mark,
                       column_cells(placed, track.atoms.data() + column.first, column.count)});
    }
    return out;
}

std::array<int16_t, 6> frets(const TAB_NODE& tn) {
    return {tn.frets[0], tn.frets[1], tn.frets[2], tn.frets[3], tn.frets[4], tn.frets[5]};
}

TEST(SharedColumn, ASecondNoteOnTheSameStringReplacesTheFirst) {
    const Shown c = place_columns({{{77, 0}, {78, 1}}})[0];
    EXPECT_EQ(frets(c.cells), (std::array<int16_t, 6>{2, -1, -1, -1, -1, -1}));
    EXPECT_EQ(c.cells.channel, 1);
    EXPECT_EQ(c.notes[0].why, Unplaced::replaced);
    EXPECT_EQ(c.notes[0].string, 0);
    EXPECT_EQ(c.notes[1].why, Unplaced::none);
    EXPECT_EQ(c.notes[1].fret, 2);
}

TEST(SharedColumn, AChordFillsSeveralStringsFromTheLastFret) {
    const Shown c = place_columns({{{60}, {64}, {67}, {72}}})[0];
    // 60: string 4 fret 3; 64 from fret 3: string 3 fret 2; 67 open; 72: string 1 fret 1.
    EXPECT_EQ(frets(c.cells), (std::array<int16_t, 6>{-1, 1, 0, 2, 3, -1}));
    EXPECT_EQ(c.cells.info, kNotes);
    EXPECT_EQ(c.mark, Unplaced::none);
}

TEST(SharedColumn, ATooLowMarkStaysUnlessAnOpenStringFollows) {
    // Too low, then placed by the search: the mark stays, the fret is kept for the chord
    // row, and the channel is the placed note's.
    const std::vector<Shown> a =
        place_columns({{{40, 2, 'A'}, {60, 5}}, {{40, 2}, {60, 5}, {67, 6}}});
    EXPECT_EQ(a[0].cells.info, kTooLow);
    EXPECT_EQ(a[0].cells.frets[4], 3);
    EXPECT_EQ(a[0].cells.channel, 5);
    EXPECT_EQ(a[0].cells.special, ' ');  // the column's last note's
    EXPECT_EQ(a[0].mark, Unplaced::too_low);
    EXPECT_EQ(a[0].notes[0].why, Unplaced::too_low);
    EXPECT_EQ(a[0].notes[1].why, Unplaced::column_mark);
    EXPECT_EQ(a[0].notes[1].string, 4);
    // An open string after them clears the mark.
    EXPECT_EQ(a[1].cells.info, kNotes);
    EXPECT_EQ(a[1].mark, Unplaced::none);
    EXPECT_EQ(a[1].notes[1].why, Unplaced::none);

    // Too high, then placed: the column shows the mark for a note above the board.
    const Shown b = place_columns({{{120}, {61}}})[0];
    EXPECT_EQ(b.cells.info, kUnplaced);
    EXPECT_EQ(b.mark, Unplaced::too_high);
    // A column of notes none of which is placed shows its last failure's mark.
    EXPECT_EQ(place_columns({{{120}, {40}}})[0].cells.info, kTooLow);
    EXPECT_EQ(place_columns({{{40}, {120}}})[0].cells.info, kUnplaced);
    EXPECT_EQ(place_columns({{{40}}})[0].cells.channel, -1);
}

TEST(StartLine, TheSearchStartsAgainFromFretZero) {
    Fretboard board(kStandard, false);
    board.insert_note(80);  // the highest string, fret 4
    ASSERT_EQ(board.last_fret, 4);
    board.start_line();
    EXPECT_EQ(board.last_fret, 0);
}

}  // namespace
}  // namespace fretloom
