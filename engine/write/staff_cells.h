// The report's cells: what one column of a staff line shows (a fret per string, or a
// label), and how a placed column becomes one.
#pragma once

#include <array>
#include <cstdint>

#include "engine/arrange/music_db.h"
#include "engine/place/fretboard.h"
#include "engine/place/placement.h"
#include "engine/profile.h"
#include "engine/write/chords.h"

namespace fretloom {

// Info labels of a column.
enum : int16_t {
    kEmpty = 0,
    kNotes = -1,
    kTooLow = -2,
    kUnplaced = -3,
    kBar = -4,
    kLeftEdge = -5,
    kRightEdge = -6,
};

struct TAB_NODE {
    int16_t frets[6];  // per string, highest string first; -1 not played
    int16_t info;      // info label
    int16_t channel;   // channel of the last placed note, -1 none
    int16_t special;   // character of the special row
};

// A column with nothing in it: no string played, no label, no channel, a blank special.
inline TAB_NODE empty_column() { return TAB_NODE{{-1, -1, -1, -1, -1, -1}, kEmpty, -1, ' '}; }
// A column holding only a label (a bar, an edge) and the special character it carries.
inline TAB_NODE label_column(int16_t label, char special) {
    TAB_NODE c = empty_column();
    c.info = label;
    c.special = static_cast<int16_t>(static_cast<signed char>(special));
    return c;
}

// The cells of a column whose notes are `notes[0 .. count)`, placed as `p[0 .. size)` and
// marked as `mark`: the fret of each note given a string, on that string (a later one over
// an earlier), the mark instead when the placement marked the column (its notes' frets
// still there, for the chord row), the channel of the last note given a string, and the
// special character of its last note.
inline TAB_NODE column_cells(const NotePlacement* p, std::size_t size, Unplaced mark,
                             const atom_node* notes, uint32_t count) {
    TAB_NODE cells = empty_column();
    const std::size_t n = count < size ? count : size;
    bool shown = false;
    for (std::size_t i = 0; i < n; ++i) {
        const int string = p[i].string;
        if (string < 0) continue;
        shown |= p[i].why == Unplaced::none;
        cells.channel = notes[i].channel;
        if (string < 6) cells.frets[string] = p[i].fret;
    }
    cells.info = mark == Unplaced::too_low          ? kTooLow
                 : mark != Unplaced::none || !shown ? kUnplaced
                                                    : kNotes;
    if (count) cells.special = static_cast<int16_t>(notes[count - 1].special);
    return cells;
}
// The same for a PlacedColumn.
inline TAB_NODE column_cells(const PlacedColumn& placed, const atom_node* notes, uint32_t count) {
    return column_cells(placed.notes.data(), placed.notes.size(), placed.mark, notes, count);
}

// Names the chords of the report's columns and keeps which were found (for the summary).
class CellChords {
public:
    // `note_vect`: the open strings the frets are counted from.
    CellChords(Program program, const NoteVect& note_vect);

    // The name of the chord the column's frets sound, or three blanks.
    const char* name(const TAB_NODE& column);
    const FoundChords& found() const { return found_; }

private:
    static constexpr int kBitFrets = 101;  // -1 (not played) to 99
    Program program_;
    NoteVect note_vect_;
    FoundChords found_{};
    // pitch_class_bits_[string][fret + 1]: the fret's pitch class as a bit (bit 0 = C).
    uint16_t pitch_class_bits_[6][kBitFrets]{};
};

}  // namespace fretloom
