// Pitch names spelled from the key signature: a note of the key as its scale writes it, a
// note outside it with a natural where there is one, else the sharp or flat the key's
// neighbours use (Bb, not A#, in a flat key; the leading note of a minor key raised).
#pragma once

#include <string>

namespace fretloom {

struct SpelledPitch {
    char letter = 'C';  // 'A' to 'G'
    int alter = 0;      // semitones: -2 to 2
};

// The pitch class (0 C .. 11 B) in a key of `fifths` sharps (positive) or flats (negative).
SpelledPitch spell_pitch_class(int pitch_class, int fifths, bool minor = false);

// "C", "F#", "Bb", "Cb", "E#", "Fx" is written "F##".
std::string spelled_name(const SpelledPitch& pitch);

}  // namespace fretloom
