#include "engine/place/playable/playable_fingering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/write/staff_cells.h"
#include "support/fingering_fixture.h"
#include "support/fingering_pieces.h"

namespace fretloom::test {
namespace {

// A track of the given columns of keys (all notes of a column at delta 0), a quarter
// note of 480 ticks apart.
track_node track_of(const std::vector<std::vector<uint8_t>>& columns) {
    track_node track;
    for (const auto& keys : columns)
        for (std::size_t i = 0; i < keys.size(); ++i)
            track.atoms.push_back({i == 0 && !track.atoms.empty() ? 480u : 0u, keys[i], 0, ' '});
    return track;
}

class PlayablePiece : public ::testing::TestWithParam<PieceFloor> {};

// Each piece is played as a guitarist plays it (no fewer notes on the player's string and
// fret than its floor), every note gets a string, each on its own, and no column asks the
// hand for more than a stretch over six frets.
TEST_P(PlayablePiece, FingersAsAGuitaristDoes) {
    const PieceFloor& c = GetParam();
    const FingeringPiece piece =
        read_fingering_piece(std::string(TEST_DATA_DIR) + "/fingering/" + c.file);
    PlayableStrategy strategy(piece.tuning);
    const auto columns = place_track(strategy, piece.track, piece.division, piece.tempo);

    std::size_t note = 0, exact = 0;
    std::string misses;  // as guitarists write them: string:fret
    const auto written = [](int string, int fret) {
        return std::to_string(string + 1) + ":" + std::to_string(fret);
    };
    for (const PlacedColumn& column : columns) {
        std::set<int> strings;
        int lo = 99, hi = -1;
        // A column's notes as a set: two notes of one pitch (a unison) may take each
        // other's strings.
        std::multiset<std::pair<int, int>> truths;
        for (std::size_t i = 0; i < column.notes.size(); ++i)
            truths.emplace(piece.truth[note + i].string, piece.truth[note + i].fret);
        for (const NotePlacement& p : column.notes) {
            ASSERT_EQ(p.why, Unplaced::none) << c.file << ": note " << note << " not placed";
            EXPECT_TRUE(strings.insert(p.string).second) << c.file << ": note " << note;
            if (p.fret > 0) lo = std::min<int>(lo, p.fret), hi = std::max<int>(hi, p.fret);
            const FingeredNote& truth = piece.truth[note];
            EXPECT_EQ(p.pitch, piece.tuning.sounding_open(truth.string) + truth.fret);
            const auto found = truths.find({p.string, p.fret});
            if (found != truths.end()) {
                truths.erase(found);
                ++exact;
            } else {
                misses += " note " + std::to_string(note) + ": " + written(p.string, p.fret) +
                          " for " + written(truth.string, truth.fret) + ";";
            }
            ++note;
        }
        EXPECT_LE(hi - lo, limit::kMaxSpan) << c.file << ": column ending at note " << note;
    }
    ASSERT_EQ(note, piece.truth.size());
    const double accuracy = static_cast<double>(exact) / static_cast<double>(note);
    RecordProperty("accuracy", std::to_string(accuracy));
    std::printf("%s: %zu of %zu notes on the player's string and fret (%.1f %%)%s\n", c.file, exact,
                note, 100.0 * accuracy, misses.c_str());
    EXPECT_GE(exact, c.exact) << c.file << misses;
}

INSTANTIATE_TEST_SUITE_P(Pieces, PlayablePiece, ::testing::ValuesIn(kPieceFloors),
                         [](const auto& param) { return piece_test_name(param.param.file); });

// Where each note of a track went, column by column, as a strategy places it.
std::vector<NotePlacement> placements(PlacementStrategy& strategy, const FingeringPiece& piece) {
    std::vector<NotePlacement> notes;
    for (const PlacedColumn& column :
         place_track(strategy, piece.track, piece.division, piece.tempo))
        notes.insert(notes.end(), column.notes.begin(), column.notes.end());
    return notes;
}

// A track's fingering depends on the track alone, never on the tracks fingered before it
// (the candidate finder remembers answers from track to track, and a worker thread's
// searcher has fingered other tracks than the run's own): each piece, and all the pieces
// in standard tuning one after another in one track, fingered by a fresh strategy and by
// one that fingered every other piece first.
TEST(PlayableHistory, ATrackFingersTheSameWhateverWasFingeredBefore) {
    std::vector<FingeringPiece> pieces;
    FingeringPiece all;
    all.tuning = playable_tuning(0, {}, 0, 0);
    for (const char* file : {"open_chords.txt",
                             "barre_chords.txt",
                             "scale_in_position.txt",
                             "box_solo.txt",
                             "strum_spread.txt",
                             "drop_d.txt",
                             "capo2.txt",
                             "fingerstyle.txt",
                             "barre_comping.txt",
                             "pentatonic_solo.txt",
                             "one_string_slide.txt",
                             "bass_under_melody.txt",
                             "power_chord_riff.txt",
                             "palm_muted_riff.txt",
                             "open_e_chug.txt",
                             "two_box_lead.txt",
                             "blues_shuffle.txt",
                             "barre_replucks.txt",
                             "travis_picking.txt",
                             "treble_drones.txt",
                             "jazz_shells.txt",
                             "funk_ninths.txt",
                             "bossa_nova.txt",
                             "songwriter_hammers.txt"}) {
        pieces.push_back(read_fingering_piece(std::string(TEST_DATA_DIR) + "/fingering/" + file));
        const FingeringPiece& piece = pieces.back();
        if (piece.tuning.open != all.tuning.open || piece.tuning.capo != 0 || piece.division != 480)
            continue;
        all.track.atoms.insert(all.track.atoms.end(), piece.track.atoms.begin(),
                               piece.track.atoms.end());
        all.track.durations.insert(all.track.durations.end(), piece.track.durations.begin(),
                                   piece.track.durations.end());
    }
    ASSERT_GT(all.track.atoms.size(), 1000u);
    pieces.push_back(all);
    for (const FingeringPiece& piece : pieces) {
        PlayableStrategy fresh(piece.tuning);
        const std::vector<NotePlacement> expected = placements(fresh, piece);
        PlayableStrategy used(piece.tuning);
        for (const FingeringPiece& other : pieces)
            if (&other != &piece && other.tuning.open == piece.tuning.open &&
                other.tuning.strings == piece.tuning.strings &&
                other.tuning.capo == piece.tuning.capo)
                placements(used, other);
        const std::vector<NotePlacement> got = placements(used, piece);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_TRUE(got[i].string == expected[i].string && got[i].fret == expected[i].fret &&
                        got[i].why == expected[i].why && got[i].pitch == expected[i].pitch)
                << piece.track.atoms.size() << " notes: note " << i;
    }
}

// The pieces in standard tuning as the tracks of one run: fingered side by side by the
// threads, each track is fingered note for note as one track after another on one thread.
TEST(PlayableThreads, TracksOfARunSplitAmongTheThreadsFingerAsOneAfterAnother) {
    std::vector<FingeringPiece> pieces;
    for (const char* file :
         {"open_chords.txt", "barre_chords.txt", "box_solo.txt", "strum_spread.txt",
          "barre_comping.txt", "pentatonic_solo.txt", "power_chord_riff.txt", "blues_shuffle.txt",
          "barre_replucks.txt", "jazz_shells.txt", "funk_ninths.txt", "bossa_nova.txt"})
        pieces.push_back(read_fingering_piece(std::string(TEST_DATA_DIR) + "/fingering/" + file));
    const Tuning standard = playable_tuning(0, {}, 0, 0);
    const auto run = [&](PlayableStrategy& strategy) {
        std::vector<TrackNotes> tracks;
        for (const FingeringPiece& piece : pieces)
            tracks.push_back(TrackNotes{piece.track, piece.division, piece.tempo});
        strategy.prepare_tracks(tracks.data(), tracks.size());
        std::vector<std::vector<NotePlacement>> placed;
        for (const FingeringPiece& piece : pieces) placed.push_back(placements(strategy, piece));
        return placed;
    };
    PlayableStrategy alone(standard);
    const auto expected = run(alone);
    for (const unsigned threads : {2u, 4u, 9u}) {
        PlayableStrategy side_by_side(standard, threads);
        const auto got = run(side_by_side);
        for (std::size_t t = 0; t < pieces.size(); ++t) {
            ASSERT_EQ(got[t].size(), expected[t].size());
            for (std::size_t i = 0; i < got[t].size(); ++i)
                ASSERT_TRUE(got[t][i].string == expected[t][i].string &&
                            got[t][i].fret == expected[t][i].fret)
                    << "track " << t << ", " << threads << " threads: note " << i;
        }
    }
}

// The columns a track was fingered in are the ones the run would group for it (so that
// the run writes those): every piece, at its own window and at others, one track after
// another through one strategy. Columns kept for another track, window or division are
// not taken for these; with workers fingering ahead none are kept.
TEST(PlayableColumns, KeptColumnsAreTheRunsGrouping) {
    std::vector<FingeringPiece> pieces;
    for (const PieceFloor& floor : kPieceFloors)
        pieces.push_back(
            read_fingering_piece(std::string(TEST_DATA_DIR) + "/fingering/" + floor.file));
    pieces.push_back(FingeringPiece{});  // a track of no notes
    pieces.back().tuning = playable_tuning(0, {}, 0, 0);
    pieces.back().division = 480;
    const auto fresh = [](const track_node& track, uint32_t division, uint32_t window) {
        std::vector<Column> columns;
        ColumnBuilder builder(track, division, window);
        for (Column column; builder.next(column);) columns.push_back(column);
        return columns;
    };
    PlayableStrategy strategy(playable_tuning(0, {}, 0, 0));
    for (const FingeringPiece& piece : pieces) {
        const TrackNotes notes{piece.track, piece.division, piece.tempo};
        strategy.begin_track(notes);
        const uint32_t window = strategy.column_window(notes);
        const TrackColumns* kept = strategy.track_columns();
        ASSERT_NE(kept, nullptr);
        ASSERT_TRUE(kept->grouped_as(piece.track, piece.division, window));
        const std::vector<Column> expected = fresh(piece.track, piece.division, window);
        ASSERT_EQ(kept->size(), expected.size()) << piece.track.atoms.size() << " notes";
        for (std::size_t c = 0; c < expected.size(); ++c)
            ASSERT_TRUE((*kept)[c] == expected[c]) << "column " << c;
        EXPECT_TRUE(kept->equal_to_fresh_grouping());
        EXPECT_FALSE(kept->grouped_as(piece.track, piece.division, window + 1));
        EXPECT_FALSE(kept->grouped_as(piece.track, piece.division + 1, window));
        const FingeringPiece& first = pieces.front();
        if (&piece != &first) {
            const uint32_t first_window =
                strategy.column_window({first.track, first.division, first.tempo});
            EXPECT_FALSE(kept->grouped_as(first.track, first.division, first_window));
        }
    }
    // Grouped again over a wider window, they are that window's.
    TrackColumns wide;
    const FingeringPiece& chords = pieces.front();
    wide.group(chords.track, chords.division, 400);
    EXPECT_TRUE(wide.grouped_as(chords.track, chords.division, 400));
    const std::vector<Column> expected = fresh(chords.track, chords.division, 400);
    ASSERT_EQ(wide.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), wide.data()));

    PlayableStrategy threaded(playable_tuning(0, {}, 0, 0), 4);
    std::vector<TrackNotes> tracks;
    for (std::size_t t = 0; t < 3; ++t)
        tracks.push_back(TrackNotes{pieces[t].track, pieces[t].division, pieces[t].tempo});
    threaded.prepare_tracks(tracks.data(), tracks.size());
    for (const TrackNotes& track : tracks) {
        threaded.begin_track(track);
        const TrackColumns* kept = threaded.track_columns();
        EXPECT_TRUE(!kept ||
                    !kept->grouped_as(track.track, track.division, threaded.column_window(track)));
    }
}

struct TuningCase {
    int16_t tuning;
    std::vector<int16_t> open_low_to_high;
    int16_t capo, transpose;
    std::vector<int16_t> expected_high_to_low;
};

TEST(PlayableTuning, SoundingPitchesOverridesCapoAndTransposition) {
    const TuningCase cases[] = {
        {0, {}, 0, 0, {64, 59, 55, 50, 45, 40}},
        {1, {}, 0, 0, {64, 59, 55, 50, 45, 38}},
        {2, {}, 0, 0, {62, 59, 55, 50, 43, 38}},
        {3, {}, 0, 0, {62, 57, 55, 50, 45, 38}},
        {7, {}, 0, 0, {64, 59, 55, 50, 45, 40}},        // unknown: standard
        {0, {}, 3, 2, {62, 57, 53, 48, 43, 38}},        // the capo is kept apart
        {1, {28, 33, 38, 43}, 0, 0, {43, 38, 33, 28}},  // an override wins over -g
        {0, {35, 40, 45, 50, 55, 59, 64}, 0, -12, {76, 71, 67, 62, 57, 52, 47}},
    };
    for (const TuningCase& c : cases) {
        const Tuning t = playable_tuning(c.tuning, c.open_low_to_high, c.capo, c.transpose);
        ASSERT_EQ(t.strings, static_cast<int8_t>(c.expected_high_to_low.size()));
        EXPECT_EQ(t.capo, c.capo);
        for (int s = 0; s < t.strings; ++s)
            EXPECT_EQ(t.open[s], c.expected_high_to_low[s])
                << "tuning " << c.tuning << " string " << s;
    }
}

TEST(PlayableWindow, AStrumOfSixtyMillisecondsNeverAThirtySecondNote) {
    struct Case {
        uint32_t division, usec_per_quarter, window;
    } cases[] = {
        {480, 500000, 57},                   // 120 a minute: 60 ms is 57.6 ticks
        {480, 1000000, 28},                  // 60 a minute
        {480, 300000, 59},                   // 200 a minute: a 32nd note (60 ticks) comes first
        {96, 500000, 11},   {0, 500000, 0},  // no ticks per quarter: notes that start together
        {4, 500000, 0},
    };
    const track_node track;
    for (const Case& c : cases) {
        TempoMap tempo;
        tempo.changes.push_back({0, c.usec_per_quarter});
        PlayableStrategy strategy(playable_tuning(0, {}, 0, 0));
        EXPECT_EQ(strategy.column_window({track, c.division, tempo}), c.window)
            << c.division << " " << c.usec_per_quarter;
    }
}

// Notes off the neck move by octaves onto it; a column of more notes than strings gives
// up the doubled ones, and says so; nothing is lost without a reason.
TEST(PlayableColumns, FoldsByOctavesAndNamesWhatNoStringTakes) {
    PlayableStrategy strategy(playable_tuning(0, {}, 0, 0));
    const TempoMap tempo;
    const track_node track = track_of({
        {28},                          // E1, below the low E: E2, the open string
        {112},                         // E8, above the 21st fret: E6... E5 on string 0
        {40, 45, 50, 55, 59, 64, 52},  // seven notes: the doubled E3 gives way
    });
    const auto columns = place_track(strategy, track, 480, tempo);
    ASSERT_EQ(columns.size(), 3u);

    const NotePlacement& low = columns[0].notes[0];
    EXPECT_EQ(low.why, Unplaced::none);
    EXPECT_EQ(low.pitch, 40);
    EXPECT_EQ(low.string, 5);
    EXPECT_EQ(low.fret, 0);

    const NotePlacement& high = columns[1].notes[0];
    EXPECT_EQ(high.why, Unplaced::none);
    EXPECT_EQ(high.pitch % 12, 112 % 12);
    EXPECT_LE(high.pitch, 64 + 21);

    const auto& chord = columns[2].notes;
    ASSERT_EQ(chord.size(), 7u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(chord[i].why, Unplaced::none) << i;
        EXPECT_EQ(chord[i].string, 5 - i);
        EXPECT_EQ(chord[i].fret, 0);
    }
    EXPECT_EQ(chord[6].why, Unplaced::no_string);
    EXPECT_EQ(chord[6].pitch, 52);
    EXPECT_EQ(columns[2].mark, Unplaced::none);
    EXPECT_EQ(column_cells(columns[2], track.atoms.data() + 2, 7).info, kNotes);
}

// A capo shortens the neck: frets are counted from it, and the 21st fret from the nut stays
// the last one, so notes above it fold down an octave as they do without a capo.
TEST(PlayableColumns, TheCapoLeavesOnlyTheFretsAboveIt) {
    for (int16_t capo : {0, 5, 12}) {
        PlayableStrategy strategy(playable_tuning(0, {}, capo, 0));
        const Tuning& tuning = strategy.tuning();
        const TempoMap tempo;
        const std::vector<uint8_t> keys = {85, 93, 96, static_cast<uint8_t>(40 + capo)};
        std::vector<std::vector<uint8_t>> notes;
        for (uint8_t key : keys) notes.push_back({key});
        const track_node track = track_of(notes);
        const auto columns = place_track(strategy, track, 480, tempo);
        ASSERT_EQ(columns.size(), keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            ASSERT_GE(columns[i].notes.size(), std::size_t{1});
            const NotePlacement& note = columns[i].notes[0];
            ASSERT_EQ(note.why, Unplaced::none) << capo << " " << int(keys[i]);
            EXPECT_LE(note.fret, 21 - capo) << capo << " " << int(keys[i]);
            const int sounding = tuning.sounding_open(note.string) + note.fret;
            EXPECT_LE(sounding, 64 + 21) << capo << " " << int(keys[i]);
            EXPECT_EQ(sounding % 12, keys[i] % 12) << capo << " " << int(keys[i]);
        }
        // The highest note there is: the top string at the last fret.
        EXPECT_EQ(columns[0].notes[0].string, 0);
        EXPECT_EQ(columns[0].notes[0].fret, 21 - capo);
    }
}

// The staff's cells of a column: its frets per string, the channel of its last placed
// note, the special letter of its last note.
TEST(PlayableColumns, CellsShowFretsChannelAndTheLastNotesLetter) {
    PlayableStrategy strategy(playable_tuning(0, {}, 0, 0));
    const TempoMap tempo;
    track_node track;
    track.atoms = {{0, 48, 3, 'a'}, {0, 52, 4, 'b'}, {0, 55, 5, ' '}};  // C3 E3 G3: x32 0..
    const auto columns = place_track(strategy, track, 480, tempo);
    ASSERT_EQ(columns.size(), 1u);
    const TAB_NODE cells = column_cells(columns[0], track.atoms.data(), 3);
    EXPECT_EQ(cells.info, kNotes);
    EXPECT_EQ(cells.channel, 5);
    EXPECT_EQ(cells.special, ' ');
    const int16_t expected[6] = {-1, -1, 0, 2, 3, -1};
    for (int s = 0; s < 6; ++s) EXPECT_EQ(cells.frets[s], expected[s]) << s;
}

// A bass note left ringing keeps its string: the next note goes elsewhere when it can.
TEST(PlayableColumns, ARingingStringIsNotTakenWhenAnotherCan) {
    PlayableStrategy strategy(playable_tuning(0, {}, 0, 0));
    const TempoMap tempo;
    track_node track;
    // A2 on the open A string for two beats; then D3 E3 F3 under it. E3 is A7 or D2, F3 is
    // D3: neither may cut the A, and D3 is the open D.
    track.atoms = {{0, 45, 0, ' '}, {240, 50, 0, ' '}, {240, 52, 0, ' '}, {240, 53, 0, ' '}};
    track.durations = {960, 240, 240, 240};
    const auto columns = place_track(strategy, track, 480, tempo);
    ASSERT_EQ(columns.size(), 4u);
    for (std::size_t i = 1; i < columns.size(); ++i) EXPECT_NE(columns[i].notes[0].string, 4) << i;
}

}  // namespace
}  // namespace fretloom::test
