// The open strings a placement works with: the report's six (the tunings -g names, at the
// report's pitch, an octave above a guitar's sounding one), and any number of them with a
// capo for the other fingerings.
#pragma once

#include <array>
#include <cstdint>

namespace fretloom {

// The report's staff has six rows; the ASCII and JSON writers take 4 to 8 strings.
inline constexpr int kMaxStrings = 8;

struct Tuning {
    // Open pitches as MIDI key numbers, string 0 the highest (the order of every staff).
    // Without a capo: the capo raises every string by `capo` semitones, and frets are
    // counted from it, as tab is written.
    std::array<int16_t, kMaxStrings> open{};
    int8_t strings = 6;
    int8_t capo = 0;

    // The pitch a string sounds at fret 0 as tab is written (the capo's fret).
    int16_t sounding_open(int string) const { return static_cast<int16_t>(open[string] + capo); }
};

// The report's open strings, string 0 the highest.
using NoteVect = std::array<int16_t, 6>;

inline constexpr NoteVect orig_note_vect = {76, 71, 67, 62, 57, 52};

void tune_dropd(NoteVect& v);
void tune_openg(NoteVect& v);
void tune_dmodal(NoteVect& v);
void tune_transpose(NoteVect& v, int16_t transpose);
// The open strings for a run: standard tuning, then the tuning, then the transposition.
NoteVect tuned_note_vect(int16_t tuning, int16_t transpose);

}  // namespace fretloom
