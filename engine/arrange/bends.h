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
    // The same for notes asked in time order: `walk` keeps, per channel, where the last
    // note's searches ended, so that the next starts there.
    struct Walk {
        std::array<std::size_t, 16> onset{};
        std::array<std::size_t, 16> end{};
        // The bend of the last note during which the wheel did not move, under move
        // held[ch] - 1 (0: none yet): most notes are so, under the same move as the last.
        std::array<std::size_t, 16> held{};
        std::array<Bend, 16> held_bend{};
    };
    Bend of(int channel, uint32_t tick, uint32_t end_tick, Walk& walk) const;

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
    // The first move after tick `t`, looked for from `hint` (a previous answer) onwards.
    static std::size_t after(const Channel& c, uint32_t t, std::size_t hint);
    // The bend of a note whose moves are moves[first, last) after the one in force at its
    // onset (first: the first move after the onset; last: the first after its end).
    static Bend between(const Channel& c, std::size_t first, std::size_t last);
    // The index of the move of largest |value| among moves[from, to).
    static std::size_t furthest(const Channel& c, std::size_t from, std::size_t to);
    std::array<Channel, 16> channels_;
};

}  // namespace fretloom
