// Writes the closed columns of the line under construction as one staff: six string rows,
// the optional channel, special and chord rows, and a blank line.
#pragma once

#include "chords.h"
#include "fretboard.h"
#include "run_context.h"

namespace fretloom {

class Staff {
public:
    Staff(RunContext& ctx, Fretboard& board, Chords& chords)
        : ctx_(ctx), board_(board), chords_(chords) {}

    void eject_line();

private:
    RunContext& ctx_;
    Fretboard& board_;
    Chords& chords_;
};

}  // namespace fretloom
