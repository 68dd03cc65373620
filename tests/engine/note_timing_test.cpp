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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        EXPECT_EQ(map.usec_per_quarter_at(c.tick), c.usec);
        EXPECT_DOUBLE_EQ(map.seconds_at(c.tick, 96), c.seconds);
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
    EXPECT_EQ(on.tracks().at(0).durations, std::vector<uint32_t>{96});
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
    EXPECT_EQ(r.tracks().at(0).durations, (std::vector<uint32_t>{40, 40, 20, 25, 4, 40}));
    EXPECT_EQ(r.tracks().at(1).durations, std::vector<uint32_t>{30});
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

}  // namespace
}  // namespace fretloom::test
