#include "engine/place/classic_placement.h"

#include <cstdint>

namespace fretloom {

namespace {

NoteVect raised(NoteVect v, int16_t capo) {
    for (int16_t& n : v) n = static_cast<int16_t>(n + capo);
    return v;
}

// What a note does to its column's mark, the documented order of effects: a note that
// cannot be placed marks the whole column (too low or too high), a later open string
// clears the mark, a later searched note leaves it. As a step on the mark so far (0 none,
// else the Unplaced value): mark = (mark & keep) | set, `set` in the low two bits and
// `keep` (0 or 3) in the next two.
constexpr uint8_t mark_step(Fretboard::Placement::Outcome outcome) {
    switch (outcome) {
    case Fretboard::Placement::too_low: return static_cast<uint8_t>(Unplaced::too_low);
    case Fretboard::Placement::unplaced: return static_cast<uint8_t>(Unplaced::too_high);
    case Fretboard::Placement::open_string: return 0;
    case Fretboard::Placement::searched: return 3 << 2;
    }
    return 0;
}
static_assert(static_cast<int>(Unplaced::too_low) == 1 &&
              static_cast<int>(Unplaced::too_high) == 2);

// All ones where `yes`, else 0.
uint32_t mask_if(bool yes) { return 0u - static_cast<uint32_t>(yes); }

}  // namespace

ClassicStrategy::ClassicStrategy(const NoteVect& note_vect, int16_t capo, bool fit_fret,
                                 int16_t line_width, uint32_t division)
    : board_(raised(note_vect, capo), fit_fret), lines_(line_width, division) {
    for (int s = 0; s < 6; ++s) tuning_.open[s] = note_vect[s];
    tuning_.capo = static_cast<int8_t>(capo);
}

void ClassicStrategy::fill_ready_notes(int key) {
    for (int from = 0; from < kHands; ++from) {
        int16_t hand = static_cast<int16_t>(from);
        const Fretboard::Placement p = board_.insert_note(key, hand);
        ReadyNote& ready = ready_notes_[key][from];
        ready.hand_after = static_cast<int8_t>(hand);
        ready.mark_step = mark_step(p.outcome);
        if (p.placed())
            ready.placement =
                NotePlacement{p.string, p.fret, Unplaced::none,
                              static_cast<int16_t>(board_.note_vect[p.string] + p.fret)};
        else
            ready.placement = NotePlacement{
                -1, -1,
                p.outcome == Fretboard::Placement::too_low ? Unplaced::too_low : Unplaced::too_high,
                static_cast<int16_t>(key)};
    }
    ready_[key] = true;
}

void ClassicStrategy::place(const Column& column, const atom_node* atoms, PlacedColumn& out) {
    place_columns(&column, 1, atoms, &out);
}

void ClassicStrategy::place_columns(const Column* columns, std::size_t count,
                                    const atom_node* atoms, PlacedColumn* out) {
    StaffLines lines = lines_;
    uint32_t hand = static_cast<uint32_t>(board_.last_fret);  // 0 to kTopFret, as placed
    for (std::size_t i = 0; i < count; ++i) place_column(columns[i], atoms, out[i], lines, hand);
    lines_ = lines;
    board_.last_fret = static_cast<int16_t>(hand);
}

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
