// Pitch-wheel bends of notes: per channel, the wheel's moves and its range (registered
// parameter 0 where the file sets it, else 2 semitones), asked of a note's span.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/arrange/music_db.h"

namespace fretloom {

struct Bend {
    float semitones = 0;    // the furthest the wheel went, rounded to a hundredth; 0: none
    bool released = false;  // it came back (within a quarter of that) before the end
};

class BendFinder {
public:
    BendFinder(const std::vector<WheelEvent>& wheel, const std::vector<BendRangeEvent>& ranges);

    // The bend of a note on `channel` sounding from `tick` until `end_tick`: the wheel in
    // force at its onset and every move before its end. A move of less than a quarter of a
    // semitone is no bend.
    Bend of(int channel, uint32_t tick, uint32_t end_tick) const;

private:
    struct Move {
        uint32_t tick;
        int16_t value;
    };
    struct Channel {
        std::vector<Move> moves;
        std::vector<uint32_t> furthest;  // a tree over the moves: the index of the largest
                                         // |value| of each node's range
        std::vector<BendRangeEvent> ranges;
        std::size_t leaves = 0;
    };
    // The index of the move of largest |value| among moves[from, to).
    static std::size_t furthest(const Channel& c, std::size_t from, std::size_t to);
    std::array<Channel, 16> channels_;
};

}  // namespace fretloom
