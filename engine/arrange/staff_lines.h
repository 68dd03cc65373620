// The documented report's staff lines over a track's columns: its 4/4 measure clock, the
// bar lines the clock sets and where each line of `width` cells breaks. The report writer
// lays its staves out by them; the classic placement, which starts its search afresh on
// every staff line, follows the same lines.
#pragma once

#include <cstdint>

#include "engine/arrange/columns.h"
#include "engine/arrange/music_db.h"

namespace fretloom {

// A staff line completed before a column: right after its bar line was set, or when the
// column itself did not fit.
enum class LineBreak : uint8_t { none, after_bar, before_column };

// Where one column goes on the staff lines.
struct LineStep {
    // The measure clock before the column's first note and after it.
    uint32_t clock_before = 0;
    uint32_t clock_after = 0;
    // The cell of the bar line the clock set ahead of the column (-1 none; the line's
    // width when it falls one past a full line, where it is never printed).
    int16_t bar_cell = -1;
    LineBreak line_break = LineBreak::none;  // the line completed before the column
    int16_t cell = 0;                        // the column's own cell
};

// What follows a track's last column: the right edge, in the cell after the last column
// (on a new line when that one was full).
struct TrackEnd {
    bool line_break = false;
    int16_t edge_cell = 0;  // the last line then holds edge_cell + 1 cells
};

// The measure clock as the report counts it: a note whose delta time reaches the end of
// the measure sets a bar line (at most one, however many measures it spans), and whole
// measures drop out of the clock. Returns whether a bar line is set.
inline bool advance_measure_clock(uint32_t& clock, uint32_t dt, uint32_t measure) {
    const uint32_t ahead = clock + dt;
    if (measure == 0 || ahead < measure) {
        clock = ahead;
        return false;
    }
    // Mostly into the next measure, which needs no division.
    const uint32_t next = ahead - measure;
    clock = next < measure ? next : ahead % measure;
    return true;
}

// The one owner of the staff cursor. Cell 0 of the first line is the track's left edge.
// Each column takes the next cell; a bar line takes a cell of its own, unless the cell
// before it is still empty (a track's first column, or the first cell of a new line); a
// line of `width` cells is completed as soon as the cursor reaches its end, so a bar set
// exactly there is lost with the cell past the line.
class StaffLines {
public:
    StaffLines(int16_t width, uint32_t division) : width_(width), measure_(4u * division) {}

    void start_track() {
        cursor_ = 1;
        open_empty_ = true;
        clock_ = 0;
    }
    // The next column of the track (`atoms`: the track's atoms).
    LineStep next(const Column& column, const atom_node* atoms) {
        LineStep step;
        step.clock_before = clock_;
        const uint32_t dt = atoms[column.first].dt;
        bool bar_line = advance_measure_clock(clock_, dt, measure_);
        step.clock_after = clock_;
        // The later notes of a column strummed over `span` ticks move the clock on by as
        // much, and set a bar line if any of them reaches the end of the measure.
        if (column.span != 0) bar_line |= advance_measure_clock(clock_, column.span, measure_);
        place(step, bar_line, dt != 0);
        return step;
    }
    // The right edge after the last column.
    TrackEnd end_track() {
        TrackEnd end;
        end.line_break = advance();
        end.edge_cell = static_cast<int16_t>(cursor_);
        return end;
    }
    int16_t width() const { return static_cast<int16_t>(width_); }

private:
    // Lays out the column (`after_delta`: its first note came later than the previous
    // note) and the bar line the clock set ahead of it.
    void place(LineStep& step, bool bar_line, bool after_delta) {
        if (bar_line && !open_empty_) {
            const bool full = advance();  // false unless the bar fell on the line's last cell
            step.bar_cell = static_cast<int16_t>(full ? width_ : cursor_);
            // (A completed line leaves the bar in the cell past it, where it is not shown.)
            if (full) step.line_break = LineBreak::after_bar;
            open_empty_ = full;
        }
        if (after_delta && !open_empty_ && advance()) step.line_break = LineBreak::before_column;
        step.cell = static_cast<int16_t>(cursor_);
        open_empty_ = false;
    }
    // Moves to the next cell; true when that completed the line.
    bool advance() {
        ++cursor_;
        if (cursor_ != width_) return false;
        cursor_ = 0;
        open_empty_ = true;
        return true;
    }

    // (Full-width integers: the loops over columns keep them in registers.)
    int width_;
    uint32_t measure_;  // 4 quarter notes; 0 when the file gives 0 ticks per quarter
    int cursor_ = 1;
    bool open_empty_ = true;  // the cell under the cursor holds nothing yet
    uint32_t clock_ = 0;      // ticks into the current measure
};

}  // namespace fretloom
