// Pitch names in the scientific convention (C4 = MIDI 60, E2 = 40), as guitarists write
// tunings. The report keeps its own names (key 60 is "C5" there); the common ASCII tab,
// JSON and the --tuning option use these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fretloom {

// "E2", "F#3", "Bb1", "c-1" (letter in either case, one sharp or flat, an octave number)
// or a MIDI number "0".."127". Nothing else, nothing outside 0..127.
std::optional<int16_t> parse_pitch(std::string_view text);

// The letter of a pitch's class, with "#" for the black keys: "E", "F#".
std::string pitch_class_name(int pitch);
// The class and the octave: "E2", "C#4", "C-1".
std::string pitch_name(int pitch);

}  // namespace fretloom
