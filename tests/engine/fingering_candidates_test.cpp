#include "engine/place/playable/fingering_candidates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/place/playable/playable_fingering.h"

namespace fretloom::test {
namespace {

struct Question {
    std::vector<int16_t> pitches;
    bool octaves, closed_power, closed_voicing;
};

void expect_same(const Candidate* a, int found_a, const Candidate* b, int found_b,
                 const Question& q) {
    ASSERT_EQ(found_a, found_b) << q.pitches.size() << " notes from " << q.pitches[0];
    for (int c = 0; c < found_a; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(a[c].fret_lanes, b[c].fret_lanes);
        EXPECT_EQ(a[c].played_lanes, b[c].played_lanes);
        EXPECT_EQ(a[c].fretted_lanes, b[c].fretted_lanes);
        EXPECT_EQ(a[c].held_after, b[c].held_after);
        EXPECT_EQ(a[c].packed, b[c].packed);
        EXPECT_EQ(a[c].cost, b[c].cost);
        EXPECT_EQ(a[c].riff_cost, b[c].riff_cost);
        EXPECT_EQ(a[c].fretted_from, b[c].fretted_from);
        EXPECT_EQ(a[c].lo, b[c].lo);
        EXPECT_EQ(a[c].lowest_hand, b[c].lowest_hand);
        EXPECT_EQ(a[c].lowest_string, b[c].lowest_string);
        EXPECT_EQ(a[c].fretted, b[c].fretted);
        EXPECT_EQ(a[c].open_notes, b[c].open_notes);
        EXPECT_EQ(a[c].open, b[c].open);
        EXPECT_EQ(a[c].power_grip, b[c].power_grip);
        EXPECT_EQ(a[c].first_string, b[c].first_string);
    }
}

// A finder answers from memory what it would work out again: many more chords than it
// remembers (their slots taken over by others and their room used again), asked in one
// order and then in another, each answer equal to that of a finder asked that chord
// alone.
TEST(CandidateFinder, RememberedAnswersAreTheAnswersWorkedOutAgain) {
    const Tuning standard = playable_tuning(0, {}, 0, 0);
    std::mt19937 random(11);
    std::vector<Question> questions;
    for (int i = 0; i < 9000; ++i) {
        Question q;
        const int notes = i % 3 == 0 ? 1 : 1 + static_cast<int>(random() % 6);
        for (int k = 0; k < notes; ++k)
            q.pitches.push_back(static_cast<int16_t>(40 + random() % 45));
        q.octaves = random() % 4 == 0;
        q.closed_power = notes > 1 && random() % 5 == 0;
        q.closed_voicing = notes >= 3 && random() % 5 == 0;
        questions.push_back(q);
    }
    CandidateFinder busy(standard);
    const auto ask = [](CandidateFinder& finder, const Question& q, int& found) {
        return finder.find(q.pitches.data(), static_cast<int>(q.pitches.size()), q.octaves, found,
                           q.closed_power, q.closed_voicing);
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < questions.size(); i += pass == 0 ? 1 : 7) {
            const Question& q = questions[pass == 0 ? i : questions.size() - 1 - i];
            int found_busy = 0, found_fresh = 0;
            const Candidate* remembered = ask(busy, q, found_busy);
            if (i % 13 != 0) continue;  // a fresh finder for some: each costs its tables
            CandidateFinder fresh(standard);
            const Candidate* worked_out = ask(fresh, q, found_fresh);
            expect_same(remembered, found_busy, worked_out, found_fresh, q);
        }
        std::shuffle(questions.begin(), questions.end(), random);
    }
}

// A single note asked the short way gets find()'s answer, from the same slot: asked one
// way then the other, on necks of several ranges, every pitch (outside the neck too, and
// past MIDI's range) answers as a fresh finder's find() does.
TEST(CandidateFinder, SingleNoteLookupIsFindsAnswer) {
    const Tuning tunings[] = {playable_tuning(0, {}, 0, 0), playable_tuning(0, {}, 5, 0),
                              playable_tuning(0, {}, 0, -12),
                              playable_tuning(0, {100, 105, 110, 115, 119, 124}, 0, 0)};
    for (const Tuning& tuning : tunings) {
        CandidateFinder busy(tuning);
        for (int round = 0; round < 2; ++round)
            for (int p = -2; p < 132; ++p) {
                const int16_t pitch = static_cast<int16_t>(p);
                const Question q{{pitch}, false, false, false};
                int found_short = 0, found_find = 0, found_fresh = 0;
                CandidateFinder fresh(tuning);
                const Candidate* fresh_answer = fresh.find(&pitch, 1, false, found_fresh);
                if (round == 0) {
                    const Candidate* short_way = busy.find_single(&pitch, found_short);
                    expect_same(short_way, found_short, fresh_answer, found_fresh, q);
                    const Candidate* long_way = busy.find(&pitch, 1, false, found_find);
                    expect_same(long_way, found_find, fresh_answer, found_fresh, q);
                } else {
                    const Candidate* long_way = busy.find(&pitch, 1, false, found_find);
                    expect_same(long_way, found_find, fresh_answer, found_fresh, q);
                    const Candidate* short_way = busy.find_single(&pitch, found_short);
                    expect_same(short_way, found_short, fresh_answer, found_fresh, q);
                }
            }
    }
}

}  // namespace
}  // namespace fretloom::test
