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
    place_column(column, atoms, out);
}

void ClassicStrategy::place_columns(const Column* columns, std::size_t count,
                                    const atom_node* atoms, PlacedColumn* out) {
    for (std::size_t i = 0; i < count; ++i) place_column(columns[i], atoms, out[i]);
}

inline void ClassicStrategy::place_column(const Column& column, const atom_node* atoms,
                                          PlacedColumn& out) {
    // Every new staff line starts the search from fret 0 again.
    if (lines_.next(column, atoms).line_break != LineBreak::none) board_.start_line();
    // The notes are placed one by one in file order, and that order of effects is the
    // documented one: a note that cannot be placed marks the whole column, and a later
    // open string clears the mark while a later searched note does not; a later note on
    // a string replaces an earlier one there.
    enum Shown : uint8_t { nothing, notes, too_low, too_high } shown = nothing;
    const atom_node* const in = atoms + column.first;
    out.notes.resize(column.count);  // every entry is written below
    NotePlacement* const placed = out.notes.data();
    for (uint32_t i = 0; i < column.count; ++i) {
        const Fretboard::Placement p = board_.insert_note(in[i].note);
        NotePlacement& n = placed[i];
        switch (p.outcome) {
        case Fretboard::Placement::too_low:
            shown = too_low;
            n = NotePlacement{-1, -1, Unplaced::too_low, in[i].note};
            continue;
        case Fretboard::Placement::unplaced:
            shown = too_high;
            n = NotePlacement{-1, -1, Unplaced::too_high, in[i].note};
            continue;
        case Fretboard::Placement::open_string: shown = notes; break;
        case Fretboard::Placement::searched:
            if (shown == nothing) shown = notes;
            break;
        }
        n = NotePlacement{p.string, p.fret, Unplaced::none,
                          static_cast<int16_t>(board_.note_vect[p.string] + p.fret)};
    }
    out.mark = shown == too_low    ? Unplaced::too_low
               : shown == too_high ? Unplaced::too_high
                                   : Unplaced::none;
    // What the column finally shows of each placed note, from its last note back.
    unsigned owner_seen = 0;
    for (uint32_t k = column.count; k-- > 0;) {
        NotePlacement& n = placed[k];
        if (n.why != Unplaced::none) continue;
        if (out.mark != Unplaced::none) {
            n.why = Unplaced::column_mark;  // keeps its string and fret
            n.pitch = in[k].note;
        } else if (owner_seen >> n.string & 1u) {
            n = NotePlacement{-1, -1, Unplaced::replaced, in[k].note};
        } else {
            owner_seen |= 1u << n.string;
        }
    }
}

}  // namespace fretloom
