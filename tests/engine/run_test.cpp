// One conversion as the run drives it: the reading phase's trace and stop rules, the reset
// between runs, the version request and the 16-bit track loop.
#include <gtest/gtest.h>

#include "reading.h"
#include "support/process.h"

namespace fretloom::test {
namespace {

const Bytes kTwoTracks =
    MidiBuilder()
        .header(1, 2, 96)
        .track(
            cat({meta(0, 0x03, "Lead"), note_on(0, 64), {0x60, 0x80, 0x40, 0x00}, end_of_track()}))
        .track(cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, end_of_track()}))
        .bytes();

TEST(Run, DebugTraceOfTheReadingPhase) {
    const std::string expected = crlf(
        "MIDI: type 1.\n"
        "MIDI: tracks 2.\n"
        "MIDI: division 96.\n"
        "MIDI: track 1.\n"
        "Track size '00 00 00 14'.\n"
        "MIDI: Track len 20.\n"
        "MIDI: Track name 'Lead'.\n"
        "MIDI: NOTE On: chan 0: n=64,v=64,dt=0.\n"
        "CH = 0.\n"
        "MIDI: NOTE Off: chan 0: 64,0.\n"
        "Track end=0x2f.\n"
        "Total track time: 96.\n"
        "MIDI: track 2.\n"
        "Track size '00 00 00 0b'.\n"
        "MIDI: Track len 11.\n"
        "Tempo change.\n"
        "Track end=0x2f.\n"
        "Total track time: 0.\n"
        "Division = 96.\n");
    for (Program p : {Program::tabcmd, Program::tab}) {
        Trace t = trace(kTwoTracks, {}, p);
        EXPECT_EQ(t.text, expected);
        EXPECT_EQ(t.result, 1);
        EXPECT_TRUE(t.errors.empty());
    }
}

TEST(Run, TraceComesBeforeTheReport) {
    RunSettings s;
    s.debug = 1;
    Conversion c = convert(kTwoTracks, s);
    std::size_t division = c.text.find("Division = 96.\r\n");
    ASSERT_NE(division, std::string::npos);
    EXPECT_EQ(c.text.find("FRETLOOM Version 1.7"), division + 16 + 30);
}

TEST(Run, HeaderNumbersInTheTraceAreSigned) {
    Trace t = trace(MidiBuilder().header(0, 0, 0xE250).bytes());
    EXPECT_EQ(t.text,
              crlf("MIDI: type 0.\nMIDI: tracks 0.\nMIDI: division -7600.\nDivision = -7600.\n"));
}

TEST(Run, NoTracksDeclared) {
    Bytes file = MidiBuilder().header(0, 0, 96).bytes();
    Trace t = trace(file);
    EXPECT_EQ(t.text, crlf("MIDI: type 0.\nMIDI: tracks 0.\nMIDI: division 96.\nDivision = 96.\n"));
    Conversion c = convert(file);
    EXPECT_EQ(c.result, 1);
    EXPECT_NE(c.text.find(crlf("Tracks:       0\nEmpty Tracks: 0\n\n")), std::string::npos)
        << c.text;
}

// --- Where the reading stops -------------------------------------------------------

Bytes second_track_cut(const Bytes& present, uint32_t declared) {
    return cat({MidiBuilder().header(1, 2, 96).track(cat({note_on(0, 64), end_of_track()})).bytes(),
                MidiBuilder().chunk_declaring("MTrk", declared, present).bytes()});
}

TEST(Run, FileEndingInsideAnEventKeepsWhatWasRead) {
    // The second track ends after the delta time and status of its second note.
    Bytes file = second_track_cut({0x00, 0x90, 0x3C, 0x40, 0x00, 0x90}, 8);
    for (Program p : {Program::tabcmd, Program::tab}) {
        Conversion c = convert(file, {}, p);
        EXPECT_EQ(c.result, 1);
        EXPECT_TRUE(c.errors.empty());
        EXPECT_NE(c.text.find("Track 1:"), std::string::npos);
        EXPECT_NE(c.text.find("Track 2:"), std::string::npos);
    }
    Reader r(file);
    r.read_all();
    ASSERT_EQ(r.tracks().size(), 2u);
    EXPECT_EQ(r.atoms(1).size(), 1u);
}

TEST(Run, FileEndingWhereADeltaTimeShouldBeginFails) {
    Bytes file = second_track_cut({0x00, 0x90, 0x3C, 0x40}, 8);
    const std::vector<std::string> message{"Premature end of track: 3 bytes to go."};
    EXPECT_EQ(convert(file).errors, message);
    Conversion tab = convert(file, {}, Program::tab);
    EXPECT_EQ(tab.errors, message);
    EXPECT_EQ(tab.result, 0);
}

TEST(Run, BytesAfterTheEndOfTrackFail) {
    Bytes file = one_track(cat({note_on(0, 64), end_of_track(), note_on(0, 65)}));
    EXPECT_EQ(convert(file).errors,
              std::vector<std::string>{"Premature end of track: 4 bytes to go."});
    // A chunk declared longer than the file, ended by its end-of-track event.
    Bytes longer =
        MidiBuilder().header(0, 1, 96).chunk_declaring("MTrk", 100, end_of_track()).bytes();
    EXPECT_EQ(convert(longer).errors,
              std::vector<std::string>{"Premature end of track: 96 bytes to go."});
}

// A delta time running past its chunk ends the reading: the next track is not read.
TEST(Run, DeltaTimeRunningPastTheChunkStopsTheReading) {
    Bytes file = MidiBuilder()
                     .header(1, 2, 96)
                     .track(cat({note_on(0, 64), {0x81}}))
                     .track(cat({note_on(0, 65), end_of_track()}))
                     .bytes();
    Reader r(file);
    r.read_all();
    EXPECT_EQ(r.tracks().size(), 1u);
    // The report has no second track to print.
    Conversion c = convert(file, {}, Program::tab);
    EXPECT_EQ(c.result, 1);
    EXPECT_EQ(c.errors, std::vector<std::string>{"Invalid track."});
    EXPECT_NE(c.text.find("Track 1:"), std::string::npos);
}

TEST(Run, UnknownFileTypeAcceptedByOverrideFailsInTheReport) {
    RunSettings s;
    s.override = 1;
    Bytes file =
        MidiBuilder().header(3, 1, 96).track(cat({note_on(0, 64), end_of_track()})).bytes();
    EXPECT_EQ(convert(file, s).errors, std::vector<std::string>{"Unknown MIDI file type '3'."});
    Conversion tab = convert(file, s, Program::tab);
    EXPECT_EQ(tab.errors, std::vector<std::string>{"Unknown MIDI file type '3'."});
    EXPECT_EQ(tab.result, 0);
}

// What the report refuses in a damaged file every format refuses, with the same message;
// the new formats write nothing of it rather than a document short of what the header
// announces.
TEST(Run, DamagedFilesFailInEveryFormat) {
    const Bytes one_note = cat({note_on(0, 64), end_of_track()});
    struct Case {
        const char* name;
        Bytes file;
        int16_t override;
        std::string error;
    };
    const Case cases[] = {
        // The one track ends in a delta time running past it: the reading stops there.
        {"64 tracks announced, one there",
         MidiBuilder().header(1, 64, 96).track(cat({note_on(0, 64), {0x81}})).bytes(), 0,
         "Invalid track."},
        {"type 256 read on with -o", MidiBuilder().header(256, 1, 96).track(one_note).bytes(), 1,
         "Unknown MIDI file type '256'."},
    };
    for (const Case& c : cases) {
        for (OutputFormat format :
             {OutputFormat::report, OutputFormat::ascii, OutputFormat::json}) {
            for (Fingering fingering : {Fingering::classic, Fingering::playable}) {
                RunSettings s;
                s.override = c.override;
                s.format = format;
                s.fingering = fingering;
                for (Program program : {Program::tabcmd, Program::tab}) {
                    Conversion conv = convert(c.file, s, program);
                    const std::string label = std::string(c.name) + ", format " +
                                              std::to_string(static_cast<int>(format));
                    // (The window's report shows its box and goes on, as documented.)
                    if (program == Program::tabcmd || format != OutputFormat::report) {
                        EXPECT_NE(conv.result, 1) << label;
                    }
                    EXPECT_EQ(conv.errors, std::vector<std::string>{c.error}) << label;
                    if (format != OutputFormat::report) {
                        EXPECT_EQ(conv.text, "") << label;
                    }
                }
            }
        }
    }
    // Tracks chosen among those there are fine, as in the report.
    RunSettings first;
    first.format = OutputFormat::json;
    first.tracks = {1};
    EXPECT_EQ(convert(cases[0].file, first).result, 1);
}

TEST(Run, ZeroTicksPerQuarterNoteWritesNoBars) {
    Bytes file =
        MidiBuilder()
            .header(0, 1, 0)
            .track(cat({note_on(0, 64), note_on(96, 65), note_on(500, 67), end_of_track()}))
            .bytes();
    Conversion c = convert(file);
    EXPECT_EQ(c.result, 1);
    EXPECT_NE(c.text.find(crlf("|E--------0--E|\n|K--2--3-----K|\n")), std::string::npos) << c.text;
    EXPECT_EQ(c.text.find("| |"), std::string::npos) << c.text;
}

// 0x8000 declared tracks: the 16-bit index runs 0 to 32767 and then wraps below the count.
TEST(Run, SixteenBitTrackLoop) {
    MidiBuilder b;
    b.header(1, 0x8000, 96);
    for (int i = 0; i < 0x8000 + 5; ++i) b.track({});
    Trace t = trace(b.bytes());
    EXPECT_EQ(t.result, 1);
    EXPECT_TRUE(t.errors.empty());
    std::size_t passes = 0;
    for (std::size_t at = 0; (at = t.text.find("MIDI: Track len 0.\r\n", at)) != std::string::npos;
         ++at)
        ++passes;
    EXPECT_EQ(passes, 0x8000u);
    // The last pass numbers itself with the 16-bit index plus one.
    EXPECT_NE(t.text.find("MIDI: track 32767.\r\n"), std::string::npos);
    EXPECT_NE(t.text.find("MIDI: track -32768.\r\n"), std::string::npos);
}

// --- Runs one after another ----------------------------------------------------------

TEST(Run, TuningAndTransposeNeverAccumulate) {
    Bytes file = one_track(cat({note_on(0, 50), note_on(1, 76), end_of_track()}));
    RunSettings drop_d;
    drop_d.tuning = 1;
    RunSettings standard;
    RunSettings transposed;
    transposed.transpose = 2;
    const RunSettings order[] = {drop_d, standard, drop_d, transposed, transposed, standard};
    std::vector<std::string> texts;
    for (const RunSettings& s : order) texts.push_back(convert(file, s, Program::tab).text);
    EXPECT_EQ(texts[0], texts[2]);
    EXPECT_EQ(texts[3], texts[4]);
    EXPECT_EQ(texts[1], texts[5]);
    // Drop D plays key 50 on the open low string, standard tuning cannot play it, and a
    // transposition of 2 puts key 76 on fret 2 and key 50 on the open low string.
    auto staff = [](const char* top, const char* bottom) {
        return crlf(std::string(top) +
                    "\n|Z--------Z|\n|E--------E|\n|K--------K|\n|O--------O|\n" + bottom + "\n");
    };
    EXPECT_NE(texts[0].find(staff("|------0---|", "|---0------|")), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find(staff("|------0---|", "|---?------|")), std::string::npos) << texts[1];
    EXPECT_NE(texts[3].find(staff("|------2---|", "|---0------|")), std::string::npos) << texts[3];
}

TEST(Run, EveryRunStartsClean) {
    // A failed run, then a good one, then the good one again: no state carries over.
    Conversion good = convert(kTwoTracks, {}, Program::tab);
    Conversion failed = convert(one_track({0x00, 0x3C}), {}, Program::tab);
    EXPECT_EQ(failed.result, 0);
    Conversion again = convert(kTwoTracks, {}, Program::tab);
    EXPECT_EQ(again.text, good.text);
    EXPECT_EQ(again.result, 1);
}

TEST(Run, VersionRequest) {
    RunSettings s;
    s.version = 1;
    // No MIDI file is read: empty input gives no error.
    Conversion c = convert({}, s, Program::tab);
    EXPECT_EQ(c.result, 1);
    EXPECT_TRUE(c.errors.empty());
    EXPECT_EQ(c.text, "\r\nThis is version 1.8 of FRETLOOM, completed 05/18/95.\r\n");

    TempDir dir;
    RecordingFrontend frontend(false);
    std::string tab_file = dir.file("floomxx.tmp");
    EXPECT_EQ(build_tab_file(s, dir.file("missing.mid"), frontend, tab_file), 1);
    EXPECT_TRUE(frontend.errors.empty());
    EXPECT_EQ(read_file(tab_file), "\r\nThis is version 1.8 of FRETLOOM, completed 05/18/95.\r\n");
}

TEST(Run, ReadsTheNamedFile) {
    TempDir dir;
    std::string path = dir.write("two.mid", kTwoTracks);
    MemorySink from_file;
    RecordingFrontend frontend(false);
    EXPECT_EQ(build_output(Program::tab, {}, path, frontend, from_file), 1);
    EXPECT_TRUE(frontend.errors.empty());
    Conversion from_bytes = convert(kTwoTracks, {}, Program::tab, path);
    EXPECT_EQ(from_file.text, from_bytes.text);
}

}  // namespace
}  // namespace fretloom::test
