// The music database as the reading phase fills it: tracks in file order, notes with the
// ticks since the previous stored note, the note range and the marks of later events.
#include <gtest/gtest.h>

#include "reading.h"

namespace fretloom::test {
namespace {

std::vector<uint32_t> dts(const AtomList& atoms) {
    std::vector<uint32_t> out;
    for (const atom_node& a : atoms) out.push_back(a.dt);
    return out;
}

TEST(MusicDb, TicksAccumulateOverEveryEventAndAcrossTracks) {
    Bytes file = MidiBuilder()
                     .header(1, 2, 96)
                     .track(cat({note_on(10, 60),
                                 {0x32, 0x80, 0x3C, 0x40},  // note off after 50
                                 {0x07, 0x90, 0x3E, 0x00},  // velocity 0 after 7
                                 end_of_track(40)}))
                     .track(cat({{0x05, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},  // tempo after 5
                                 note_on(20, 62),
                                 note_on(3, 64)}))
                     .bytes();
    Reader r(file);
    r.read_all();
    EXPECT_EQ(dts(r.atoms(0)), std::vector<uint32_t>{10});
    // The first note of a track counts the ticks after the previous track's last note.
    EXPECT_EQ(dts(r.atoms(1)), (std::vector<uint32_t>{50 + 7 + 40 + 5 + 20, 3}));
    EXPECT_EQ(r.events.track_time, 28u);  // the second track's own ticks only
}

TEST(MusicDb, ChordStruckTogether) {
    Reader r(one_track(cat(
        {note_on(480, 60, 64, 2), note_on(0, 64, 90, 2), note_on(0, 67, 1, 9), end_of_track()})));
    r.read_all();
    ASSERT_EQ(r.atoms().size(), 3u);
    EXPECT_EQ(dts(r.atoms()), (std::vector<uint32_t>{480, 0, 0}));
    std::vector<int> notes, channels;
    for (const atom_node& a : r.atoms()) {
        notes.push_back(a.note);
        channels.push_back(a.channel);
        EXPECT_EQ(a.special, ' ');
    }
    EXPECT_EQ(notes, (std::vector<int>{60, 64, 67}));
    EXPECT_EQ(channels, (std::vector<int>{2, 2, 9}));  // the percussion channel is kept too
}

TEST(MusicDb, LowestAndHighestNote) {
    Reader r(one_track(cat({note_on(0, 40), note_on(0, 76), note_on(0, 52), note_on(0, 30, 0)})));
    r.read_all();
    EXPECT_EQ(r.db.lowest_note, 40);  // a velocity-0 note is not stored and not counted
    EXPECT_EQ(r.db.highest_note, 76);

    Reader none(one_track(cat({meta(0, 0x03, "silence"), end_of_track()})));
    none.read_all();
    EXPECT_EQ(none.db.lowest_note, 255);
    EXPECT_EQ(none.db.highest_note, 0);

    // Key numbers are taken as read, data bytes from 0x80 up included.
    Reader high(one_track({0x00, 0x90, 0xC8, 0x40}));
    high.read_all();
    EXPECT_EQ(high.db.highest_note, 200);
    EXPECT_EQ(high.atoms().at(0).note, 200);
}

TEST(MusicDb, EmptyTracks) {
    Bytes file = MidiBuilder()
                     .header(1, 3, 96)
                     .track(cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
                                 meta(0, 0x03, "Conductor"),
                                 end_of_track()}))
                     .track(cat({note_on(0, 60, 0), {0x00, 0xB0, 0x07, 0x64}, end_of_track()}))
                     .track(cat({note_on(0, 60), end_of_track()}))
                     .bytes();
    Reader r(file);
    r.read_all();
    ASSERT_EQ(r.tracks().size(), 3u);
    EXPECT_TRUE(r.atoms(0).empty());
    EXPECT_EQ(r.tracks()[0].track_name, "Conductor");
    EXPECT_EQ(r.db.empty_tracks(), 2);
}

// Events before the first note of a track mark the last note of the previous track.
TEST(MusicDb, MarksBeforeATracksFirstNoteGoToThePreviousTrack) {
    Bytes file =
        MidiBuilder()
            .header(1, 2, 96)
            .track(cat({{0x00, 0xB0, 0x07, 0x64}, note_on(0, 60), note_on(1, 62), end_of_track()}))
            .track(
                cat({{0x00, 0xB0, 0x07, 0x64, 0x00, 0xC0, 0x05}, note_on(0, 64), end_of_track()}))
            .bytes();
    Reader r(file);
    r.read_all();
    EXPECT_EQ(r.atoms(0).at(0).special, ' ');
    EXPECT_EQ(r.atoms(0).at(1).special, 'P');
    EXPECT_EQ(r.atoms(1).at(0).special, ' ');
}

TEST(MusicDb, DirectUse) {
    Reader r(Bytes{});
    MusicDb& db = r.db;
    db.add_special('C');  // no note yet: nothing to mark
    db.add_note(5, 60, 0);
    EXPECT_EQ(r.frontend.errors, std::vector<std::string>{"Uninitalized track !!!!"});
    EXPECT_EQ(db.lowest_note, 60);  // the range counts the note all the same
    EXPECT_TRUE(db.tracks().empty());

    db.add_track();
    db.add_note(7, 300, 17);  // both cut to 8 bits
    ASSERT_EQ(db.tracks().at(0).atoms.size(), 1u);
    EXPECT_EQ(db.tracks()[0].atoms[0].note, 44);
    EXPECT_EQ(db.tracks()[0].atoms[0].channel, 17);
    EXPECT_EQ(db.highest_note, 300);

    db.free_music_db();
    EXPECT_TRUE(db.tracks().empty());
    EXPECT_EQ(db.empty_tracks(), 0);
    db.add_special('C');  // the released note is not marked
    db.free_music_db();   // freeing an empty database is harmless
    EXPECT_TRUE(db.tracks().empty());
}

}  // namespace
}  // namespace fretloom::test
