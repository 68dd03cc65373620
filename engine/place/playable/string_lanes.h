// A guitar's strings as the eight byte lanes of one 64-bit word (lane s: string s), so the
// playable search compares what every string holds in a few instructions instead of a
// loop over the strings. Frets live in the lanes as signed bytes, -1 (0xFF) for none.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "engine/tuning.h"

namespace fretloom::lanes {

static_assert(kMaxStrings == 8, "one byte lane per string");

inline constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
inline constexpr uint64_t kHigh = 0x8080808080808080ull;  // the top bit of every lane
inline constexpr uint64_t kOnes = 0x0101010101010101ull;

// The frets of every string in one word.
inline uint64_t word(const std::array<int8_t, kMaxStrings>& frets) {
    uint64_t w;
    std::memcpy(&w, frets.data(), sizeof w);
    return w;
}

// The top bit of each lane that differs between `a` and `b` (exact: no carries between
// lanes).
inline uint64_t differ(uint64_t a, uint64_t b) {
    const uint64_t x = a ^ b;
    return (((x & kLow7) + kLow7) | x) & kHigh;
}

// The top bit of the lanes of the strings set in `strings` (bit s: string s).
inline uint64_t of_strings(uint32_t strings) {
    uint64_t out = 0;
    for (int s = 0; s < kMaxStrings; ++s)
        if (strings >> s & 1) out |= uint64_t{0x80} << (8 * s);
    return out;
}

// How many lanes have their top bit set in `mask` (a kHigh subset): the lanes' bits moved
// to the bottom and summed into the top byte by one multiplication.
inline int count(uint64_t mask) { return static_cast<int>(((mask >> 7) * kOnes) >> 56); }

}  // namespace fretloom::lanes
