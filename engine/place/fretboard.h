// The documented placement: the search for a key's string and fret from the last fret
// used.
#pragma once

#include <array>
#include <cstdint>

#include "engine/tuning.h"

namespace fretloom {

class Fretboard {
public:
    Fretboard(const NoteVect& open_strings, bool fit_fret)
        : note_vect(open_strings), fit_fret_(fit_fret) {}

    // A new staff line: the search starts again from fret 0.
    void start_line() { last_fret = 0; }
    // Where one key goes from the fret the hand is at.
    struct Placement {
        enum Outcome : int8_t { too_low, unplaced, open_string, searched } outcome;
        int8_t string;
        int8_t fret;
        bool placed() const { return outcome >= open_string; }
    };

    // Places a key number; a placed note moves the hand to its fret.
    Placement insert_note(int note) { return insert_note(note, last_fret); }
    // The same with the hand's fret kept by the caller (a loop keeps it in a register).
    // Inline: it runs for every note of a report.
    Placement insert_note(int note, int16_t& hand) {
        // Where a key goes from each fret the hand can be at is decided once per run. (The
        // entry is read in place, not copied: a copy of the small struct went through the
        // stack.)
        Placement searched;
        const Placement* found;
        if (note < kTableNotes && hand >= 0 && hand <= kTopFret) {
            found = &placements_of(note)[hand];
        } else {
            searched = place(note, hand);
            found = &searched;
        }
        if (found->placed()) hand = found->fret;
        return *found;
    }

    const NoteVect note_vect;
    int16_t last_fret = 0;
    // The highest fret a placement gives, so the hand is always at 0 to kTopFret.
    static constexpr int kTopFret = 21;

private:
    static constexpr int kTableNotes = 256;  // every key number a file can hold

    Placement place(int note, int from_fret) const;
    // The placements of one key from every fret, worked out when the key first occurs.
    const Placement* placements_of(int note) {
        if (!placed_[note]) fill_placements(note);
        return placements_[note];
    }
    void fill_placements(int note);

    bool fit_fret_;
    Placement placements_[kTableNotes][kTopFret + 1];
    bool placed_[kTableNotes] = {};
};

}  // namespace fretloom
