// Where a lead line's hand sits. For each note of a phrase of single notes: the position
// (the index finger's fret) of the box it is played in, or the string it slides along
// between two boxes. A soloist stays in a box while the line is within reach, moves up
// the neck for a lick that lies higher and comes back down when the line allows; the hand
// travels between the boxes by sliding along one string, not by crossing strings.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "fingering_candidates.h"

namespace fretloom {

struct PhrasePlan {
    std::vector<int8_t> box;    // per note: its box's position, -1 free
    std::vector<int8_t> slide;  // per note: the string it slides along, -1 none
};

// The plan of a phrase of `pitches` (each within the neck's range). `common`: the
// positions from which every note of it can be reached (0 none). The boxes start at the
// 5th fret, or lower where one box holds the whole phrase; the phrase keeps that one box
// unless it leaves it for a lick of its own.
PhrasePlan plan_phrase(const CandidateFinder& finder, const Tuning& tuning,
                       const std::vector<int16_t>& pitches, uint32_t common);

// The boxes alone. `frets[i][p]`: the lowest fret note i takes in the box at position p
// (the hand at p reaching p .. p + 4), -1 where that box cannot play it. The cheapest way
// through them all: a note costs the fret it takes, a move of the box a fixed amount and
// its distance. A note no box can play gets -1 (free) and does not break the line. Equal
// costs keep the box where it is, else take the lower one.
inline constexpr int kBoxPositions = 32;
using BoxFrets = std::array<int8_t, kBoxPositions>;
std::vector<int8_t> phrase_boxes(const std::vector<BoxFrets>& frets);

}  // namespace fretloom
