// The documented placement as a strategy: each note on its own, searched from the last
// fret used, at the report's pitch (an octave above a guitar's sounding pitch).
#pragma once

#include <cstdint>

#include "engine/arrange/staff_lines.h"
#include "engine/place/fretboard.h"
#include "engine/place/placement.h"

namespace fretloom {

class ClassicStrategy final : public PlacementStrategy {
public:
    // `note_vect`: the open strings after the tuning and the transposition; a capo raises
    // them and frets are counted from it (0: as documented). The search starts from fret 0
    // again on each of the report's staff lines, `line_width` cells wide; `division`
    // (ticks per quarter note) sets their bars.
    ClassicStrategy(const NoteVect& note_vect, int16_t capo, bool fit_fret, int16_t line_width,
                    uint32_t division);

    const Tuning& tuning() const override { return tuning_; }
    void begin_track(const TrackNotes&) override {
        board_.start_line();
        lines_.start_track();
    }
    void place(const Column& column, const atom_node* atoms, PlacedColumn& out) override;
    void place_columns(const Column* columns, std::size_t count, const atom_node* atoms,
                       PlacedColumn* out) override;

private:
    // A key placed from one fret of the hand, as the note's placement takes it: where it
    // goes (or why not, with its key), the fret the hand is at after it, and what it does
    // to its column's mark (see MarkStep in the .cpp).
    struct ReadyNote {
        NotePlacement placement;
        int8_t hand_after;
        uint8_t mark_step;
    };
    static constexpr int kHands = Fretboard::kTopFret + 1;
    // `lines` and `hand` stand for lines_ and the board's last fret, copied into locals by
    // the caller (the placements written are char-sized, after which the compiler would
    // reload the members).
    [[gnu::always_inline]] void place_column(const Column& column, const atom_node* atoms,
                                             PlacedColumn& out, StaffLines& lines, uint32_t& hand);
    const ReadyNote* ready_notes(int key) {
        if (!ready_[key]) fill_ready_notes(key);
        return ready_notes_[key];
    }
    void fill_ready_notes(int key);

    Fretboard board_;
    StaffLines lines_;
    Tuning tuning_;
    // (A key's entries 32 apart, which a shift finds; the last ten of them unused.)
    static constexpr int kHandStride = 32;
    static_assert(kHands <= kHandStride);
    ReadyNote ready_notes_[256][kHandStride];
    bool ready_[256] = {};
};

}  // namespace fretloom
