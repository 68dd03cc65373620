// The open strings a placement works with: their pitches, how many there are, and the capo.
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

}  // namespace fretloom
