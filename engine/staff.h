// Writes one completed staff line: six string rows, the optional channel, special and chord
// rows, and a blank line.
#pragma once

#include "chords.h"
#include "fretboard.h"
#include "run_context.h"

namespace fretloom {

class Staff {
public:
    Staff(RunContext& ctx, Chords& chords) : ctx_(ctx), chords_(chords) {}

    // The first `columns` cells of a line (at most 50); `note_vect` names the chords.
    void eject_line(const TAB_NODE* tab, int columns, const NoteVect& note_vect);

private:
    RunContext& ctx_;
    Chords& chords_;
};

}  // namespace fretloom
