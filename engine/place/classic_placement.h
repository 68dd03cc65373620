// The documented placement as a strategy: each note on its own, searched from the last
// fret used, at the report's pitch (an octave above a guitar's sounding pitch).
#pragma once

#include "engine/place/fretboard.h"
#include "engine/place/placement.h"

namespace fretloom {

class ClassicStrategy final : public PlacementStrategy {
public:
    // `note_vect`: the open strings after the tuning and the transposition; a capo raises
    // them and frets are counted from it (0: as documented). With `per_note`, each note's
    // string and fret (or why it is not shown) is worked out too.
    ClassicStrategy(const NoteVect& note_vect, int16_t capo, bool fit_fret, bool per_note);

    const Tuning& tuning() const override { return tuning_; }
    void begin_track(const TrackNotes&) override { board_.start_line(); }
    void place(const Column& column, const atom_node* atoms, PlacedColumn& out) override;
    void place_columns(const Column* columns, std::size_t count, const atom_node* atoms,
                       PlacedColumn* out) override;

private:
    [[gnu::always_inline]] void place_column(const Column& column, const atom_node* atoms,
                                             PlacedColumn& out);
    // What the column's final cells show of each note.
    void explain(const Column& column, const atom_node* atoms, PlacedColumn& out) const;

    Fretboard board_;
    Tuning tuning_;
    bool per_note_;
};

}  // namespace fretloom
