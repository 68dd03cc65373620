// The timing the reading phase keeps beside the notes: each track's first note tick, the
// tempo map of the whole file and, when asked for, how long each stored note sounds.
#include <gtest/gtest.h>

#include "reading.h"

namespace fretloom::test {
namespace {

Bytes note_off(uint32_t dt, uint8_t key, uint8_t channel = 0) {
    return cat({vlq(dt), {static_cast<uint8_t>(0x80 | channel), key, 0x40}});
}
Bytes tempo(uint32_t dt, uint32_t usec) {
    return cat({vlq(dt),
                {0xFF, 0x51, 0x03, static_cast<uint8_t>(usec >> 16),
                 static_cast<uint8_t>(usec >> 8), static_cast<uint8_t>(usec)}});
}

std::vector<uint32_t> first_ticks(const Reader& r) {
    std::vector<uint32_t> out;
    for (const track_node& t : r.tracks()) out.push_back(t.first_tick);
    return out;
}

TEST(NoteTiming, FirstTickCountsOnlyTheTracksOwnTicks) {
    Bytes file = MidiBuilder()
                     .header(1, 4, 96)
                     .track(cat({note_on(10, 60), note_off(50, 60), end_of_track(40)}))
                     // After a tempo, a velocity-0 note-on and a controller: 5 + 7 + 3 + 20.
                     .track(cat({tempo(5, 400000),
                                 note_on(7, 62, 0),
                                 {0x03, 0xB0, 0x07, 0x64},
                                 note_on(20, 62),
                                 note_on(3, 64),
                                 end_of_track()}))
                     .track(cat({meta(0, 0x03, "no notes"), end_of_track(90)}))
                     // The note is the chunk's last event (read byte by byte).
                     .track(cat({meta(30, 0x03, "late"), note_on(8, 67)}))
                     .bytes();
    Reader r(file);
    r.read_all();
    EXPECT_EQ(first_ticks(r), (std::vector<uint32_t>{10, 35, 0, 38}));
    // The first atom's dt keeps the ticks carried over from the previous track.
    EXPECT_EQ(r.atoms(1).at(0).dt, 50u + 40 + 35);
    EXPECT_EQ(r.atoms(3).at(0).dt, 90u + 38);
}

TEST(NoteTiming, TempoMapHoldsEveryWholeTempoOfEveryTrackInTickOrder) {
    Bytes file =
        MidiBuilder()
            .header(1, 3, 96)
            .track(cat({tempo(0, 600000), tempo(96, 300000), tempo(192, 450000), end_of_track()}))
            .track(cat({note_on(0, 60),
                        tempo(96, 1000000),  // tick 96, after track 1's
                        tempo(0, 200000),    // and at the same tick again
                        // Too short: not a tempo. Too long: the first three bytes.
                        {0x00, 0xFF, 0x51, 0x02, 0x01, 0x02},
                        {0x10, 0xFF, 0x51, 0x04, 0x0F, 0x42, 0x40, 0x99},
                        end_of_track()}))
            // The chunk ends inside the tempo's bytes: not a tempo.
            .track({0x00, 0xFF, 0x51, 0x03, 0x07})
            .bytes();
    Reader r(file);
    r.read_all();
    std::vector<std::pair<uint32_t, uint32_t>> changes;
    for (const TempoChange& c : r.db.tempo_map.changes)
        changes.emplace_back(c.tick, c.usec_per_quarter);
    EXPECT_EQ(changes, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 600000},
                                                                   {96, 300000},
                                                                   {96, 1000000},
                                                                   {96, 200000},
                                                                   {112, 1000000},
                                                                   {288, 450000}}));
}

TEST(NoteTiming, SecondsAndTempoAtATick) {
    TempoMap none;
    EXPECT_EQ(none.usec_per_quarter_at(12345), 500000u);
    EXPECT_DOUBLE_EQ(none.seconds_at(192, 96), 1.0);  // two quarters at 120 a minute
    EXPECT_DOUBLE_EQ(none.seconds_at(192, 0), 0.0);

    TempoMap map{{{0, 1000000}, {96, 250000}, {96, 2000000}, {288, 500000}}};
    struct Case {
        uint32_t tick;
        uint32_t usec;
        double seconds;
    };
    const Case cases[] = {
        {0, 1000000, 0.0},   {48, 1000000, 0.5}, {95, 1000000, 95 / 96.0},
        {96, 2000000, 1.0},  // of two changes at one tick the later one is in force
        {192, 2000000, 3.0}, {288, 500000, 5.0}, {384, 500000, 5.5},
    };
    std::size_t hint = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        EXPECT_EQ(map.usec_per_quarter_at(c.tick), c.usec);
        EXPECT_DOUBLE_EQ(map.seconds_at(c.tick, 96), c.seconds);
        EXPECT_EQ(map.seconds_at(c.tick, 96, hint), map.seconds_at(c.tick, 96));
    }
    // A walk that jumps back, ahead past several changes, and stays put finds the same.
    for (uint32_t tick : {384u, 0u, 288u, 96u, 95u, 95u, 1000u, 97u}) {
        SCOPED_TRACE(tick);
        EXPECT_EQ(map.seconds_at(tick, 96, hint), map.seconds_at(tick, 96));
    }
    EXPECT_DOUBLE_EQ(map.seconds_at(384, 0), 0.0);

    // Time code divisions: 25 frames of 40 ticks, and 29.97 frames of 80 ticks a second.
    EXPECT_DOUBLE_EQ(map.seconds_at(1000, 0xFFFFE728), 1.0);
    EXPECT_DOUBLE_EQ(map.seconds_at(2398, 0xFFFFE350), 2398 / (30000.0 / 1001.0 * 80));
    // Four billion ticks of the longest tempo are summed without overflow.
    TempoMap slow{{{0, 0xFFFFFF}}};
    EXPECT_DOUBLE_EQ(slow.seconds_at(0xFFFFFFFF, 1), 4294967295.0 * 0xFFFFFF / 1e6);
}

TEST(NoteTiming, DurationsOnlyWhenKept) {
    Bytes file = one_track(cat({note_on(0, 60), note_off(96, 60), end_of_track()}));
    Reader off(file);
    off.read_all();
    EXPECT_TRUE(off.tracks().at(0).durations.empty());

    Reader on(file);
    on.db.keep_durations(true);
    on.read_all();
    EXPECT_EQ(on.tracks().at(0).durations, DurationList{96});
}

TEST(NoteTiming, NoteOffsReleaseTheOldestHeldNoteOfTheirChannelAndKey) {
    Bytes file =
        MidiBuilder()
            .header(1, 2, 96)
            .track(cat({
                note_on(0, 60),                     // 0: released by the second 8n 60 on channel 0
                note_on(10, 60),                    // 1: a repeated key, released after note 0
                note_on(0, 60, 64, 1),              // 2: the same key on channel 1
                note_on(0, 64),                     // 3: released by a note-on of velocity 0
                note_off(20, 60, 1),                // tick 30: releases 2
                note_on(5, 64, 0),                  // tick 35: releases 3
                note_off(5, 60),                    // tick 40: releases 0
                note_off(10, 60),                   // tick 50: releases 1
                note_off(0, 60),                    // nothing held: no effect
                {0x00, 0x90, 67, 70, 0x04, 67, 0},  // 4: running status, released at 54
                note_on(6, 72),                     // 5: never released
                end_of_track(40),                   // the track ends at 100
            }))
            // Another track's note-off does not release the first track's notes.
            .track(cat({note_off(0, 72), note_on(0, 48), note_off(30, 48), end_of_track()}))
            .bytes();
    Reader r(file);
    r.db.keep_durations(true);
    r.read_all();
    EXPECT_EQ(r.tracks().at(0).durations, (DurationList{40, 40, 20, 25, 4, 40}));
    EXPECT_EQ(r.tracks().at(1).durations, DurationList{30});
}

TEST(NoteTiming, HeldNotesLastToWhereTheTrackStops) {
    struct Case {
        const char* what;
        Bytes file;
        uint32_t duration;
    };
    const Case cases[] = {
        {"end of track event", one_track(cat({note_on(4, 60), end_of_track(60)})), 60},
        {"chunk used up without one", one_track(cat({note_on(4, 60), {0x20, 0xB0, 0x07, 0x64}})),
         32},
        {"file ends inside the chunk",
         MidiBuilder()
             .header(0, 1, 96)
             .chunk_declaring("MTrk", 100, cat({note_on(4, 60), note_on(9, 62)}))
             .bytes(),
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reader r(c.file);
        r.db.keep_durations(true);
        r.read_all();
        ASSERT_FALSE(r.tracks().at(0).durations.empty());
        EXPECT_EQ(r.tracks().at(0).durations.front(), c.duration);
        EXPECT_EQ(r.tracks().at(0).durations.size(), r.atoms().size());
    }
}

// Long tracks of note events, read in batches or (without room reserved for the notes)
// one at a time: every note-off pairs with the oldest held note of its channel and key,
// wherever each of the two was read and however many notes the key holds, and the notes
// still held last to the track's end. The durations are checked against a plain first in,
// first out pairing of the same events.
TEST(NoteTiming, LongTracksPairEachNoteOffWithTheOldestHeldNoteOfItsKey) {
    struct Case {
        const char* what;
        int events;
        int keys;  // from 60 up
        int channels;
        int on_percent;          // note-ons among the note events
        int controller_percent;  // events after a controller change (a run broken)
    };
    const Case cases[] = {
        {"one key holding ever more notes", 1500, 1, 1, 70, 0},
        {"one key, its queue emptied and filled again", 1500, 1, 1, 50, 0},
        {"a few keys across batches", 3000, 3, 1, 55, 0},
        {"keys and channels, runs broken by controllers", 3000, 12, 3, 50, 10},
        {"note-offs with nothing held", 800, 4, 2, 30, 5},
    };
    for (const Case& c : cases) {
        Bytes events;
        DurationList expected;
        std::vector<std::vector<std::size_t>> held(16 * 128);
        uint32_t tick = 0;
        uint32_t seed = 12345;
        auto next = [&seed](int below) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 16) % static_cast<uint32_t>(below));
        };
        for (int i = 0; i < c.events; ++i) {
            const uint32_t dt = static_cast<uint32_t>(next(4) == 0 ? next(300) : next(3));
            const auto key = static_cast<uint8_t>(60 + next(c.keys));
            const auto channel = static_cast<uint8_t>(next(c.channels));
            if (next(100) < c.controller_percent)
                events = cat({events, {0x00, static_cast<uint8_t>(0xB0 | channel), 0x07, 0x64}});
            tick += dt;
            std::vector<std::size_t>& fifo = held[channel * 128u + key];
            if (next(100) < c.on_percent) {
                events = cat({events, note_on(dt, key, 64, channel)});
                fifo.push_back(expected.size());
                expected.push_back(tick);
                continue;
            }
            // Half the note-offs are note-ons of velocity 0.
            events =
                cat({events, next(2) ? note_off(dt, key, channel) : note_on(dt, key, 0, channel)});
            if (fifo.empty()) continue;
            expected[fifo.front()] = tick - expected[fifo.front()];
            fifo.erase(fifo.begin());
        }
        tick += 50;
        for (const std::vector<std::size_t>& fifo : held)
            for (std::size_t note : fifo) expected[note] = tick - expected[note];
        for (bool reserved : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (reserved ? ", room reserved" : ""));
            Reader r(one_track(cat({events, end_of_track(50)})));
            r.db.keep_durations(true);
            ASSERT_TRUE(r.read_header());
            ASSERT_TRUE(r.start_track());
            if (reserved) r.db.reserve_notes(events.size() / 3);
            r.read_events();
            EXPECT_EQ(r.tracks().at(0).durations, expected);
        }
    }
}

}  // namespace
}  // namespace fretloom::test
