#include "engine/place/classic_placement.h"

namespace fretloom {

namespace {

NoteVect raised(NoteVect v, int16_t capo) {
    for (int16_t& n : v) n = static_cast<int16_t>(n + capo);
    return v;
}

}  // namespace

ClassicStrategy::ClassicStrategy(const NoteVect& note_vect, int16_t capo, bool fit_fret,
                                 bool per_note)
    : board_(raised(note_vect, capo), fit_fret), per_note_(per_note) {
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
    if (column.line_break != LineBreak::none) board_.start_line();
    // The notes go into one column in file order: a later note on a string replaces an
    // earlier one there, and a note that cannot be placed marks the whole column, unless
    // an open string follows; that order of effects is the documented one.
    out.cells = empty_column();
    const atom_node* const notes = atoms + column.first;
    if (!per_note_) {  // the report's own case: only the cells
        for (uint32_t i = 0; i < column.count; ++i)
            board_.insert_note(out.cells, notes[i].note, notes[i].special, notes[i].channel);
        return;
    }
    out.notes.assign(column.count, NotePlacement{});
    for (uint32_t i = 0; i < column.count; ++i) {
        const atom_node& a = notes[i];
        int string = -1;
        int16_t placed = board_.insert_note(out.cells, a.note, a.special, a.channel, &string);
        NotePlacement& n = out.notes[i];
        n.pitch = a.note;
        if (placed) {
            n.string = static_cast<int8_t>(string);
            n.fret = static_cast<int8_t>(out.cells.frets[string]);
            n.pitch = static_cast<int16_t>(board_.note_vect[string] + n.fret);
        } else {
            n.why = out.cells.info == kTooLow ? Unplaced::too_low : Unplaced::too_high;
        }
    }
    explain(column, atoms, out);
}

void ClassicStrategy::explain(const Column& column, const atom_node* atoms,
                              PlacedColumn& out) const {
    bool owner_seen[6] = {};
    for (uint32_t k = column.count; k-- > 0;) {
        NotePlacement& n = out.notes[k];
        if (n.string < 0) continue;
        const int16_t key = atoms[column.first + k].note;
        if (out.cells.info != kNotes) {
            n = NotePlacement{-1, -1, Unplaced::column_mark, key};
        } else if (owner_seen[n.string]) {
            n = NotePlacement{-1, -1, Unplaced::replaced, key};
        } else {
            owner_seen[n.string] = true;
        }
    }
}

}  // namespace fretloom
