// The notes of one track grouped in time: each column is a run of notes that start
// together (or within a strum window), with its place in the bars.
#pragma once

#include <cstdint>

#include "music_db.h"

namespace fretloom {

struct Column {
    uint32_t first = 0;  // index of the column's first note in the track's atoms
    uint32_t count = 0;  // its notes, atoms[first .. first + count)
    uint32_t tick = 0;   // absolute tick of its first note (from the track's start)
    uint32_t bar = 0;    // 0-based measure of four quarter notes; 0 when division is 0
    // The report's measure clock fires before this column: a bar line is drawn ahead of it
    // (at most one, however many measures passed; see ColumnBuilder).
    bool bar_line = false;
};

// Walks a track's atoms column by column. A window of 0 ticks groups notes stored with a
// delta time of 0 after the first (the documented report); a wider window also takes
// notes starting within `window` ticks of the column's first note.
class ColumnBuilder {
public:
    ColumnBuilder(const track_node& track, uint32_t division, uint32_t window = 0);

    // The next column, false after the last.
    bool next(Column& column);
    // Absolute tick of atom `index` (valid for the atoms of columns already returned).
    uint32_t tick_of_next() const { return tick_; }

private:
    const track_node& track_;
    const uint32_t measure_;  // 4 quarter notes; 0 when the file gives 0 ticks per quarter
    const uint32_t window_;
    std::size_t index_ = 0;
    uint32_t tick_ = 0;        // absolute tick of atoms[index_]
    uint32_t clock_ = 0;       // the measure clock (current_ticks)
};

}  // namespace fretloom
