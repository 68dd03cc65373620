// The MIDI file container: header and track chunk headers, the byte countdown and the
// variable-length numbers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <thread>

#include "reading.h"
#include "support/process.h"

namespace fretloom::test {
namespace {

// A header of 14 bytes with the given chunk id and type bytes.
Bytes header_bytes(const Bytes& id, uint8_t type0, uint8_t type1, uint16_t ntracks = 1,
                   uint16_t division = 96) {
    return cat({id,
                {0, 0, 0, 6, type0, type1, static_cast<uint8_t>(ntracks >> 8),
                 static_cast<uint8_t>(ntracks), static_cast<uint8_t>(division >> 8),
                 static_cast<uint8_t>(division)}});
}
const Bytes kMThd{'M', 'T', 'h', 'd'};
const Bytes kRiff{0x52, 0x49, 0x46, 0x46};
const Bytes kGoodTrack = MidiBuilder().track(cat({note_on(0, 64), end_of_track()})).bytes();

// --- Header and track header checks --------------------------------------------------

struct RefusedFile {
    const char* what;
    Bytes file;
    std::string message;
    const char* tab_follow_up;  // the window's second message
};

void PrintTo(const RefusedFile& f, std::ostream* os) { *os << f.what; }

class RefusedFileTest : public ::testing::TestWithParam<RefusedFile> {};

TEST_P(RefusedFileTest, ReportsTheReasonInBothProfiles) {
    const RefusedFile& f = GetParam();
    Conversion cli = convert(f.file);
    EXPECT_EQ(cli.errors, std::vector<std::string>{f.message});
    EXPECT_EQ(cli.result, -1);

    Conversion tab = convert(f.file, {}, Program::tab);
    EXPECT_EQ(tab.errors, (std::vector<std::string>{f.message, f.tab_follow_up}));
    EXPECT_EQ(tab.result, 0);
    EXPECT_EQ(tab.text, "");  // nothing of the report is written
}

const char* const kHeaderFollowUp = "Can't read MIDI header.";
const char* const kTrackFollowUp = "Can't read MIDI track.";

INSTANTIATE_TEST_SUITE_P(
    Container, RefusedFileTest,
    ::testing::Values(
        RefusedFile{
            "empty file", {}, "Can't read MIDI file header from 'test.mid'.", kHeaderFollowUp},
        RefusedFile{"13 header bytes",
                    {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0},
                    "Can't read MIDI file header from 'test.mid'.",
                    kHeaderFollowUp},
        RefusedFile{"RIFF container", cat({header_bytes(kRiff, 0, 1), kGoodTrack}),
                    "Unknown header '52 49 46 46'.  Not MIDI!", kHeaderFollowUp},
        RefusedFile{"id bytes from 0x80 up", header_bytes({0x89, 'M', 'T', 'h'}, 0, 1),
                    "Unknown header '89 4d 54 68'.  Not MIDI!", kHeaderFollowUp},
        RefusedFile{"type 3", cat({header_bytes(kMThd, 0, 3), kGoodTrack}),
                    "Invalid MIDI type '3'.\r\n", kHeaderFollowUp},
        RefusedFile{"type 256", header_bytes(kMThd, 1, 0), "Invalid MIDI type '256'.\r\n",
                    kHeaderFollowUp},
        RefusedFile{"type bytes 00 80", header_bytes(kMThd, 0, 0x80),
                    "Invalid MIDI type '128'.\r\n", kHeaderFollowUp},
        // The type is shown as a 16-bit signed number.
        RefusedFile{"type bytes 80 00", header_bytes(kMThd, 0x80, 0),
                    "Invalid MIDI type '-32768'.\r\n", kHeaderFollowUp},
        RefusedFile{"type bytes ff ff", header_bytes(kMThd, 0xFF, 0xFF),
                    "Invalid MIDI type '-1'.\r\n", kHeaderFollowUp},
        RefusedFile{"no track chunk", header_bytes(kMThd, 0, 0),
                    "Can't read MIDI track header, status=0.", kTrackFollowUp},
        RefusedFile{"truncated track header",
                    cat({header_bytes(kMThd, 0, 0), {'M', 'T', 'r', 'k', 0}}),
                    "Can't read MIDI track header, status=0.", kTrackFollowUp},
        RefusedFile{"more tracks declared than present",
                    cat({header_bytes(kMThd, 0, 1, 3), kGoodTrack, kGoodTrack}),
                    "Can't read MIDI track header, status=0.", kTrackFollowUp},
        RefusedFile{"unknown chunk id",
                    cat({header_bytes(kMThd, 0, 0), {'M', 'T', 'r', 'x', 0, 0, 0, 0}}),
                    "Unknown track header '4d 54 72 78'.  Not MIDI!", kTrackFollowUp},
        // The header's own length is not looked at: its extra bytes start the track header.
        RefusedFile{"header chunk of 8 bytes",
                    cat({{'M', 'T', 'h', 'd', 0, 0, 0, 8, 0, 0, 0, 1, 0, 96, 0, 0}, kGoodTrack}),
                    "Unknown track header '00 00 4d 54'.  Not MIDI!", kTrackFollowUp}),
    [](const auto& test) {
        std::string name;
        for (char c : std::string(test.param.what)) name += std::isalnum(c) ? c : '_';
        return name;
    });

TEST(Container, OverrideAcceptsAnyIdAndTypeAndReadsOtherChunksAsTracks) {
    RunSettings s;
    s.override = 1;
    // Bytes 8 to 13 of the RIFF header give type 1, 2 tracks, division 480; the second
    // chunk is not "MTrk" and is read as a track all the same.
    Bytes file = cat({header_bytes(kRiff, 0, 1, 2, 480), kGoodTrack,
                      MidiBuilder().chunk("JUNK", cat({note_on(0, 67), end_of_track()})).bytes()});
    Reader r(file, s);
    r.read_all();
    EXPECT_TRUE(r.frontend.errors.empty());
    EXPECT_EQ(r.input.midi_type, 1u);
    EXPECT_EQ(r.input.num_tracks, 2u);
    EXPECT_EQ(r.input.division, 480u);
    ASSERT_EQ(r.tracks().size(), 2u);
    EXPECT_EQ(r.atoms(1).at(0).note, 67);

    Reader bad_type(cat({header_bytes(kMThd, 0x12, 0x34), kGoodTrack}), s);
    EXPECT_EQ(bad_type.read_header(), 1);
    EXPECT_EQ(bad_type.input.midi_type, 0x1234u);
}

TEST(Container, HeaderFieldsAreSixteenBitSignedWidened) {
    Reader r(header_bytes(kMThd, 0, 2, 0x8001, 0xE250));
    ASSERT_EQ(r.read_header(), 1);
    EXPECT_EQ(r.input.midi_type, 2u);
    EXPECT_EQ(r.input.num_tracks, 0xFFFF8001u);
    EXPECT_EQ(r.input.division, 0xFFFFE250u);
}

TEST(Container, TrackLengthAndItsDebugLine) {
    RunSettings s;
    s.debug = 1;
    Reader r(cat({header_bytes(kMThd, 0, 1), {'M', 'T', 'r', 'k', 0x00, 0x00, 0x01, 0x2C}}), s);
    ASSERT_EQ(r.read_header(), 1);
    ASSERT_EQ(r.start_track(), 1);
    EXPECT_EQ(r.input.bytes_to_read, 300);
    EXPECT_EQ(r.text(), "Track size '00 00 01 2c'.\r\n");

    Reader huge(cat({header_bytes(kMThd, 0, 1), {'M', 'T', 'r', 'k', 0x80, 0x00, 0x00, 0x00}}));
    huge.read_header();
    huge.start_track();
    EXPECT_EQ(huge.input.bytes_to_read, INT32_MIN);
}

// A length of 0x80000000 or more is negative: nothing of the chunk is read, and the next
// chunk header is looked for right after the length field.
TEST(Container, NegativeTrackLengthReadsNothing) {
    Bytes file = MidiBuilder()
                     .header(1, 2, 96)
                     .chunk_declaring("MTrk", 0xFFFFFFF0u, {})
                     .track(cat({note_on(0, 64), end_of_track()}))
                     .bytes();
    Conversion c = convert(file);
    EXPECT_EQ(c.result, 1);
    EXPECT_NE(c.text.find("Empty Tracks: 1\r\n"), std::string::npos) << c.text;
    EXPECT_NE(c.text.find("Track 2:"), std::string::npos) << c.text;
}

TEST(Container, MissingAndUnreadableFiles) {
    RecordingFrontend frontend(false);
    MemorySink sink;
    EXPECT_EQ(build_output(Program::tab, {}, "/nonexistent/dir/x.mid", frontend, sink), 0);
    EXPECT_EQ(frontend.errors,
              (std::vector<std::string>{"Can't open MIDI file '/nonexistent/dir/x.mid'.\r\n",
                                        "Can't read MIDI header."}));

    // A directory opens but cannot be read: it counts as end of file.
    RecordingFrontend dir_frontend(false);
    EXPECT_EQ(build_output(Program::tab, {}, "/tmp", dir_frontend, sink), 0);
    EXPECT_EQ(dir_frontend.errors,
              (std::vector<std::string>{"Can't read MIDI file header from '/tmp'.",
                                        "Can't read MIDI header."}));
}

// --- Byte reader and variable-length numbers -----------------------------------------

// Readers positioned at the start of a chunk holding `body` (declared `length` bytes).
struct ChunkReader : Reader {
    ChunkReader(const Bytes& body, uint32_t length)
        : Reader(MidiBuilder().header(0, 1, 96).chunk_declaring("MTrk", length, body).bytes()) {
        read_header();
        start_track();
    }
};

TEST(ByteReader, CountsDownAndStopsAtTheChunkEnd) {
    ChunkReader r({0x00, 0xFF, 0x10, 0x20}, 2);
    EXPECT_EQ(r.input.read_byte(), 0x00);
    EXPECT_EQ(r.input.read_byte(), 0xFF);
    EXPECT_EQ(r.input.bytes_to_read, 0);
    // The chunk is used up: -1 without reading, and the stream has not ended.
    EXPECT_EQ(r.input.read_byte(), -1);
    EXPECT_EQ(r.input.bytes_to_read, 0);
    EXPECT_EQ(r.input.premature_end, 0);
    // A variable-length number there gives what it gathered and ends the reading.
    EXPECT_EQ(r.input.read_variable_len(), 0u);
    EXPECT_EQ(r.input.premature_end, 1);
}

TEST(ByteReader, FileEndingInsideAChunk) {
    ChunkReader r({1, 2, 3}, 10);
    for (int expected : {1, 2, 3}) EXPECT_EQ(r.input.read_byte(), expected);
    EXPECT_EQ(r.input.premature_end, 0);
    EXPECT_EQ(r.input.read_byte(), -1);
    EXPECT_EQ(r.input.premature_end, 1);
    EXPECT_EQ(r.input.bytes_to_read, 6);  // counted down before the failed read
}

TEST(ByteReader, SkipStaysInsideTheChunk) {
    ChunkReader r({1, 2, 3, 4, 5}, 3);
    EXPECT_EQ(r.input.skip_bytes(2), 2);
    EXPECT_EQ(r.input.bytes_to_read, 1);
    EXPECT_EQ(r.input.skip_bytes(1000000), -1);  // more than the chunk holds
    EXPECT_EQ(r.input.bytes_to_read, 0);
    EXPECT_EQ(r.input.premature_end, 0);
    EXPECT_EQ(r.input.read_byte(), -1);

    ChunkReader short_file({1, 2}, 5);
    EXPECT_EQ(short_file.input.skip_bytes(4), -1);
    EXPECT_EQ(short_file.input.premature_end, 1);
    EXPECT_EQ(short_file.input.bytes_to_read, 1);
}

struct Vlq {
    Bytes bytes;
    uint32_t value;
};

class VariableLength : public ::testing::TestWithParam<Vlq> {};

TEST_P(VariableLength, ReadsEveryByteOfTheNumber) {
    const Vlq& v = GetParam();
    Bytes body = cat({v.bytes, {0x42}});
    ChunkReader r(body, static_cast<uint32_t>(body.size()));
    EXPECT_EQ(r.input.read_variable_len(), v.value);
    EXPECT_EQ(r.input.premature_end, 0);
    EXPECT_EQ(r.input.bytes_to_read, 1);
    EXPECT_EQ(r.input.read_byte(), 0x42);
}

// The same decoder over a byte access that reads numbers of at most four bytes without
// checks (as the note path does): a longer one is left with premature_end set, after its
// first four bytes.
struct FourBytesAtMost {
    static constexpr int kLongestNumber = 4;
    const uint8_t* p;
    int16_t premature_end = 0;
    int read_byte() { return *p++; }
    void push_back() { --p; }
};

TEST_P(VariableLength, ABoundedAccessReadsUpToItsBound) {
    const Vlq& v = GetParam();
    FourBytesAtMost in{v.bytes.data()};
    const uint32_t value = read_variable_len(in);
    if (v.bytes.size() <= 4) {
        EXPECT_EQ(value, v.value);
        EXPECT_EQ(in.premature_end, 0);
        EXPECT_EQ(in.p, v.bytes.data() + v.bytes.size());
    } else {
        EXPECT_EQ(in.premature_end, 1);
        EXPECT_EQ(in.p, v.bytes.data() + 4);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ByteReader, VariableLength,
    ::testing::Values(Vlq{{0x00}, 0}, Vlq{{0x7F}, 127}, Vlq{{0x81, 0x00}, 128},
                      Vlq{{0x81, 0x80, 0x00}, 16384}, Vlq{{0xFF, 0xFF, 0xFF, 0x7F}, 0x0FFFFFFF},
                      // Five bytes and more: the bits shifted out of 32 are lost.
                      Vlq{{0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, 0xFFFFFFFF},
                      Vlq{{0x9F, 0xFF, 0xFF, 0xFF, 0x7F}, 0xFFFFFFFF},
                      Vlq{{0x81, 0x80, 0x80, 0x80, 0x80, 0x05}, 5}));

TEST(ByteReader, VariableLengthRunningPastTheChunk) {
    ChunkReader r({0x81, 0x82, 0x03}, 2);
    EXPECT_EQ(r.input.read_variable_len(), 130u);  // 1 * 128 + 2, then the chunk ended
    EXPECT_EQ(r.input.premature_end, 1);
    // Once set, nothing more is read.
    EXPECT_EQ(r.input.read_variable_len(), 0u);

    ChunkReader file_end({0x81}, 4);
    EXPECT_EQ(file_end.input.read_variable_len(), 1u);
    EXPECT_EQ(file_end.input.premature_end, 1);
    EXPECT_EQ(file_end.input.bytes_to_read, 2);
}

// The push-back after a data byte is counted again, so the countdown stays exact.
TEST(ByteReader, PushBackIsReadAgain) {
    ChunkReader r({0x3C, 0x40}, 2);
    EXPECT_EQ(r.input.read_byte(), 0x3C);
    r.input.push_back();
    EXPECT_EQ(r.input.bytes_to_read, 2);
    EXPECT_EQ(r.input.read_byte(), 0x3C);
    EXPECT_EQ(r.input.read_byte(), 0x40);
    EXPECT_EQ(r.input.read_byte(), -1);
}

// A pipe or a device is read as far as the readers go, not to its end first: an endless
// stream costs only what is read of it.
TEST(StreamInput, IsReadAsTheReadersGo) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    Bytes file = one_track(note_on(0, 64));
    ASSERT_EQ(::write(fds[1], file.data(), file.size()), static_cast<ssize_t>(file.size()));
    // The writer keeps the pipe open until the reading is done (or gives up after 5 s).
    std::atomic<bool> done{false}, gave_up{false};
    std::thread writer([&] {
        for (int i = 0; i < 500 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        gave_up = !done;
        ::close(fds[1]);
    });
    Reader r(Bytes{});
    ASSERT_TRUE(r.source.open("/dev/fd/" + std::to_string(fds[0])));
    r.read_all();
    done = true;
    writer.join();
    ::close(fds[0]);
    EXPECT_FALSE(gave_up);
    EXPECT_TRUE(r.frontend.errors.empty());
    ASSERT_EQ(r.tracks().size(), 1u);
    EXPECT_EQ(r.atoms().size(), 1u);
}

TEST(StreamInput, EndingEarly) {
    TempDir dir;
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Bytes file = one_track(cat({note_on(0, 64), note_on(1, 65)}));
    file.resize(file.size() - 3);  // the file ends inside the second note
    std::thread writer([&] {
        int fd = ::open(fifo.c_str(), O_WRONLY);
        // In two pieces, to make the reader wait for more.
        (void)!::write(fd, file.data(), 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        (void)!::write(fd, file.data() + 10, file.size() - 10);
        ::close(fd);
    });
    RecordingFrontend frontend(false);
    MemorySink sink;
    EXPECT_EQ(build_output(Program::tab, {}, fifo, frontend, sink), 1);
    writer.join();
    EXPECT_TRUE(frontend.errors.empty());
    EXPECT_NE(sink.text.find("|K--2--K|"), std::string::npos) << sink.text;
}

}  // namespace
}  // namespace fretloom::test
