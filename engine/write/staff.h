// Writes one completed staff line: six string rows, the optional channel, special and chord
// rows, and a blank line.
#pragma once

#include "engine/run_context.h"
#include "engine/write/staff_cells.h"

namespace fretloom {

class Staff {
public:
    Staff(RunContext& ctx, CellChords& chords) : ctx_(ctx), chords_(chords) {}

    // Draws cell `cell` of the line under construction as its column arrives.
    void put(int cell, const TAB_NODE& column);
    // The same for a column of notes placed on the six strings at frets 0 to 99, the
    // later of two on a string shown, drawn from the placements themselves.
    void put_frets(int cell, const NotePlacement* notes, std::size_t count);
    // What put_placed() did with a column.
    enum class Placed : uint8_t {
        drawn,           // every note placed
        drawn_left_out,  // some notes not placed (their reasons are for the caller)
        needs_cells,     // nothing shown: the column's cells must go through put()
    };
    // The same as put() of a column placed note by note and not marked as a whole, drawn
    // from its placements: its frets, or the mark when none of its notes is shown. Cells
    // put() would not draw as three characters (a fret beyond 99, a string past the sixth,
    // a line that already holds such a cell) are left to put().
    Placed put_placed(int cell, const NotePlacement* notes, std::size_t count);
    // A bar line in cell `cell`, as put() draws a kBar column.
    void put_bar(int cell);
    // Writes the line: the `columns` cells put since the last one (`tab` holds them too;
    // the channel, special and chord rows read it, and a line with a cell wider than three
    // characters reads it from that cell on).
    void eject(const TAB_NODE* tab, int columns);

private:
    // `drawn`: the cells before the first one put() could not draw, which the rows hold.
    void put_rows_of_irregular_line(const TAB_NODE* tab, int columns, int drawn);
    // Ends the row formatted from `row` to `end` (room for two more) and writes it.
    void put_row_end(char* row, char* end);

    static constexpr int kRegular = 1 << 14;
    RunContext& ctx_;
    CellChords& chords_;
    // The string rows of the line so far, three characters a cell (at most 49 of them, and
    // the line's end).
    char rows_[6][160];
    int irregular_ = kRegular;  // the first cell that is not three characters wide
    bool irregular_line_ended_ = false;
};

}  // namespace fretloom
