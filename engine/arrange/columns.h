// The notes of one track grouped in time: each column is a run of notes that start
// together (or within a strum window), with its place in the bars and in the report's
// staff lines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/arrange/music_db.h"

namespace fretloom {

// A staff line completed before a column: right after its bar line was set, or when the
// column itself did not fit.
enum class LineBreak : uint8_t { none, after_bar, before_column };

struct Column {
    uint32_t first = 0;  // index of the column's first note in the track's atoms
    uint32_t count = 0;  // its notes, atoms[first .. first + count)
    uint32_t tick = 0;   // absolute tick of its first note (from the track's start)
    uint32_t bar = 0;    // 0-based measure of four quarter notes; 0 when division is 0

    // The report's measure clock, before and after the column's first note.
    uint32_t clock_before = 0;
    uint32_t clock_after = 0;
    // The documented staff layout (StaffLayout): the cell of the bar line the clock set
    // ahead of the column (-1 none; the line's width when it falls one past a full line,
    // where it is never printed), the line completed before the column, and its cell.
    int16_t bar_cell = -1;
    LineBreak line_break = LineBreak::none;
    int16_t cell = 0;
};

// What follows a track's last column in the report: the right edge, in the cell after the
// last column (on a new line when that one was full).
struct TrackEnd {
    bool line_break = false;
    int16_t edge_cell = 0;  // the last line then holds edge_cell + 1 cells
};

// The documented layout of a track's staff lines; the one owner of the cursor. Cell 0 of
// the first line is the track's left edge. Each column takes the next cell; a bar line
// takes a cell of its own, unless the cell before it is still empty (a track's first
// column, or the first cell of a new line); a line of `width` cells is completed as soon
// as the cursor reaches its end, so a bar set exactly there is lost with the cell past
// the line.
class StaffLayout {
public:
    explicit StaffLayout(int16_t width) : width_(width) {}

    void start_track() {
        cursor_ = 1;
        open_empty_ = true;
    }
    // Lays out the next column (`after_delta`: its first note came later than the
    // previous note) and the bar line the clock set ahead of it.
    void place(Column& column, bool bar_line, bool after_delta);
    // The right edge after the last column.
    TrackEnd end_track();
    int16_t width() const { return width_; }

private:
    // Moves to the next cell; true when that completed the line.
    bool advance();

    int16_t width_;
    int16_t cursor_ = 1;
    bool open_empty_ = true;  // the cell under the cursor holds nothing yet
};

// Whether a note `dt` ticks after the one at `tick` joins the column that starts at
// `column_tick`: a note stored with a delta time of 0 always does (the documented report,
// a window of 0 ticks); a wider window also takes notes starting within `window` ticks of
// the column's first note.
inline bool joins_column(uint32_t dt, uint32_t tick, uint32_t column_tick, uint32_t window) {
    return dt == 0 || (window != 0 && tick + dt - column_tick <= window);
}

// Walks a track's atoms column by column, grouping them as joins_column says.
class ColumnBuilder {
public:
    ColumnBuilder(const track_node& track, uint32_t division, int16_t line_width,
                  uint32_t window = 0);

    // The next column, false after the last.
    bool next(Column& column) { return next(&column, 1) == 1; }
    // The next columns, up to `max` of them; how many (0 after the last).
    std::size_t next(Column* columns, std::size_t max);
    // After the last column.
    TrackEnd finish() { return layout_.end_track(); }

private:
    const track_node& track_;
    const uint32_t measure_;  // 4 quarter notes; 0 when the file gives 0 ticks per quarter
    const uint32_t window_;
    StaffLayout layout_;
    std::size_t index_ = 0;
    uint32_t tick_ = 0;   // absolute tick of atoms[index_]
    uint32_t clock_ = 0;  // the measure clock: ticks into the current measure
};

// The measure clock as the report counts it: a note whose delta time reaches the end of
// the measure sets a bar line (at most one, however many measures it spans), and whole
// measures drop out of the clock. Returns whether a bar line is set.
inline bool advance_measure_clock(uint32_t& clock, uint32_t dt, uint32_t measure) {
    if (measure == 0 || clock + dt < measure) {
        clock += dt;
        return false;
    }
    clock = (clock + dt) % measure;
    return true;
}

}  // namespace fretloom
