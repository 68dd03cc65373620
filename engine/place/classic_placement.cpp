#include "engine/place/classic_placement.h"

namespace fretloom {

namespace {

NoteVect raised(NoteVect v, int16_t capo) {
    for (int16_t& n : v) n = static_cast<int16_t>(n + capo);
    return v;
}

}  // namespace

ClassicStrategy::ClassicStrategy(const NoteVect& note_vect, int16_t capo, bool fit_fret,
                                 int16_t line_width, uint32_t division)
    : board_(raised(note_vect, capo), fit_fret), lines_(line_width, division) {
    for (int s = 0; s < 6; ++s) tuning_.open[s] = note_vect[s];
    tuning_.capo = static_cast<int8_t>(capo);
}

void ClassicStrategy::place(const Column& column, const atom_node* atoms, PlacedColumn& out) {
    place_columns(&column, 1, atoms, &out);
}

void ClassicStrategy::place_columns(const Column* columns, std::size_t count,
                                    const atom_node* atoms, PlacedColumn* out) {
    StaffLines lines = lines_;
    int16_t hand = board_.last_fret;
    for (std::size_t i = 0; i < count; ++i) place_column(columns[i], atoms, out[i], lines, hand);
    lines_ = lines;
    board_.last_fret = hand;
}

inline void ClassicStrategy::place_column(const Column& column, const atom_node* atoms,
                                          PlacedColumn& out, StaffLines& lines, int16_t& hand) {
    // Every new staff line starts the search from fret 0 again.
    if (lines.next(column, atoms).line_break != LineBreak::none) hand = 0;
    // The notes are placed one by one in file order, and that order of effects is the
    // documented one: a note that cannot be placed marks the whole column, and a later
    // open string clears the mark while a later searched note does not; a later note on
    // a string replaces an earlier one there.
    const atom_node* const in = atoms + column.first;
    const uint32_t count = column.count;
    out.notes.resize_for_overwrite(count);  // every entry is written below
    NotePlacement* const placed = out.notes.data();
    if (count == 1) {  // the common column, which nothing else in it can change
        const int16_t key = in[0].note;
        const Fretboard::Placement p = board_.insert_note(key, hand);
        if (p.placed()) {
            placed[0] = NotePlacement{p.string, p.fret, Unplaced::none,
                                      static_cast<int16_t>(board_.note_vect[p.string] + p.fret)};
            out.mark = Unplaced::none;
        } else {
            out.mark =
                p.outcome == Fretboard::Placement::too_low ? Unplaced::too_low : Unplaced::too_high;
            placed[0] = NotePlacement{-1, -1, out.mark, key};
        }
        return;
    }
    enum Shown : uint8_t { nothing, notes, too_low, too_high } shown = nothing;
    unsigned taken = 0;  // strings holding a note of the column
    uint32_t owner[6];   // which note, where taken says so
    for (uint32_t i = 0; i < count; ++i) {
        const int16_t key = in[i].note;
        const Fretboard::Placement p = board_.insert_note(key, hand);
        switch (p.outcome) {
        case Fretboard::Placement::too_low:
            shown = too_low;
            placed[i] = NotePlacement{-1, -1, Unplaced::too_low, key};
            continue;
        case Fretboard::Placement::unplaced:
            shown = too_high;
            placed[i] = NotePlacement{-1, -1, Unplaced::too_high, key};
            continue;
        case Fretboard::Placement::open_string: shown = notes; break;
        case Fretboard::Placement::searched:
            if (shown == nothing) shown = notes;
            break;
        }
        const unsigned bit = 1u << p.string;
        if (taken & bit) {
            NotePlacement& earlier = placed[owner[p.string]];
            earlier.why = Unplaced::replaced;  // keeps its string and fret
            earlier.pitch = in[owner[p.string]].note;
        }
        taken |= bit;
        owner[p.string] = i;
        placed[i] = NotePlacement{p.string, p.fret, Unplaced::none,
                                  static_cast<int16_t>(board_.note_vect[p.string] + p.fret)};
    }
    out.mark = Unplaced::none;
    if (shown == notes) return;
    // A marked column shows none of its notes; each keeps the string and fret it was given.
    out.mark = shown == too_low ? Unplaced::too_low : Unplaced::too_high;
    for (uint32_t i = 0; i < count; ++i) {
        NotePlacement& n = placed[i];
        if (n.why != Unplaced::none && n.why != Unplaced::replaced) continue;
        n.why = Unplaced::column_mark;
        n.pitch = in[i].note;
    }
}

}  // namespace fretloom
