// The documented placement: the open strings of the tuning and the search from the last
// fret used.
#pragma once

#include <array>
#include <cstdint>

namespace fretloom {

// Info labels of a column.
enum : int16_t {
    kEmpty = 0,
    kNotes = -1,
    kTooLow = -2,
    kUnplaced = -3,
    kBar = -4,
    kLeftEdge = -5,
    kRightEdge = -6,
};

struct TAB_NODE {
    int16_t frets[6];  // per string, highest string first; -1 not played
    int16_t info;      // info label
    int16_t channel;   // channel of the last placed note, -1 none
    int16_t special;   // character of the special row
};

using NoteVect = std::array<int16_t, 6>;

inline constexpr NoteVect orig_note_vect = {76, 71, 67, 62, 57, 52};

void tune_dropd(NoteVect& v);
void tune_openg(NoteVect& v);
void tune_dmodal(NoteVect& v);
void tune_transpose(NoteVect& v, int16_t transpose);
// The open strings for a run: standard tuning, then the tuning, then the transposition.
NoteVect tuned_note_vect(int16_t tuning, int16_t transpose);

// A column with nothing in it: no string played, no label, no channel, a blank special.
inline TAB_NODE empty_column() { return TAB_NODE{{-1, -1, -1, -1, -1, -1}, kEmpty, -1, ' '}; }
// A column holding only a label (a bar, an edge) and the special character it carries.
TAB_NODE label_column(int16_t label, char special);

class Fretboard {
public:
    Fretboard(const NoteVect& open_strings, bool fit_fret)
        : note_vect(open_strings), fit_fret_(fit_fret) {}

    // A new staff line: the search starts again from fret 0.
    void start_line() { last_fret = 0; }
    // Places a key number (>= 0) in column tn, or sets a label (< 0). 1 when placed; then
    // `string` receives the string it went to. Inline: it runs for every note of a report.
    int16_t insert_note(TAB_NODE& tn, int16_t note, char special, int16_t channel,
                        int* string = nullptr) {
        const int16_t special16 = static_cast<int16_t>(static_cast<signed char>(special));
        tn.special = special16;
        if (note < 0) {
            tn.info = note;
            return 0;
        }
        // Where a key goes from each fret the hand can be at is decided once per run. (The
        // entry is read in place, not copied: a copy of the small struct went through the
        // stack.)
        Placement searched;
        const Placement* found;
        if (note < kTableNotes && last_fret >= 0 && last_fret <= kTopFret) {
            found = &placements_of(note)[last_fret];
        } else {
            searched = place(note, last_fret);
            found = &searched;
        }
        const Placement& p = *found;
        switch (p.outcome) {
        case Placement::too_low: tn.info = kTooLow; return 0;
        case Placement::unplaced: tn.info = kUnplaced; return 0;
        case Placement::open_string: tn.info = kNotes; break;
        case Placement::searched:
            if (tn.info == kEmpty) tn.info = kNotes;
            break;
        }
        tn.frets[p.string] = p.fret;
        tn.channel = channel;
        last_fret = p.fret;
        if (string) *string = p.string;
        return 1;
    }

    const NoteVect note_vect;
    int16_t last_fret = 0;

private:
    // Where one key goes when the hand is at a given fret.
    struct Placement {
        enum Outcome : int8_t { too_low, unplaced, open_string, searched } outcome;
        int8_t string;
        int8_t fret;
    };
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
