// Selection: the declared loop untouched by default, tracks asked for, channels kept or
// split, drums left out, and every kept note at its old time.
#include "engine/arrange/selection.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/conversion.h"

namespace fretloom::test {
namespace {

struct Note {
    uint32_t dt;
    uint8_t key;
    uint8_t channel;
};

track_node make_track(const std::string& name, uint32_t first_tick, std::vector<Note> notes) {
    track_node t;
    t.track_name = name;
    t.first_tick = first_tick;
    for (const Note& n : notes) {
        t.atoms.push_back({n.dt, n.key, n.channel, ' '});
        t.durations.push_back(100u + n.key);  // tells the notes apart
    }
    return t;
}

// Absolute tick and key of every note: first_tick, then the delta times after the first.
std::vector<std::pair<uint32_t, int>> timed_keys(const track_node& t) {
    std::vector<std::pair<uint32_t, int>> out;
    uint32_t tick = t.first_tick;
    for (std::size_t i = 0; i < t.atoms.size(); ++i) {
        if (i > 0) tick += t.atoms[i].dt;
        out.push_back({tick, t.atoms[i].note});
    }
    return out;
}

struct Selected {
    bool ok;
    Selection selection;
    std::vector<std::string> errors;
};

Selected select(const std::vector<track_node>& tracks, uint32_t declared, RunSettings s) {
    MemorySink sink;
    RecordingFrontend frontend(false);
    RunContext ctx(Program::tabcmd, s, frontend, sink);
    Selected out;
    out.ok = select_tracks(ctx, tracks, declared, out.selection);
    out.errors = frontend.errors;
    return out;
}

// A band: guitar on channel 1, a track mixing piano (3), bass (2) and drums (10), a drum
// track, an empty track.
std::vector<track_node> band() {
    return {
        make_track("Guitar", 0, {{0, 64, 0}, {96, 67, 0}}),
        make_track(
            "Mixed", 4,
            {{10, 36, 9}, {5, 60, 2}, {0, 40, 1}, {0, 38, 9}, {7, 64, 2}, {3, 42, 9}, {2, 43, 1}}),
        make_track("Drums", 0, {{0, 36, 9}, {48, 38, 9}}),
        make_track("Empty", 0, {}),
    };
}

TEST(Selection, DefaultIsTheDeclaredLoopWithoutCopies) {
    const auto tracks = band();
    // Declared as stored, fewer, and more than stored (the extra indices name no track).
    for (uint32_t declared : {4u, 2u, 6u}) {
        Selected r = select(tracks, declared, {});
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.selection.blocks.size(), declared);
        for (uint32_t i = 0; i < declared; ++i) {
            const TrackBlock& b = r.selection.blocks[i];
            EXPECT_EQ(b.index, static_cast<int16_t>(i));
            EXPECT_EQ(b.track, i < tracks.size() ? &tracks[i] : nullptr);
            EXPECT_EQ(b.channel, -1);
        }
        EXPECT_TRUE(r.selection.filtered.empty());
    }
    // Past 32767 the 16-bit index wraps and the loop ends, as the report's does.
    Selected wide = select(tracks, 40000, {});
    EXPECT_EQ(wide.selection.blocks.size(), 32768u);
    EXPECT_EQ(wide.selection.blocks.back().index, 32767);
}

TEST(Selection, TracksInTheOrderOfTheFile) {
    const auto tracks = band();
    RunSettings s;
    s.tracks = {4, 1, 2, 1};
    Selected r = select(tracks, 4, s);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.selection.blocks.size(), 3u);
    EXPECT_EQ(r.selection.blocks[0].track, &tracks[0]);
    EXPECT_EQ(r.selection.blocks[1].track, &tracks[1]);
    EXPECT_EQ(r.selection.blocks[2].track, &tracks[3]);
    EXPECT_EQ(r.selection.blocks[2].index, 3);
    EXPECT_TRUE(r.selection.filtered.empty());
}

TEST(Selection, WhatDoesNotExistIsAnError) {
    struct Case {
        std::vector<NumberRange> tracks;
        uint16_t channels;
        std::string error;
        bool no_drums = false;
    };
    const Case cases[] = {
        {{5}, 0, "There is no track 5: the file has 4."},
        {{2, 9}, 0, "There is no track 9: the file has 4."},
        // Ranges: the first number past the file's tracks, however wide they reach.
        {{{3, 32767}, {2, 7}}, 0, "There is no track 5: the file has 4."},
        {{{6, 9}, 2}, 0, "There is no track 6: the file has 4."},
        {{}, 1u << 4, "No note is on channel 5 in the tracks chosen."},
        // Channel 10 exists in the file, not in the guitar's track.
        {{1}, 1u << 9, "No note is on channel 10 in the tracks chosen."},
        // Every note chosen is left out again, or the tracks chosen have none.
        {{}, 1u << 9, "No note is left to tab: the tracks and channels chosen hold none.", true},
        {{3}, 0, "No note is left to tab: the tracks and channels chosen hold none.", true},
        {{4}, 0, "No note is left to tab: the tracks and channels chosen hold none."},
    };
    for (const Case& c : cases) {
        RunSettings s;
        s.tracks = c.tracks;
        s.channels = c.channels;
        s.no_drums = c.no_drums;
        Selected r = select(band(), 4, s);
        EXPECT_FALSE(r.ok) << c.error;
        EXPECT_TRUE(r.selection.blocks.empty());
        EXPECT_EQ(r.errors, std::vector<std::string>{c.error});
    }
}

TEST(Selection, KeptNotesKeepTheirTimes) {
    const track_node mixed = band()[1];
    const track_node piano = keep_channels(mixed, 1u << 2);
    // 4 + 5: the first kept note's own tick; its delta time also carries the dropped 10.
    EXPECT_EQ(piano.first_tick, 9u);
    ASSERT_EQ(piano.atoms.size(), 2u);
    EXPECT_EQ(piano.atoms[0].dt, 15u);
    EXPECT_EQ(piano.atoms[1].dt, 7u);
    EXPECT_EQ(piano.durations, (DurationList{160, 164}));
    EXPECT_EQ(piano.track_name, "Mixed");

    // Whatever is kept, each note stays at its tick, in order, with its duration.
    const auto all = timed_keys(mixed);
    for (uint16_t channels : {0x0001, 0x0002, 0x0004, 0x0200, 0x0206, 0x0000, 0xFFFF}) {
        const track_node kept = keep_channels(mixed, channels);
        std::vector<std::pair<uint32_t, int>> expected;
        DurationList durations;
        for (std::size_t i = 0; i < mixed.atoms.size(); ++i) {
            if (!(channels >> mixed.atoms[i].channel & 1)) continue;
            expected.push_back(all[i]);
            durations.push_back(mixed.durations[i]);
        }
        EXPECT_EQ(timed_keys(kept), expected) << channels;
        EXPECT_EQ(kept.durations, durations) << channels;
    }
    // Without durations kept by the reading, the copy has none either.
    track_node bare = mixed;
    bare.durations.clear();
    EXPECT_TRUE(keep_channels(bare, 0x0004).durations.empty());
}

TEST(Selection, ChannelsDrumsAndSplitting) {
    struct Block {
        int16_t index;
        int16_t channel;
        std::vector<int> keys;
        bool copy;  // a filtered copy, not the stored track
    };
    struct Case {
        const char* name;
        std::function<void(RunSettings&)> set;
        std::vector<Block> blocks;
    };
    const Case cases[] = {
        {"no drums",
         [](RunSettings& s) { s.no_drums = true; },
         // A drum track left empty stays, as an empty track.
         {{0, -1, {64, 67}, false},
          {1, -1, {60, 40, 64, 43}, true},
          {2, -1, {}, true},
          {3, -1, {}, false}}},
        {"channels 2 and 10",
         [](RunSettings& s) { s.channels = 0x0202; },
         {{0, -1, {}, true},
          {1, -1, {36, 40, 38, 42, 43}, true},
          {2, -1, {36, 38}, false},
          {3, -1, {}, false}}},
        {"channels 2 and 10 without drums",
         [](RunSettings& s) {
             s.channels = 0x0202;
             s.no_drums = true;
         },
         {{0, -1, {}, true}, {1, -1, {40, 43}, true}, {2, -1, {}, true}, {3, -1, {}, false}}},
        {"split",
         [](RunSettings& s) { s.split_channels = true; },
         {{0, 0, {64, 67}, false},
          {1, 1, {40, 43}, true},
          {1, 2, {60, 64}, true},
          {1, 9, {36, 38, 42}, true},
          {2, 9, {36, 38}, false},
          {3, -1, {}, false}}},
        {"split without drums, track 2 to 3",
         [](RunSettings& s) {
             s.split_channels = true;
             s.no_drums = true;
             s.tracks = {2, 3};
         },
         {{1, 1, {40, 43}, true}, {1, 2, {60, 64}, true}, {2, -1, {}, true}}},
    };
    const auto tracks = band();
    for (const Case& c : cases) {
        RunSettings s;
        c.set(s);
        Selected r = select(tracks, 4, s);
        ASSERT_TRUE(r.ok) << c.name;
        ASSERT_EQ(r.selection.blocks.size(), c.blocks.size()) << c.name;
        for (std::size_t i = 0; i < c.blocks.size(); ++i) {
            const TrackBlock& got = r.selection.blocks[i];
            const Block& want = c.blocks[i];
            EXPECT_EQ(got.index, want.index) << c.name << " " << i;
            EXPECT_EQ(got.channel, want.channel) << c.name << " " << i;
            std::vector<int> keys;
            for (const atom_node& a : got.track->atoms) keys.push_back(a.note);
            EXPECT_EQ(keys, want.keys) << c.name << " " << i;
            EXPECT_EQ(got.track != &tracks[static_cast<std::size_t>(got.index)], want.copy)
                << c.name << " " << i;
            EXPECT_EQ(got.track->track_name,
                      tracks[static_cast<std::size_t>(got.index)].track_name);
        }
    }
}

// Indices the file declares but does not hold stay in the loop when notes are filtered.
TEST(Selection, MissingTracksStayWithFilters) {
    RunSettings s;
    s.no_drums = true;
    Selected r = select(band(), 5, s);
    ASSERT_EQ(r.selection.blocks.size(), 5u);
    EXPECT_EQ(r.selection.blocks[4].track, nullptr);
    EXPECT_EQ(r.selection.blocks[4].index, 4);
}

}  // namespace
}  // namespace fretloom::test

namespace fretloom::test {
namespace {

// The advice speaks of the notes tabbed: drums left out, or only one track, move the
// lowest and highest notes; without a selection it is the whole file's, as documented.
TEST(Selection, AdviceIsAboutTheNotesKept) {
    const Bytes file =
        MidiBuilder()
            .header(1, 2, 96)
            .track(cat({note_on(0, 64, 64, 0), note_on(96, 69, 64, 0), end_of_track()}))
            .track(cat({note_on(0, 35, 64, 9), note_on(96, 81, 64, 9), end_of_track()}))
            .bytes();
    struct Case {
        std::function<void(RunSettings&)> select;
        const char* lowest;
        const char* highest;
    };
    const Case cases[] = {
        {[](RunSettings&) {}, "Lowest note:  B2.", "Highest note: A6."},
        {[](RunSettings& s) { s.no_drums = true; }, "Lowest note:  E5.", "Highest note: A5."},
        {[](RunSettings& s) { s.tracks = {2}; }, "Lowest note:  B2.", "Highest note: A6."},
        {[](RunSettings& s) { s.tracks = {1}; }, "Lowest note:  E5.", "Highest note: A5."},
        {[](RunSettings& s) { s.split_channels = true; }, "Lowest note:  B2.", "Highest note: A6."},
    };
    for (const Case& c : cases) {
        RunSettings s;
        s.adjust = 1;
        s.doprint = 0;
        c.select(s);
        Conversion conv = convert(file, s);
        EXPECT_NE(conv.text.find(c.lowest), std::string::npos) << conv.text;
        EXPECT_NE(conv.text.find(c.highest), std::string::npos) << conv.text;
    }
}

}  // namespace
}  // namespace fretloom::test
