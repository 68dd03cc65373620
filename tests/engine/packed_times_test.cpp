// The packed written times read back as they went in: onsets stepping back (a clock that
// wrapped around), lengths of one unit and too long to double, bends of every kind (a
// negative one, -0, one released without a move), read in order, backwards and by jumps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/write/packed_times.h"

namespace fretloom::test {
namespace {

TEST(PackedTimes, EveryNoteReadsBackInAnyOrder) {
    const Units huge = std::numeric_limits<Units>::max();
    std::vector<NoteTime> notes = {{0, 1, 0, false},
                                   {48, 48, 0, false},
                                   {48, 96, 1.5f, true},
                                   {40, 8, -2.25f, false},
                                   {huge - 5, huge, 0, false},
                                   {3, huge / 2 + 1, -0.0f, false},
                                   {3, 1, 0, true},
                                   {1u << 31, 12345678901ull, 0.25f, false}};
    for (Units t = 100; t < 100 + 300 * 12; t += 12) notes.push_back({t, 12 + t % 5, 0, false});
    PackedTimes packed;
    for (const NoteTime& note : notes) packed.add(note);
    ASSERT_EQ(packed.size(), notes.size());

    auto same = [](const NoteTime& a, const NoteTime& b) {
        return a.start == b.start && a.length == b.length && a.bend_released == b.bend_released &&
               std::signbit(a.bend) == std::signbit(b.bend) && a.bend == b.bend;
    };
    PackedTimes::Reader reader(packed);
    for (std::size_t i = 0; i < notes.size(); ++i)
        EXPECT_TRUE(same(reader.at(i), notes[i])) << "in order, note " << i;
    for (std::size_t i = notes.size(); i-- > 0;)
        EXPECT_TRUE(same(reader.at(i), notes[i])) << "backwards, note " << i;
    for (std::size_t i : {std::size_t{5}, std::size_t{200}, std::size_t{64}, std::size_t{63},
                          std::size_t{307}, std::size_t{0}, std::size_t{129}, std::size_t{129}})
        EXPECT_TRUE(same(reader.at(i), notes[i])) << "a jump to note " << i;
}

}  // namespace
}  // namespace fretloom::test
