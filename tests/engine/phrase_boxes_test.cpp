#include "engine/place/playable/phrase_boxes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/place/playable/playable_fingering.h"

namespace fretloom::test {
namespace {

// Every box at once gives the boxes one box at a time gives: over random phrases of
// notes each box reaches or not (free notes among them), long and short, with the floor
// and the top of the neck where they fall.
TEST(PhraseBoxes, AllBoxesAtOnceAsOneAtATime) {
    const Tuning standard = playable_tuning(0, {}, 0, 0);
    const CandidateFinder finder(standard);
    PhrasePlanner quick(finder, standard), full(finder, standard);
    full.set_quick_boxes(false);
    std::mt19937 random(7);
    for (int phrase = 0; phrase < 400; ++phrase) {
        const int lowest = static_cast<int>(random() % 6);
        const int highest = phrase % 3 == 0 ? 21 : 9 + static_cast<int>(random() % 13);
        const std::size_t notes = 1 + random() % (phrase % 5 == 0 ? 400 : 24);
        std::vector<BoxFrets> frets(notes);
        std::vector<uint32_t> reach(notes, 0);
        const unsigned sparse = 1 + random() % 4;  // how rarely a box holds a note
        for (std::size_t i = 0; i < notes; ++i) {
            frets[i].fill(-1);
            const bool free = random() % 12 == 0;
            for (int p = lowest; p <= highest && !free; ++p)
                if (random() % sparse == 0) {
                    frets[i][p] = static_cast<int8_t>(p + static_cast<int>(random() % 5));
                    reach[i] |= 1u << p;
                }
        }
        const std::vector<int8_t> a = quick.boxes(frets, reach, lowest, highest);
        const std::vector<int8_t> b = full.boxes(frets, reach, lowest, highest);
        ASSERT_EQ(a, b) << "phrase " << phrase;
    }
}

}  // namespace
}  // namespace fretloom::test
