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

    // place_columns with the loop over the columns the caller's own, one column a call
    // (the report places each column just before it prints it): its state is kept in a
    // Walk from begin_walk() to end_walk().
    struct Walk {
        StaffLines lines;
        uint32_t hand;
    };
    Walk begin_walk() const { return Walk{lines_, static_cast<uint32_t>(board_.last_fret)}; }
    [[gnu::always_inline]] void place_next(const Column& column, const atom_node* atoms,
                                           PlacedColumn& out, Walk& walk) {
        place_column(column, atoms, out, walk.lines, walk.hand);
    }
    void end_walk(const Walk& walk) {
        lines_ = walk.lines;
        board_.last_fret = static_cast<int16_t>(walk.hand);
    }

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
    // All ones where `yes`, else 0.
    static uint32_t mask_if(bool yes) { return 0u - static_cast<uint32_t>(yes); }

    Fretboard board_;
    StaffLines lines_;
    Tuning tuning_;
    // (A key's entries 32 apart, which a shift finds; the last ten of them unused.)
    static constexpr int kHandStride = 32;
    static_assert(kHands <= kHandStride);
    ReadyNote ready_notes_[256][kHandStride];
    bool ready_[256] = {};
};

inline void ClassicStrategy::place_column(const Column& column, const atom_node* atoms,
                                          PlacedColumn& out, StaffLines& lines, uint32_t& hand) {
    // Every new staff line starts the search from fret 0 again.
    hand &= mask_if(lines.next(column, atoms).line_break == LineBreak::none);
    // The notes are placed one by one in file order, and that order of effects is the
    // documented one (see mark_step): a later note on a string replaces an earlier one
    // there, which keeps its string and fret. Nothing here branches on what becomes of a
    // note: that follows the music, not a pattern a processor predicts.
    const atom_node* const in = atoms + column.first;
    const uint32_t count = column.count;
    out.notes.resize_for_overwrite(count);  // every entry is written below
    NotePlacement* const placed = out.notes.data();
    uint32_t taken = 0;      // strings holding a note of the column, a bit each
    uint32_t mark = 0;       // the column's mark so far
    uint32_t owner[8] = {};  // per string (7: none), the note holding it
    for (uint32_t i = 0; i < count; ++i) {
        const ReadyNote& ready = ready_notes(in[i].note)[hand];
        placed[i] = ready.placement;
        hand = static_cast<uint32_t>(ready.hand_after);
        mark = (mark & ready.mark_step >> 2) | (ready.mark_step & 3u);
        const uint32_t string = static_cast<uint32_t>(ready.placement.string) & 7;
        const uint32_t bit = (1u << string) & 0x3F;
        // The earlier note on the string, or without one this note itself, left as it is.
        const uint32_t replaces = mask_if(taken & bit);
        const uint32_t earlier = (owner[string] & replaces) | (i & ~replaces);
        NotePlacement& e = placed[earlier];
        const uint32_t why = (static_cast<uint32_t>(Unplaced::replaced) & replaces) |
                             (static_cast<uint32_t>(e.why) & ~replaces);
        const uint32_t pitch =
            (in[earlier].note & replaces) | (static_cast<uint16_t>(e.pitch) & ~replaces);
        e.why = static_cast<Unplaced>(why);
        e.pitch = static_cast<int16_t>(pitch);
        owner[string] = i;
        taken |= bit;
    }
    if (count == 0) [[unlikely]]
        mark = static_cast<uint32_t>(Unplaced::too_high);  // what a column of no notes shows
    out.mark = static_cast<Unplaced>(mark);
    if (mark == 0) return;
    // A marked column shows none of its notes; each keeps the string and fret it was given.
    for (uint32_t i = 0; i < count; ++i) {
        NotePlacement& n = placed[i];
        if (n.why != Unplaced::none && n.why != Unplaced::replaced) continue;
        n.why = Unplaced::column_mark;
        n.pitch = in[i].note;
    }
}

}  // namespace fretloom
