#include "columns.h"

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

bool ColumnBuilder::next(Column& column) {
    const auto& atoms = track_.atoms;
    if (index_ >= atoms.size()) return false;
    column.first = static_cast<uint32_t>(index_);
    column.tick = tick_;
    column.bar = measure_ ? tick_ / measure_ : 0;
    column.clock_before = clock_;
    bool bar_line = advance_measure_clock(clock_, atoms[index_].dt, measure_);
    column.clock_after = clock_;
    const bool after_delta = atoms[index_].dt != 0;
    ++index_;
    // The rest of the column: notes stored together with its first, or within the window.
    while (index_ < atoms.size()) {
        const uint32_t dt = atoms[index_].dt;
        if (dt != 0 && (window_ == 0 || tick_ + dt - column.tick > window_)) break;
        tick_ += dt;
        if (dt != 0) bar_line |= advance_measure_clock(clock_, dt, measure_);
        ++index_;
    }
    column.count = static_cast<uint32_t>(index_ - column.first);
    if (index_ < atoms.size()) tick_ += atoms[index_].dt;
    layout_.place(column, bar_line, after_delta);
    return true;
}

}  // namespace fretloom
