// One measure of a guitar part as MusicXML elements: the standard staff (treble clef,
// written an octave above the sound, as guitar music is) and the TAB staff, whose notes
// alone carry string and fret.
#pragma once

#include <string>

#include "engine/write/musicxml_notation.h"
#include "engine/write/xml_stream.h"

namespace fretloom::musicxml {

// A pitch as a note's step, alteration and octave, spelt as the key signature writes it.
struct SpeltPitch {
    char step = 'C';
    int alter = 0;
    int octave = 4;
};
SpeltPitch spell(int pitch, const KeySignature& key);

// A number with at most two decimals, without trailing zeros: "120", "93.75".
std::string decimal(double value);

// Writes <measure> with everything `measure` holds. The key decides the spelling of its
// notes.
void append_measure(XmlStream& xml, const Measure& measure);

}  // namespace fretloom::musicxml
