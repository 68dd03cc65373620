// The classic placement against the plain statement of it: each note searched on its own
// from the last fret used, in file order, with the documented order of effects in a
// column, over tracks drawn at random (chords of repeated keys, notes no string takes,
// open strings, staff lines of several widths, capo, transposition and fitting).
#include "engine/place/classic_placement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/arrange/columns.h"
#include "engine/arrange/staff_lines.h"
#include "engine/place/fretboard.h"
#include "engine/tuning.h"

namespace fretloom {
namespace {

// The placement as documented, one note at a time.
class PlainPlacement {
public:
    PlainPlacement(const NoteVect& raised, bool fit, int16_t width, uint32_t division)
        : board_(raised, fit), lines_(width, division) {}

    void begin_track() {
        board_.start_line();
        lines_.start_track();
    }
    PlacedColumn place(const Column& column, const atom_node* atoms) {
        if (lines_.next(column, atoms).line_break != LineBreak::none) board_.start_line();
        PlacedColumn out;
        enum { nothing, notes, too_low, too_high } shown = nothing;
        int owner[6] = {-1, -1, -1, -1, -1, -1};
        for (uint32_t i = 0; i < column.count; ++i) {
            const int key = atoms[column.first + i].note;
            const Fretboard::Placement p = board_.insert_note(key);
            if (!p.placed()) {
                const bool low = p.outcome == Fretboard::Placement::too_low;
                shown = low ? too_low : too_high;
                out.notes.push_back(NotePlacement{-1, -1,
                                                  low ? Unplaced::too_low : Unplaced::too_high,
                                                  static_cast<int16_t>(key)});
                continue;
            }
            if (p.outcome == Fretboard::Placement::open_string || shown == nothing) shown = notes;
            if (owner[p.string] >= 0) {
                NotePlacement& earlier = out.notes[static_cast<std::size_t>(owner[p.string])];
                earlier.why = Unplaced::replaced;
                earlier.pitch = atoms[column.first + static_cast<uint32_t>(owner[p.string])].note;
            }
            owner[p.string] = static_cast<int>(i);
            out.notes.push_back(
                NotePlacement{p.string, p.fret, Unplaced::none,
                              static_cast<int16_t>(board_.note_vect[p.string] + p.fret)});
        }
        if (shown == notes) return out;
        out.mark = shown == too_low ? Unplaced::too_low : Unplaced::too_high;
        for (uint32_t i = 0; i < column.count; ++i) {
            NotePlacement& n = out.notes[i];
            if (n.why != Unplaced::none && n.why != Unplaced::replaced) continue;
            n.why = Unplaced::column_mark;
            n.pitch = atoms[column.first + i].note;
        }
        return out;
    }

private:
    Fretboard board_;
    StaffLines lines_;
};

// The same numbers on every platform (the engine's own, not a distribution's).
class Random {
public:
    explicit Random(uint32_t seed) : engine_(seed) {}
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(engine_() % n); }

private:
    std::mt19937 engine_;
};

track_node random_track(Random& rng, uint32_t columns) {
    track_node track;
    uint8_t keys[8];
    for (uint32_t c = 0; c < columns; ++c) {
        // Mostly keys a guitar plays; some a tone or an octave apart (the same string),
        // some repeated, some below the low string or above the top fret.
        const uint32_t count = 1 + (rng.below(3) == 0 ? rng.below(7) : 0);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t key = 50 + rng.below(50);
            if (i > 0 && rng.below(3) == 0) key = keys[rng.below(i)] + (rng.below(2) ? 12 : 0);
            if (rng.below(12) == 0) key = rng.below(128);
            keys[i] = static_cast<uint8_t>(key);
            const uint32_t dt = i > 0 ? 0 : c == 0 ? rng.below(2) * 96 : 1 + rng.below(800);
            track.atoms.push_back(atom_node{dt, keys[i], 0, ' '});
        }
    }
    return track;
}

bool same(const PlacedColumn& a, const PlacedColumn& b) {
    if (a.mark != b.mark || a.notes.size() != b.notes.size()) return false;
    for (std::size_t i = 0; i < a.notes.size(); ++i) {
        const NotePlacement& x = a.notes[i];
        const NotePlacement& y = b.notes[i];
        if (x.string != y.string || x.fret != y.fret || x.why != y.why || x.pitch != y.pitch)
            return false;
    }
    return true;
}

TEST(ClassicPlacement, PlacesEveryColumnAsTheNoteByNoteSearchDoes) {
    struct Setting {
        int16_t tuning;
        int16_t transpose;
        int16_t capo;
        bool fit;
        int16_t width;
        uint32_t division;
    };
    const Setting settings[] = {
        {0, 0, 0, false, 26, 96},  {0, 0, 0, true, 26, 96}, {1, 5, 0, false, 7, 480},
        {2, -12, 3, true, 40, 24}, {3, 0, 2, false, 1, 96}, {0, 12, 0, true, 2, 0},
    };
    Random rng(7);
    for (const Setting& s : settings) {
        const NoteVect note_vect = tuned_note_vect(s.tuning, s.transpose);
        NoteVect raised = note_vect;
        for (int16_t& n : raised) n = static_cast<int16_t>(n + s.capo);
        ClassicStrategy strategy(note_vect, s.capo, s.fit, s.width, s.division);
        PlainPlacement plain(raised, s.fit, s.width, s.division);
        for (int t = 0; t < 3; ++t) {
            const track_node track = random_track(rng, 700);
            const TempoMap tempo;
            strategy.begin_track(TrackNotes{track, s.division, tempo});
            plain.begin_track();
            ColumnBuilder builder(track, s.division);
            // Batches of changing sizes, single columns through place(), and batches placed
            // a column a call through a Walk (as the report places them).
            std::vector<Column> columns(70);
            std::vector<PlacedColumn> placed(70);
            std::size_t index = 0;
            for (;;) {
                const std::size_t want = 1 + rng.below(70);
                const std::size_t n = builder.next(columns.data(), want);
                if (n == 0) break;
                if (n == 1) {
                    strategy.place(columns[0], track.atoms.data(), placed[0]);
                } else if (rng.below(2) == 0) {
                    strategy.place_columns(columns.data(), n, track.atoms.data(), placed.data());
                } else {
                    ClassicStrategy::Walk walk = strategy.begin_walk();
                    for (std::size_t i = 0; i < n; ++i)
                        strategy.place_next(columns[i], track.atoms.data(), placed[i], walk);
                    strategy.end_walk(walk);
                }
                for (std::size_t i = 0; i < n; ++i, ++index)
                    ASSERT_TRUE(same(placed[i], plain.place(columns[i], track.atoms.data())))
                        << "tuning " << s.tuning << ", width " << s.width << ", column " << index;
            }
        }
    }
}

}  // namespace
}  // namespace fretloom
