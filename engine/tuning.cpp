/*
 * Derives the report's six open pitches by lowering strings of the standard set in place.
 */
#include "engine/tuning.h"

namespace fretloom {

void tune_dropd(NoteVect& v) { v[5] -= 2; }

void tune_openg(NoteVect& v) {
    v[5] -= 2;
    v[4] -= 2;
    v[0] -= 2;
}

void tune_dmodal(NoteVect& v) {
    v[5] -= 2;
    v[1] -= 2;
    v[0] -= 2;
}

void tune_transpose(NoteVect& v, int16_t transpose) {
    for (int16_t& n : v) n = static_cast<int16_t>(n - transpose);
}

NoteVect tuned_note_vect(int16_t tuning, int16_t transpose) {
    NoteVect v = orig_note_vect;
    switch (tuning) {
    case 1: tune_dropd(v); break;
    case 2: tune_openg(v); break;
    case 3: tune_dmodal(v); break;
    default: break;
    }
    // Tuning 1 with transpose 2 takes string 5 from 52 to 50, then to 48; a negative transpose
    // raises the strings.
    tune_transpose(v, transpose);
    return v;
}

}  // namespace fretloom
