#include "engine/arrange/columns.h"

namespace fretloom {

bool StaffLayout::advance() {
    ++cursor_;
    if (cursor_ != width_) return false;
    cursor_ = 0;
    open_empty_ = true;
    return true;
}

void StaffLayout::place(Column& column, bool bar_line, bool after_delta) {
    column.bar_cell = -1;
    column.line_break = LineBreak::none;
    if (bar_line) {
        if (!open_empty_) {
            bool full = advance();  // false unless the bar fell on the line's last cell
            column.bar_cell = full ? width_ : cursor_;
            // (A completed line leaves the bar in the cell past it, where it is not shown.)
            if (full) column.line_break = LineBreak::after_bar;
            open_empty_ = full;
        }
    }
    if (after_delta && !open_empty_ && advance()) column.line_break = LineBreak::before_column;
    column.cell = cursor_;
    open_empty_ = false;
}

TrackEnd StaffLayout::end_track() {
    TrackEnd end;
    end.line_break = advance();
    end.edge_cell = cursor_;
    return end;
}

ColumnBuilder::ColumnBuilder(const track_node& track, uint32_t division, int16_t line_width,
                             uint32_t window)
    : track_(track),
      measure_(4u * division),
      window_(window),
      layout_(line_width),
      tick_(track.first_tick) {
    layout_.start_track();
}

std::size_t ColumnBuilder::next(Column* columns, std::size_t max) {
    // The walk's state is copied into locals for the loop and back after it: the compiler
    // cannot tell the columns written from the builder's own members, and would otherwise
    // store and reload them around every field of every column.
    const atom_node* const atoms = track_.atoms.data();
    const std::size_t size = track_.atoms.size();
    std::size_t index = index_;
    uint32_t tick = tick_;
    uint32_t clock = clock_;
    StaffLayout layout = layout_;
    std::size_t n = 0;
    for (; n < max && index < size; ++n) {
        Column& column = columns[n];
        column.first = static_cast<uint32_t>(index);
        column.tick = tick;
        column.bar = measure_ ? tick / measure_ : 0;
        column.clock_before = clock;
        bool bar_line = advance_measure_clock(clock, atoms[index].dt, measure_);
        column.clock_after = clock;
        const bool after_delta = atoms[index].dt != 0;
        ++index;
        // The rest of the column: notes stored together with its first, or within the window.
        while (index < size) {
            const uint32_t dt = atoms[index].dt;
            if (!joins_column(dt, tick, column.tick, window_)) break;
            tick += dt;
            if (dt != 0) bar_line |= advance_measure_clock(clock, dt, measure_);
            ++index;
        }
        column.count = static_cast<uint32_t>(index - column.first);
        if (index < size) tick += atoms[index].dt;
        layout.place(column, bar_line, after_delta);
    }
    index_ = index;
    tick_ = tick;
    clock_ = clock;
    layout_ = layout;
    return n;
}

}  // namespace fretloom
