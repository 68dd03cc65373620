/*
 * Finds how far the pitch wheel bends a note. The constructor splits the events by channel and
 * builds a tree of the largest moves over each. of() turns a note's ticks into a span of moves
 * with after(), and between() takes the span's furthest move from the tree and scales it by the
 * range in force there. A Walk holds positions and a bend from one finder, so it must not be
 * passed to another.
 */
#include "engine/arrange/bends.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace fretloom {

namespace {
constexpr uint16_t kDefaultRangeCents = 200;
}

// Events must come in ascending ticks within a channel: they are kept in the order given and
// searched by bisection.
BendFinder::BendFinder(const std::vector<WheelEvent>& wheel,
                       const std::vector<BendRangeEvent>& ranges) {
    for (const WheelEvent& w : wheel)
        channels_[w.channel & 0x0F].moves.push_back({w.tick, w.value});
    for (const BendRangeEvent& r : ranges) channels_[r.channel & 0x0F].ranges.push_back(r);
    // A tree of the furthest move over ranges of moves, so that a long note over a long
    // stream of moves costs a few steps, not one per move.
    for (Channel& c : channels_) {
        const std::size_t n = c.moves.size();
        if (n == 0) continue;
        c.leaves = 1;
        while (c.leaves < n) c.leaves *= 2;
        c.furthest.assign(2 * c.leaves, 0);
        // Leaves past the last move repeat its index, so every node used holds a valid one: 3
        // moves give 0, 1, 2, 2.
        for (std::size_t i = 0; i < c.leaves; ++i)
            c.furthest[c.leaves + i] = static_cast<uint32_t>(std::min(i, n - 1));
        for (std::size_t i = c.leaves - 1; i > 0; --i) {
            const uint32_t a = c.furthest[2 * i];
            const uint32_t b = c.furthest[2 * i + 1];
            c.furthest[i] = std::abs(c.moves[b].value) > std::abs(c.moves[a].value) ? b : a;
        }
    }
}

std::size_t BendFinder::furthest(const Channel& c, std::size_t from, std::size_t to) {
    std::size_t best = from;
    auto better = [&](std::size_t i) {
        if (std::abs(c.moves[i].value) > std::abs(c.moves[best].value)) best = i;
    };
    // An odd lo is a right child whose parent also covers moves before the span, so it is taken
    // alone; hi likewise at the other end. With 4 leaves, moves 1 to 3 start as lo 5, hi 8 and
    // take nodes 5 and 3.
    for (std::size_t lo = from + c.leaves, hi = to + c.leaves; lo < hi; lo /= 2, hi /= 2) {
        if (lo & 1) better(c.furthest[lo++]);
        if (hi & 1) better(c.furthest[--hi]);
    }
    return best;
}

std::size_t BendFinder::after(const Channel& c, uint32_t t, std::size_t hint) {
    const std::size_t n = c.moves.size();
    auto fits = [&](std::size_t i) {
        return i <= n && (i == 0 || c.moves[i - 1].tick <= t) && (i == n || t < c.moves[i].tick);
    };
    if (fits(hint)) return hint;
    if (fits(hint + 1)) return hint + 1;
    return static_cast<std::size_t>(
        std::upper_bound(c.moves.begin(), c.moves.end(), t,
                         [](uint32_t x, const Move& m) { return x < m.tick; }) -
        c.moves.begin());
}

Bend BendFinder::of(int channel, uint32_t tick, uint32_t end_tick) const {
    Walk walk;
    return of(channel, tick, end_tick, walk);
}

Bend BendFinder::of(int channel, uint32_t tick, uint32_t end_tick, Walk& walk) const {
    const auto ch = static_cast<std::size_t>(channel & 0x0F);
    const Channel& c = channels_[ch];
    if (c.moves.empty()) return {};
    // The wheel in force at the onset is the last move at or before it; the note's own moves
    // come after it and before its end.
    const std::size_t first = walk.onset[ch] = after(c, tick, walk.onset[ch]);
    std::size_t last = first;
    // The - 1 leaves out a move at end_tick itself; the test keeps it from wrapping at 0.
    if (end_tick > tick) last = walk.end[ch] = after(c, end_tick - 1, walk.end[ch]);
    if (last != first) return between(c, first, last);
    // With no move during the note, the bend depends on first alone, so it can be reused.
    if (walk.held[ch] != first + 1) {
        walk.held[ch] = first + 1;
        walk.held_bend[ch] = between(c, first, last);
    }
    return walk.held_bend[ch];
}

Bend BendFinder::between(const Channel& c, std::size_t first, std::size_t last) {
    const std::size_t from = first > 0 ? first - 1 : first;
    if (from >= last) return {};
    const std::size_t peak = furthest(c, from, last);
    const int value = c.moves[peak].value;
    // The range in force at the peak.
    uint16_t cents = kDefaultRangeCents;
    auto range = std::upper_bound(c.ranges.begin(), c.ranges.end(), c.moves[peak].tick,
                                  [](uint32_t t, const BendRangeEvent& r) { return t < r.tick; });
    if (range != c.ranges.begin()) cents = (range - 1)->cents;
    // A value of 4096 at 200 cents gives 1 semitone; 1023 falls just short of the quarter.
    const double semitones = value / 8192.0 * cents / 100.0;
    if (std::fabs(semitones) < 0.25) return {};
    Bend bend;
    bend.semitones = static_cast<float>(std::round(semitones * 100) / 100);
    const int at_end = c.moves[last - 1].value;
    // After a peak of 8000, an end at 2000 is released, one at 2001 is not.
    bend.released = last - 1 > peak && std::abs(at_end) * 4 <= std::abs(value);
    return bend;
}

}  // namespace fretloom
