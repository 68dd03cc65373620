// What the ASCII and JSON writers read off a placed column: each note's tick, its
// sounding pitch, and the chord the placed notes form.
#pragma once

#include <cstdint>
#include <string>

#include "engine/arrange/columns.h"
#include "engine/arrange/time_model.h"
#include "engine/place/placement.h"
#include "engine/tuning.h"
#include "engine/write/chords.h"

namespace fretloom {

// Calls visit(k, tick) for note k of the column, at its absolute tick.
template <typename Visit>
void for_each_note(const Column& column, const atom_node* atoms, Visit visit) {
    uint32_t tick = column.tick;
    for (uint32_t k = 0; k < column.count; ++k) {
        if (k > 0) tick += atoms[column.first + k].dt;
        visit(k, tick);
    }
}

// The pitch a placed note sounds: its string's open pitch with the capo, plus the fret.
inline int sounding_pitch(const Tuning& tuning, const NotePlacement& note) {
    return tuning.sounding_open(note.string) + note.fret;
}

// The chord the placed notes sound, named as guitarists write it and spelled in `key`
// (see chord_names.h); empty when they form no chord.
std::string chord_of(const Tuning& tuning, const PlacedColumn& placed,
                     const KeySignatureEvent& key);

// A placed note as tab writes it: its fret, and a bend as the fret it sounds ("5b7"),
// released back where it came from ("5b7r5").
std::string fret_text(const NotePlacement& note, const WrittenNote& time);

// The name of each string, highest first, as common tab labels its rows: the pitch class
// of the open string, the highest string in lower case when a lower one has its name
// (e B G D A E; open G: d B G D G D). All padded to one width.
std::vector<std::string> string_names(const Tuning& tuning);

}  // namespace fretloom
