// Pitch names in the scientific convention (C4 = MIDI 60, E2 = 40), as guitarists write
// tunings. The report keeps its own names (key 60 is "C5" there); the common ASCII tab,
// JSON and the --tuning option use these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fretloom {

// "E2", "F#3", "Bb1", "c-1" (letter in either case, one sharp or flat, an octave number)
// or a MIDI number "0".."127". Nothing else, nothing outside 0..127.
std::optional<int16_t> parse_pitch(std::string_view text);

// Open strings low to high, one pitch (as parse_pitch reads it) per comma-separated item:
// "E2,A2,D3,G3,B3,E4" or "40,45,50,55,59,64". Nothing when an item is no pitch; `bad_item`,
// when given, then receives that item. The count is the caller's to check.
std::optional<std::vector<int16_t>> parse_pitches(std::string_view text,
                                                  std::string_view* bad_item = nullptr);

// What a tuning is written as, for the messages that refuse one.
inline constexpr const char* kPitchListAdvice =
    "give names such as E2, F#3 or Bb1, or MIDI numbers from 0 to 127, low to high, separated "
    "by commas.";

// The letter of a pitch's class, with "#" for the black keys: "E", "F#".
std::string pitch_class_name(int pitch);
// The class and the octave: "E2", "C#4", "C-1".
std::string pitch_name(int pitch);

}  // namespace fretloom
