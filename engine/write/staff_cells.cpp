#include "engine/write/staff_cells.h"

namespace fretloom {

namespace {

// The pitch class of a fret on a string, as a bit (bit 0 = C).
unsigned pitch_class_bit(int fret, int16_t open) {
    int pc = (fret + open) % 12;
    if (pc < 0) pc += 12;
    return 1u << pc;
}

}  // namespace

CellChords::CellChords(Program program, const NoteVect& note_vect)
    : program_(program), note_vect_(note_vect) {
    // Every column of a run is named with the same open strings: their pitch-class bits per
    // fret are worked out once (a string not played adds none).
    for (int s = 0; s < 6; ++s)
        for (int fret = -1; fret < kBitFrets - 1; ++fret)
            pitch_class_bits_[s][fret + 1] =
                fret == -1 ? 0 : static_cast<uint16_t>(pitch_class_bit(fret, note_vect[s]));
}

const char* CellChords::name(const TAB_NODE& column) {
    // The frets are read whatever the label: a marked column still names the chord of
    // the notes it was given, and a label column plays no string.
    unsigned mask = 0;
    for (int s = 0; s < 6; ++s) {
        const int fret = column.frets[s];
        if (fret >= -1 && fret < kBitFrets - 1)
            mask |= pitch_class_bits_[s][fret + 1];
        else
            mask |= pitch_class_bit(fret, note_vect_[s]);
    }
    const int index = chord_index(mask);
    if (index < 0) return "   ";
    found_[static_cast<std::size_t>(index)] = true;
    return chord_name(program_, index);
}

}  // namespace fretloom
