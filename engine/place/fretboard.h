// The documented placement: the open strings of the tuning and the search from the last
// fret used.
#pragma once

#include <array>
#include <cstdint>

namespace fretloom {

using NoteVect = std::array<int16_t, 6>;

inline constexpr NoteVect orig_note_vect = {76, 71, 67, 62, 57, 52};

void tune_dropd(NoteVect& v);
void tune_openg(NoteVect& v);
void tune_dmodal(NoteVect& v);
void tune_transpose(NoteVect& v, int16_t transpose);
// The open strings for a run: standard tuning, then the tuning, then the transposition.
NoteVect tuned_note_vect(int16_t tuning, int16_t transpose);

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

    // Places a key number; a placed note moves the hand to its fret. Inline: it runs for
    // every note of a report.
    Placement insert_note(int note) {
        // Where a key goes from each fret the hand can be at is decided once per run.
        const Placement p = note < kTableNotes && last_fret >= 0 && last_fret <= kTopFret
                                ? placements_of(note)[last_fret]
                                : place(note, last_fret);
        if (p.placed()) last_fret = p.fret;
        return p;
    }

    const NoteVect note_vect;
    int16_t last_fret = 0;

private:
    static constexpr int kTableNotes = 256;  // every key number a file can hold
    static constexpr int kTopFret = 21;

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
