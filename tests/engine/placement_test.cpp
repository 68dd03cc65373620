// What every placement strategy is given and gives back: ColumnBuilder's columns of the
// track begin_track() named, with the track's own atom array, and one placement per note
// of each column, in file order.
#include "engine/place/placement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/arrange/columns.h"
#include "engine/place/classic_placement.h"
#include "engine/place/fretboard.h"
#include "engine/place/playable/playable_fingering.h"

namespace fretloom {
namespace {

struct Onset {
    uint32_t dt;  // ticks after the previous note
    uint8_t key;
};

struct TrackCase {
    const char* what;
    std::vector<Onset> notes;
};

// Keys that differ from column to column, so a strategy that reads the wrong notes (the
// atoms offset by a column's first note twice, say) places other pitches than these.
const TrackCase kTracks[] = {
    {"single notes", {{0, 52}, {240, 55}, {240, 59}, {240, 64}, {240, 67}, {240, 71}}},
    {"chords", {{0, 48}, {0, 52}, {0, 55}, {480, 50}, {0, 57}, {0, 62}, {0, 66}, {480, 43}}},
    {"a strum and notes across bars",
     {{0, 40}, {6, 47}, {6, 52}, {6, 56}, {1900, 45}, {2000, 57}, {0, 64}, {30, 69}}},
    {"notes no guitar plays", {{0, 20}, {100, 127}, {100, 60}, {0, 20}}},
};

std::vector<std::unique_ptr<PlacementStrategy>> strategies() {
    std::vector<std::unique_ptr<PlacementStrategy>> s;
    s.push_back(std::make_unique<ClassicStrategy>(orig_note_vect, 0, false, 26, 480));
    s.push_back(std::make_unique<PlayableStrategy>(playable_tuning(0, {}, 0, 0)));
    return s;
}

TEST(PlacementContract, EachNoteOfEachColumnFromTheTracksOwnAtoms) {
    for (const TrackCase& c : kTracks) {
        track_node track;
        for (const Onset& n : c.notes) track.atoms.push_back({n.dt, n.key, 0, ' '});
        for (auto& strategy : strategies()) {
            SCOPED_TRACE(std::string(c.what) + (dynamic_cast<ClassicStrategy*>(strategy.get())
                                                    ? ", classic"
                                                    : ", playable"));
            const TempoMap tempo;
            const TrackNotes notes{track, 480, tempo};
            strategy->begin_track(notes);
            ColumnBuilder builder(track, 480, strategy->column_window(notes));
            std::size_t next_note = 0;
            for (Column column; builder.next(column);) {
                // The columns cover the notes in order, each once.
                ASSERT_EQ(column.first, next_note);
                next_note += column.count;
                PlacedColumn placed;
                strategy->place(column, track.atoms.data(), placed);
                ASSERT_EQ(placed.notes.size(), column.count);
                // A strategy's list of its placements per note holds what place() gives.
                if (const NotePlacement* listed = strategy->note_placements()) {
                    EXPECT_EQ(placed.mark, Unplaced::none);
                    for (uint32_t k = 0; k < column.count; ++k) {
                        const NotePlacement& a = placed.notes[k];
                        const NotePlacement& b = listed[column.first + k];
                        EXPECT_EQ(std::tie(a.string, a.fret, a.why, a.pitch),
                                  std::tie(b.string, b.fret, b.why, b.pitch));
                    }
                }
                for (uint32_t k = 0; k < column.count; ++k) {
                    const NotePlacement& n = placed.notes[k];
                    const int key = track.atoms[column.first + k].note;
                    // A note keeps its pitch class however it is placed (an octave may
                    // move it onto the neck); a note not placed is named by its key.
                    EXPECT_EQ(n.pitch % 12, key % 12) << "column at " << column.tick;
                    if (n.string < 0) {
                        EXPECT_EQ(n.pitch, key);
                    }
                    if (n.why == Unplaced::none) {
                        EXPECT_GE(n.fret, 0);
                    }
                }
            }
            EXPECT_EQ(next_note, track.atoms.size());
        }
    }
}

}  // namespace
}  // namespace fretloom
