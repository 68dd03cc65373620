// MIDI files read from disk, which the byte source reads a block of 64 KiB at a time: at
// sizes around the blocks and with events lying across every block's end, a file gives the
// report that the same bytes give from memory, up to its last note.
#include <gtest/gtest.h>

#include "support/conversion.h"
#include "support/process.h"

namespace fretloom::test {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kBlock = std::size_t{1} << 16;

// A file of exactly `size` bytes: a C, a system exclusive block filling the middle, and a
// high E at the very end (so that a file read short loses it).
Bytes file_of_size(std::size_t size) {
    const Bytes head = MidiBuilder().header(0, 1, 96).bytes();
    const Bytes tail = cat({note_on(96, 76), end_of_track()});
    const std::size_t fixed = head.size() + 8 + 4 + 2 + tail.size();  // 8: chunk header
    for (std::size_t pad = size - fixed - 4;; ++pad) {
        Bytes sysex = cat({{0x00, 0xF0}, vlq(static_cast<uint32_t>(pad)), Bytes(pad, 0x11)});
        Bytes file = MidiBuilder().raw(head).track(cat({note_on(0, 60), sysex, tail})).bytes();
        if (file.size() == size) return file;
    }
}

Conversion convert_from_disk(const std::string& path) {
    MemorySink sink;
    RecordingFrontend frontend(true);
    Conversion c;
    try {
        c.result = build_output(Program::tabcmd, RunSettings{}, path, frontend, sink);
    } catch (const RecordingFrontend::Stop&) {
    }
    c.text = sink.text;
    c.errors = frontend.errors;
    return c;
}

// The file at `path`, holding `bytes`, converts without a message as the bytes do in memory.
void expect_read_whole(const std::string& path, const Bytes& bytes) {
    Conversion from_disk = convert_from_disk(path);
    Conversion from_memory = convert(bytes, {}, Program::tabcmd, path);
    EXPECT_EQ(from_disk.result, 1);
    EXPECT_TRUE(from_disk.errors.empty());
    EXPECT_EQ(from_disk.text, from_memory.text);
}

TEST(LargeFile, EverySizeReadsWhole) {
    TempDir dir;
    for (std::size_t size : {kBlock - 1, kBlock, kBlock + 1, 2 * kBlock + 1, kMiB, 3 * kMiB + 5}) {
        SCOPED_TRACE(size);
        const Bytes bytes = file_of_size(size);
        ASSERT_EQ(bytes.size(), size);
        expect_read_whole(dir.write("large.mid", bytes), bytes);
        // The last note is there: the open top string in the second column (the C is fret 3 on the
        // A string).
        EXPECT_NE(convert(bytes).text.find("\r\n|------0---|\r\n"), std::string::npos);
    }
}

// Notes in running status and with their own status bytes, deltas of one to three bytes and
// a text event now and then: the events of 3 to 8 bytes fall across block ends everywhere.
TEST(LargeFile, EventsAcrossBlockEnds) {
    TempDir dir;
    Bytes events;
    for (uint32_t i = 0; events.size() < 5 * kBlock; ++i) {
        const uint32_t dt = i % 7 == 0 ? 20000 : i % 3 == 0 ? 200 : 10;
        const auto key = static_cast<uint8_t>(40 + i % 37);
        if (i % 5 == 0) {
            events.insert(events.end(), {0x00, 0xFF, 0x01, 0x02, 'h', 'i'});
            events.insert(events.end(), {0x00, 0x90});  // the status again after the meta
            events.insert(events.end(), {key, 64});
        } else {
            const Bytes delta = vlq(dt);  // running status
            events.insert(events.end(), delta.begin(), delta.end());
            events.insert(events.end(), {key, 64});
        }
        events.insert(events.end(), {0x05, key, 0});  // its note-off, a note-on of velocity 0
    }
    const Bytes tail = end_of_track();
    events.insert(events.end(), tail.begin(), tail.end());
    const Bytes bytes = MidiBuilder().header(0, 1, 96).track(events).bytes();
    expect_read_whole(dir.write("notes.mid", bytes), bytes);
    EXPECT_GT(convert(bytes).text.size(), 100000u);
}

TEST(LargeFile, TabcmdReadsALargeFile) {
    TempDir dir;
    const Bytes bytes = file_of_size(2 * kMiB);
    const std::string path = dir.write("large.mid", bytes);
    ProcessResult r = run_tabcmd({path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, convert(bytes, {}, Program::tabcmd, path).text);
}

}  // namespace
}  // namespace fretloom::test
