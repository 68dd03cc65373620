// The chord shapes guitarists hold: open chords, the movable E- and A-shape barres, the
// D-shape triad, and power chords (root, fifth, octave on neighbouring strings). A fingering that
// sits inside one of them is a grip a player knows, which the playable fingering prefers to an odd
// voicing of the same notes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/tuning.h"

namespace fretloom {

class HandShapes {
public:
    // Keeps the shapes whose strings the tuning tunes at the intervals they are written
    // for (standard tuning's, on the six highest strings), so a drop D tuning keeps the
    // shapes that leave its low string alone.
    explicit HandShapes(const Tuning& tuning);

    // Whether the frets (per string, string 0 the highest, -1 not played) are a power chord
    // or all part of one known shape, at least three of its strings played and none of its
    // muted ones.
    bool fits(const std::array<int8_t, kMaxStrings>& frets, int strings) const;
    // Whether the frets are a power chord: root and fifth, perhaps the octave, on
    // neighbouring strings, nothing else played.
    bool power_chord(const std::array<int8_t, kMaxStrings>& frets, int strings) const;

private:
    struct Shape {
        // Fret offsets from the shape's base fret, string 0 the highest; -1 muted.
        std::array<int8_t, 6> offset;
        bool movable;  // false: an open chord, only at the nut
    };
    std::vector<Shape> shapes_;
    std::array<int16_t, kMaxStrings> open_{};
};

}  // namespace fretloom
