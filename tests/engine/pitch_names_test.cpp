// Pitch names in the scientific convention, as --tuning reads them and the new formats
// write them.
#include "engine/pitch_names.h"

#include <gtest/gtest.h>

namespace fretloom::test {
namespace {

TEST(PitchNames, ParseNamesAndNumbers) {
    // The octave number belongs to the letter, before the accidental: C4 is 60, so Cb4 is 59, and
    // B#3 comes up to 60.
    const std::pair<const char*, int> good[] = {
        {"E2", 40},  {"e2", 40}, {"C4", 60},  {"A4", 69}, {"F#3", 54},  {"Bb1", 34}, {"Cb4", 59},
        {"B#3", 60}, {"C-1", 0}, {"G9", 127}, {"0", 0},   {"127", 127}, {"40", 40},
    };
    for (const auto& [text, pitch] : good) EXPECT_EQ(parse_pitch(text), pitch) << text;
    // G#9 would be 128 and Cb-1 would be -1: well formed, but outside 0 to 127.
    for (const char* bad : {"", "H2", "E", "E#", "Ex2", "E2x", "G#9", "Cb-1", "128", "-1", "4.0",
                            "E 2", "E##2", "1000", "E1000"})
        EXPECT_FALSE(parse_pitch(bad).has_value()) << bad;
}

TEST(PitchNames, NamesReadBack) {
    EXPECT_EQ(pitch_name(40), "E2");
    EXPECT_EQ(pitch_name(61), "C#4");
    EXPECT_EQ(pitch_name(0), "C-1");
    EXPECT_EQ(pitch_class_name(70), "A#");
    // Covers every pitch, the negative octave included.
    for (int pitch = 0; pitch < 128; ++pitch) EXPECT_EQ(parse_pitch(pitch_name(pitch)), pitch);
}

}  // namespace
}  // namespace fretloom::test
