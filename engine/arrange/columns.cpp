#include "engine/arrange/columns.h"

namespace fretloom {

std::size_t ColumnBuilder::next(Column* columns, std::size_t max) {
    // The walk's state is copied into locals for the loop and back after it: the compiler
    // cannot tell the columns written from the builder's own members, and would otherwise
    // store and reload them around every field of every column.
    const atom_node* const atoms = track_.atoms.data();
    const std::size_t size = track_.atoms.size();
    std::size_t index = index_;
    uint32_t tick = tick_;
    std::size_t n = 0;
    for (; n < max && index < size; ++n) {
        Column& column = columns[n];
        column.first = static_cast<uint32_t>(index);
        column.tick = tick;
        column.bar = bar_of_(tick);
        ++index;
        // Notes stored together with the first (the report's columns): up to three more
        // counted without a branch on how many (chords and single notes mix unpredictably).
        if (window_ == 0 && index + 3 <= size) {
            const uint32_t z1 = atoms[index].dt == 0;
            const uint32_t z2 = z1 & (atoms[index + 1].dt == 0);
            const uint32_t z3 = z2 & (atoms[index + 2].dt == 0);
            index += z1 + z2 + z3;
            if (!z3) {
                column.count = static_cast<uint32_t>(index - column.first);
                column.span = 0;
                if (index < size) tick += atoms[index].dt;
                continue;
            }
        }
        // The rest of the column: notes stored together with its first, or within the window.
        while (index < size) {
            const uint32_t dt = atoms[index].dt;
            if (!joins_column(dt, tick, column.tick, window_)) break;
            tick += dt;
            ++index;
        }
        column.count = static_cast<uint32_t>(index - column.first);
        column.span = tick - column.tick;
        if (index < size) tick += atoms[index].dt;
    }
    index_ = index;
    tick_ = tick;
    return n;
}

bool TrackColumns::equal_to_fresh_grouping() const {
    if (!track_) return columns_.empty();
    ColumnBuilder builder(*track_, division_, window_);
    Column fresh;
    std::size_t i = 0;
    for (; builder.next(fresh); ++i)
        if (i >= columns_.size() || !(columns_[i] == fresh)) return false;
    return i == columns_.size();
}

}  // namespace fretloom
