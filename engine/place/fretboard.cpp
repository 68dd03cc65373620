#include "engine/place/fretboard.h"

namespace fretloom {

Fretboard::Placement Fretboard::place(int note, int from_fret) const {
    if (fit_fret_) {
        // Whole octaves onto the board, from the lowest open string to fret 15 of the highest.
        // (Done arithmetically so a far-out note costs no more than a near one.)
        if (note < note_vect[5]) note += (note_vect[5] - note + 11) / 12 * 12;
        int top = note_vect[0] + 15;
        if (note > top) note -= (note - top + 11) / 12 * 12;
    } else if (note < note_vect[5]) {
        return {Placement::too_low, 0, 0};
    }
    for (int s = 0; s < 6; ++s)
        if (note_vect[s] == note) return {Placement::open_string, static_cast<int8_t>(s), 0};
    // The search runs in rings around the last fret: {last-1, last}, {last-2, last+1}, ...
    // (ring 0 is empty, ring 19 the last). Each string offers at most one fret, so the
    // winner is the string whose fret lies in the lowest ring, the highest string on a tie.
    int best_string = -1;
    int best_ring = 20;
    for (int s = 0; s < 6; ++s) {
        int f = note - note_vect[s];
        if (f < 0 || f > kTopFret) continue;
        int ring = f < from_fret ? from_fret - f : f - from_fret + 1;
        if (ring < best_ring) {
            best_ring = ring;
            best_string = s;
        }
    }
    if (best_string < 0) return {Placement::unplaced, 0, 0};
    return {Placement::searched, static_cast<int8_t>(best_string),
            static_cast<int8_t>(note - note_vect[best_string])};
}

void Fretboard::fill_placements(int note) {
    for (int fret = 0; fret <= kTopFret; ++fret) placements_[note][fret] = place(note, fret);
    placed_[note] = true;
}

}  // namespace fretloom
