// One measure of a guitar part as MusicXML elements: the standard staff (treble clef,
// written an octave above the sound, as guitar music is) and the TAB staff, whose notes
// alone carry string and fret.
#pragma once

#include <pugixml.hpp>

#include "engine/write/musicxml_notation.h"

namespace fretloom::musicxml {

// A pitch as a note's step, alteration and octave, spelt as the key signature writes it.
struct SpeltPitch {
    char step = 'C';
    int alter = 0;
    int octave = 4;
};
SpeltPitch spell(int pitch, const KeySignature& key);

// Appends <measure> with everything `measure` holds to `part`. The key decides the
// spelling of its notes.
void append_measure(pugi::xml_node part, const Measure& measure);

}  // namespace fretloom::musicxml
