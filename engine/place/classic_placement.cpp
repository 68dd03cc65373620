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
    Walk walk = begin_walk();
    for (std::size_t i = 0; i < count; ++i) place_next(columns[i], atoms, out[i], walk);
    end_walk(walk);
}

}  // namespace fretloom
