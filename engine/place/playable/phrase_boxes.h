// Where a lead line's hand sits. For each note of a phrase of single notes: the position
// (the index finger's fret) of the box it is played in, or the string it slides along
// between two boxes. A soloist stays in a box while the line is within reach, moves up
// the neck for a lick that lies higher and comes back down when the line allows; the hand
// travels between the boxes by sliding along one string, not by crossing strings.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/place/playable/fingering_candidates.h"

namespace fretloom {

struct PhrasePlan {
    std::vector<int8_t> box;    // per note: its box's position, -1 free
    std::vector<int8_t> slide;  // per note: the string it slides along, -1 none
};

inline constexpr int kBoxPositions = 32;
// Per position: a note's lowest fret in the box there, -1 where the box cannot play it.
using BoxFrets = std::array<int8_t, kBoxPositions>;

class PhrasePlanner {
public:
    PhrasePlanner(const CandidateFinder& finder, const Tuning& tuning);

    // The plan of a phrase of `pitches` (each within the neck's range), valid until the
    // next call. `common`: the positions from which every note of it can be reached (0
    // none). The boxes start at the 5th fret, or lower where one box holds the whole
    // phrase; the phrase keeps that one box unless it leaves it for a lick of its own.
    const PhrasePlan& plan(const std::vector<int16_t>& pitches, uint32_t common);

    // The boxes alone, at positions `lowest` to `highest` (below kBoxPositions), into
    // plan().box. `frets[i][p]`: the lowest fret note i takes in the box at position p
    // (the hand at p reaching p .. p + 4), -1 none; `reach[i]` bit p: frets[i][p] >= 0 (both
    // read from `lowest` to `highest` only). The cheapest way through them all: a note costs
    // the fret it takes, a move of the box a fixed amount and its distance. A note no box can play
    // gets -1 (free) and does not break the line. Equal costs keep the box where it is, else take
    // the lower one.
    const std::vector<int8_t>& boxes(const std::vector<BoxFrets>& frets,
                                     const std::vector<uint32_t>& reach, int lowest, int highest);

    // Whether boxes() works on every box at once where the neck's boxes fit its lanes (the
    // default), or on one box at a time everywhere; both give the same boxes
    // (phrase_boxes_test).
    void set_quick_boxes(bool quick) { quick_boxes_ = quick; }

private:
    static constexpr int kPitches = 128;
    struct Reach {
        BoxFrets frets;  // the lowest fret in each box from the nut up, -1 none
        uint32_t boxes;  // bit p: frets[p] >= 0
    };
    Reach reach_from_nut(int16_t pitch) const;
    // The ways through the notes into from_, for boxes(): the last box.
    int full_ways(const std::vector<BoxFrets>& frets, const std::vector<uint32_t>& reach,
                  int lowest, int highest, uint32_t in_range);
    int quick_ways(const std::vector<BoxFrets>& frets, const std::vector<uint32_t>& reach,
                   int lowest, int highest, uint32_t in_range);
    const Reach& reach_of(int16_t pitch);

    void plan_slide(const std::vector<int16_t>& pitches, std::size_t last);
    int fret_on(int16_t pitch, int string) const;

    const CandidateFinder& finder_;
    const Tuning& tuning_;
    PhrasePlan plan_;
    // Kept from phrase to phrase, so that planning one allocates nothing.
    std::vector<BoxFrets> frets_;
    std::vector<uint32_t> reach_;              // per note: the boxes that hold it
    std::array<Reach, kPitches> reach_table_;  // reach_from_nut of every MIDI pitch
    Reach other_reach_;
    bool quick_boxes_ = true;
    std::vector<BoxFrets> from_;
    std::vector<std::pair<std::size_t, std::size_t>> stretches_;
};

}  // namespace fretloom
