// MIDI files read from disk at the sizes where the byte source changes how it reads them
// (from 1 MiB up a file is read into pages mapped for it): every size gives the report the
// same bytes give from memory, up to the file's last note.
#include <gtest/gtest.h>

#include "support/conversion.h"
#include "support/process.h"

namespace fretloom::test {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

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

TEST(LargeFile, EverySizeReadsWhole) {
    TempDir dir;
    for (std::size_t size : {kMiB - 1, kMiB, kMiB + 1, 3 * kMiB + 5}) {
        SCOPED_TRACE(size);
        const Bytes bytes = file_of_size(size);
        ASSERT_EQ(bytes.size(), size);
        const std::string path = dir.write("large.mid", bytes);
        Conversion from_disk = convert_from_disk(path);
        Conversion from_memory = convert(bytes, {}, Program::tabcmd, path);
        EXPECT_EQ(from_disk.result, 1);
        EXPECT_TRUE(from_disk.errors.empty());
        EXPECT_EQ(from_disk.text, from_memory.text);
        // The last note is there: the open top string in the second column (the C is fret 3 on the A string).
        EXPECT_NE(from_memory.text.find("\r\n|------0---|\r\n"), std::string::npos);
    }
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
