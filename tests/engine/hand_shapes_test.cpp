#include "engine/place/playable/hand_shapes.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/place/playable/playable_fingering.h"

namespace fretloom {
namespace {

struct GripCase {
    const char* low_to_high;  // as guitarists write a grip: low string first, 'x' silent
    bool known;
};

std::array<int8_t, kMaxStrings> frets_of(const std::string& low_to_high) {
    std::array<int8_t, kMaxStrings> frets;
    frets.fill(-1);
    for (int s = 0; s < 6; ++s) {
        const char c = low_to_high[5 - s];
        if (c != 'x') frets[s] = static_cast<int8_t>(c == 'a' ? 10 : c - '0');
    }
    return frets;
}

class KnownGrip : public ::testing::TestWithParam<GripCase> {};

// Shells and drop-2 grips are known wherever they sit; a grip's strings played with one of
// them left silent inside is another voicing, not the grip.
TEST_P(KnownGrip, FitsAsPlayersKnowIt) {
    const HandShapes shapes(playable_tuning(0, {}, 0, 0));
    EXPECT_EQ(shapes.fits(frets_of(GetParam().low_to_high), 6), GetParam().known)
        << GetParam().low_to_high;
}

INSTANTIATE_TEST_SUITE_P(
    Grips, KnownGrip,
    ::testing::Values(GripCase{"x324xx", true},    // Cmaj7 shell, root on the A string
                      GripCase{"3x34xx", true},    // G7 shell, root on the low E
                      GripCase{"axaaxx", true},    // Dm7 shell at the 10th fret
                      GripCase{"xx3555", true},    // Fmaj7 drop-2
                      GripCase{"xx5766", true},    // Gm7 drop-2
                      GripCase{"x32010", true},    // open C, whole
                      GripCase{"x320xx", true},    // open C, its low strings
                      GripCase{"x32x0x", false},   // open Cmaj7 with its G string silent
                      GripCase{"x3x010", false}),  // open C without its D string
    [](const auto& param) { return std::to_string(param.index); });

}  // namespace
}  // namespace fretloom
