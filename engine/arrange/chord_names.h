// Chord names as guitarists write them, from the pitch classes sounding and the lowest
// note: power chords, triads, sixths, sevenths (their fifth may be left out), sus and
// added-ninth chords, ninths, and a slash where the lowest note is not the root (C/E).
// Root and bass are spelled from the key signature.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fretloom {

// The chord's qualities, as written after the root: "5", "" (major), "m", "6", "m6", "7",
// "maj7", "m7", "m7b5", "dim", "dim7", "aug", "sus2", "sus4", "7sus4", "9", "add9", "m9",
// "maj9".
struct ChordQuality {
    const char* suffix;
    uint16_t intervals;  // bit i: the interval of i semitones above the root
};
const std::vector<ChordQuality>& chord_qualities();

// The name of the chord that the pitch classes (bit c: pitch class c, 0 C .. 11 B) form
// over `bass` (a pitch class among them), in a key of `fifths` sharps or flats; empty when
// they form no chord of the table (a single note, an interval other than a fifth, a
// cluster). Where the bass can be the root it is; otherwise the first quality of the
// table that fits another root, over the bass.
std::string chord_name_of(uint16_t pitch_classes, int bass, int fifths = 0, bool minor = false);

// The same for MIDI pitches (any order, doubled or not), the lowest as the bass.
std::string chord_name_of_pitches(const std::vector<int>& pitches, int fifths = 0,
                                  bool minor = false);

}  // namespace fretloom
