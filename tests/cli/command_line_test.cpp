// tabcmd's command line: flags, checks, echo lines, the usage text, -n files, the version
// line and exit statuses, run as a child process; the reads from standard input in-process.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "cli/command_line.h"
#include "cli/usage_text.h"
#include "support/conversion.h"
#include "support/process.h"

namespace fretloom::test {
namespace {

const std::string kVersion = "\nThis is version 1.7 of FRETLOOM, completed 05/18/95.\n";

// Two tracks with chords, marks, two channels and notes out of reach, long enough for
// several staves.
Bytes song() {
    Bytes lead = meta(0, 0x03, "Lead");
    const uint8_t keys[] = {64, 67, 71, 72, 76, 79, 83, 84, 40, 45, 100, 52};
    for (int i = 0; i < 36; ++i) lead = cat({lead, note_on(48, keys[i % 12])});
    lead = cat({lead,
                note_on(96, 60),
                note_on(0, 64),
                note_on(0, 67),
                {0x00, 0xB0, 0x07, 0x64},
                note_on(24, 62, 64, 3),
                {0x00, 0xE0, 0x00, 0x40},
                end_of_track()});
    Bytes bass = cat({meta(0, 0x04, "Bass"), note_on(0, 40, 64, 9), note_on(192, 43, 64, 9),
                      note_on(192, 45, 64, 9), end_of_track()});
    return MidiBuilder().header(1, 2, 96).track(lead).track(bass).bytes();
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override { midi = dir.write("song.mid", song()); }
    ProcessResult tabcmd(std::vector<std::string> args, const std::string& input = "") {
        return run_tabcmd(args, input, dir.path());
    }
    // The report of an in-process conversion of song.mid with these settings.
    std::string report(const RunSettings& s) {
        return convert(song(), s, Program::tabcmd, midi).text;
    }
    TempDir dir;
    std::string midi;
};

TEST_F(CommandLine, SuccessWritesTheReportAndExitsWithOne) {
    ProcessResult r = tabcmd({midi});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, report({}));
    EXPECT_EQ(r.err, "");
}

TEST_F(CommandLine, ExactReportOfASmallFile) {
    dir.write(
        "riff.mid",
        MidiBuilder()
            .header(0, 1, 96)
            .track(cat({meta(0, 0x03, "Riff"), note_on(0, 64), note_on(96, 67), end_of_track()}))
            .bytes());
    ProcessResult r = tabcmd({"riff.mid"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, std::string(30, ' ') + "FRETLOOM Version 1.7\n" + std::string(40, ' ') +
                         "\n\n" +
                         crlf("Filename:     riff.mid\n"
                              "Type:         Single Multi-Channel Track\n"
                              "Tracks:       1\n"
                              "Empty Tracks: 0\n"
                              "\n"
                              "Track 1:\n"
                              "Name: Riff.\n"
                              "\n"
                              "|----------|\n"
                              "|Z--------Z|\n"
                              "|E-----0--E|\n"
                              "|K--2-----K|\n"
                              "|O--------O|\n"
                              "|----------|\n"
                              "\n"
                              "\n"));
}

// Every flag sets its run setting; the whole report is what the engine writes for them.
TEST_F(CommandLine, EveryFlagSetsItsSetting) {
    struct Flag {
        std::vector<std::string> args;
        int16_t RunSettings::*setting;
        int16_t value;
    };
    const Flag flags[] = {
        {{"-a"}, &RunSettings::adjust, 1},
        {{"-f"}, &RunSettings::fit_fret, 1},
        {{"-h"}, &RunSettings::show_chord, 1},
        {{"-l"}, &RunSettings::show_channel, 1},
        {{"-o"}, &RunSettings::override, 1},
        {{"-p"}, &RunSettings::doprint, 0},
        {{"-r"}, &RunSettings::raw, 1},
        {{"-s"}, &RunSettings::show_special, 1},
        {{"-w"}, &RunSettings::wait_line, 1},
        {{"-g", "2"}, &RunSettings::tuning, 2},
        {{"-c", "12"}, &RunSettings::tab_line_count, 12},
        {{"-t", "-3"}, &RunSettings::transpose, -3},
        // Only the second character counts, folded to lower case.
        {{"-Sx"}, &RunSettings::show_special, 1},
        {{"-H"}, &RunSettings::show_chord, 1},
    };
    for (const Flag& f : flags) {
        std::vector<std::string> args = f.args;
        args.push_back(midi);
        RunSettings s;
        s.*f.setting = f.value;
        ProcessResult r = tabcmd(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.out, report(s)) << args[0];
    }
}

TEST_F(CommandLine, AllFlagsTogether) {
    ProcessResult r = tabcmd({"-a", "-f", "-h", "-l", "-o", "-r", "-s", "-c", "20", "-t", "4", "-g",
                              "3", "-w", "-d", midi},
                             "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n");
    RunSettings s;
    s.adjust = s.fit_fret = s.show_chord = s.show_channel = s.override = s.raw = s.show_special = 1;
    s.wait_line = s.debug = 1;
    s.tab_line_count = 20;
    s.transpose = 4;
    s.tuning = 3;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "DEBUG: on.\n" + report(s));
}

// Numbers: blanks and tabs, a sign, digits up to the first non-digit; 16 bits wide.
TEST_F(CommandLine, NumbersReadLikeTheOriginalParser) {
    struct Same {
        std::vector<std::string> args, canonical;
    };
    const Same cases[] = {
        {{"-c", " \t12"}, {"-c", "12"}},
        {{"-c", "+12"}, {"-c", "12"}},
        {{"-c", "12abc"}, {"-c", "12"}},
        {{"-c", "65546"}, {"-c", "10"}},
        {{"-t", "+3"}, {"-t", "3"}},
        {{"-t", "65539"}, {"-t", "3"}},
        {{"-g", "65537"}, {"-g", "1"}},
        {{"-g", "abc"}, {}},
        {{"-t", ""}, {}},
        {{"-c12", "14"}, {"-c", "14"}},
        {{"-D", "-c", "11"}, {"-debug", "-c", "11"}},
    };
    for (const Same& c : cases) {
        std::vector<std::string> a = c.args, b = c.canonical;
        a.push_back(midi);
        b.push_back(midi);
        ProcessResult ra = tabcmd(a), rb = tabcmd(b);
        EXPECT_EQ(ra.status, 1) << a[0] << " " << a[1];
        EXPECT_EQ(rb.status, 1);
        EXPECT_EQ(ra.out, rb.out) << a[0] << " " << a[1];
    }
    // The limits themselves are accepted.
    for (std::vector<std::string> args : {std::vector<std::string>{"-c", "10"},
                                          {"-c", "49"},
                                          {"-t", "-40"},
                                          {"-t", "40"},
                                          {"-g", "0"},
                                          {"-g", "3"}}) {
        args.push_back(midi);
        EXPECT_EQ(tabcmd(args).status, 1) << args[0] << " " << args[1];
    }
}

struct Failure {
    std::vector<std::string> args;  // "MIDI" stands for the test file
    std::string out;
};

TEST_F(CommandLine, FailedChecksWriteOneErrorLine) {
    const Failure cases[] = {
        {{"-c", "9", "MIDI"}, "ERROR: Mininum TAB/line count must be >= 10.\n"},
        {{"-c", "abc", "MIDI"}, "ERROR: Mininum TAB/line count must be >= 10.\n"},
        {{"-c", "\n12", "MIDI"}, "ERROR: Mininum TAB/line count must be >= 10.\n"},
        {{"-c", "-5", "MIDI"}, "ERROR: Mininum TAB/line count must be >= 10.\n"},
        {{"-c", "50", "MIDI"}, "ERROR: Maximum TAB/line count must be <= 49.\n"},
        {{"-c", "32767", "MIDI"}, "ERROR: Maximum TAB/line count must be <= 49.\n"},
        {{"-t", "41", "MIDI"}, "ERROR: Transpose value must be between -40 and 40.\n"},
        {{"-t", "-41", "MIDI"}, "ERROR: Transpose value must be between -40 and 40.\n"},
        {{"-t", "65577", "MIDI"}, "ERROR: Transpose value must be between -40 and 40.\n"},
        {{"-g", "4", "MIDI"}, "ERROR: Unknown tuning '4'.\n"},
        {{"-g", "-1", "MIDI"}, "ERROR: Unknown tuning '-1'.\n"},
        {{"-g", "65540", "MIDI"}, "ERROR: Unknown tuning '4'.\n"},
        // Checks run in command-line order, before the version request is answered.
        {{"-v", "-c", "5"}, "ERROR: Mininum TAB/line count must be >= 10.\n"},
        {{"-c", "5", "-x"}, "ERROR: Mininum TAB/line count must be >= 10.\n"},
        // The echo line comes before the range check.
        {{"-d", "-c", "9", "MIDI"},
         "DEBUG: on.\ntab_line_count: 9\nERROR: Mininum TAB/line count must be >= 10.\n"},
        {{"-d", "-c", "50", "MIDI"},
         "DEBUG: on.\ntab_line_count: 50\nERROR: Maximum TAB/line count must be <= 49.\n"},
        {{"-d", "-t", "65577", "MIDI"},
         "DEBUG: on.\nTranspose value: 41\nERROR: Transpose value must be between -40 and 40.\n"},
        {{"-n", "/nonexistent/out.tab", "MIDI"},
         "ERROR: Can't write output midi file to '/nonexistent/out.tab'.\n"},
        {{"missing.mid"}, "ERROR: Can't open MIDI file 'missing.mid'.\r\n\n"},
        {{"-d", "missing.mid"}, "DEBUG: on.\nERROR: Can't open MIDI file 'missing.mid'.\r\n\n"},
    };
    for (const Failure& f : cases) {
        std::vector<std::string> args;
        for (const std::string& a : f.args) args.push_back(a == "MIDI" ? midi : a);
        ProcessResult r = tabcmd(args);
        EXPECT_EQ(r.status, 255) << f.args[0] << " " << f.args[1];
        EXPECT_EQ(r.out, f.out) << f.args[0] << " " << f.args[1];
    }
}

TEST_F(CommandLine, UsageTextAndItsPause) {
    const Failure cases[] = {
        {{}, kUsage},              // no arguments
        {{"-x", "MIDI"}, kUsage},  // unrecognised letters
        {{"-b", "MIDI"}, kUsage},
        {{"-1", "MIDI"}, kUsage},
        {{"-", "MIDI"}, kUsage},   // a lone minus sign
        {{"MIDI", "-t"}, kUsage},  // a value missing
        {{"-c"}, kUsage},
        {{"-a"}, kUsage + "ERROR: Need to provide a source MIDI filename.\n"},
        {{"-d"}, "DEBUG: on.\n" + kUsage + "ERROR: Need to provide a source MIDI filename.\n"},
    };
    for (const Failure& f : cases) {
        std::vector<std::string> args;
        for (const std::string& a : f.args) args.push_back(a == "MIDI" ? midi : a);
        // With input and with none: the pause reads one character or meets the end.
        for (const char* input : {"", "\n", "yes\n"}) {
            ProcessResult r = tabcmd(args, input);
            EXPECT_EQ(r.status, 255);
            EXPECT_EQ(r.out, f.out) << (args.empty() ? "" : args[0]);
        }
    }
}

TEST_F(CommandLine, EchoLinesAndTheirOrder) {
    RunSettings debug;
    debug.debug = 1;
    debug.tab_line_count = 12;
    ProcessResult a = tabcmd({"-d", "-c", "12", midi});
    EXPECT_EQ(a.out, "DEBUG: on.\ntab_line_count: 12\n" + report(debug));
    // An echo is written only when -d came before.
    ProcessResult b = tabcmd({"-c", "12", "-d", midi});
    EXPECT_EQ(b.out, "DEBUG: on.\n" + report(debug));

    debug.tab_line_count = 26;
    debug.transpose = -2;
    ProcessResult c = tabcmd({"-d", "-t", "-2", midi});
    EXPECT_EQ(c.out, "DEBUG: on.\nTranspose value: -2\n" + report(debug));
    for (const ProcessResult* r : {&a, &b, &c}) EXPECT_EQ(r->status, 1);
}

TEST_F(CommandLine, OutputFile) {
    RunSettings debug;
    debug.debug = 1;
    // An -n before -d takes the echo line; one after it leaves it on standard output.
    ProcessResult a = tabcmd({"-n", "out.tab", "-d", midi});
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.out, "");
    EXPECT_EQ(read_file(dir.file("out.tab")), "DEBUG: on.\n" + report(debug));

    ProcessResult b = tabcmd({"-d", "-n", "out2.tab", midi});
    EXPECT_EQ(b.status, 1);
    EXPECT_EQ(b.out, "DEBUG: on.\n");
    EXPECT_EQ(read_file(dir.file("out2.tab")), report(debug));

    // Every -n creates its file; the last one gets the report.
    ProcessResult c = tabcmd({"-n", "first.tab", "-n", "last.tab", midi});
    EXPECT_EQ(c.status, 1);
    EXPECT_TRUE(std::filesystem::exists(dir.file("first.tab")));
    EXPECT_EQ(read_file(dir.file("first.tab")), "");
    EXPECT_EQ(read_file(dir.file("last.tab")), report({}));

    // A failing check after -n leaves the file with what was echoed so far.
    ProcessResult d = tabcmd({"-n", "left.tab", "-d", "-c", "5", midi});
    EXPECT_EQ(d.status, 255);
    EXPECT_EQ(d.out, "ERROR: Mininum TAB/line count must be >= 10.\n");
    EXPECT_EQ(read_file(dir.file("left.tab")), "DEBUG: on.\ntab_line_count: 5\n");

    // An error in the run goes to standard output, after what the file got so far.
    ProcessResult e = tabcmd({"-n", "run.tab", "-d", "missing.mid"});
    EXPECT_EQ(e.status, 255);
    EXPECT_EQ(e.out, "ERROR: Can't open MIDI file 'missing.mid'.\r\n\n");
    EXPECT_EQ(read_file(dir.file("run.tab")), "DEBUG: on.\n");
}

TEST_F(CommandLine, TheLastFileNameIsConverted) {
    dir.write("b.mid", song());
    ProcessResult r = tabcmd({"a.mid", "b.mid"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Filename:     b.mid\r\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("a.mid"), std::string::npos);
}

TEST_F(CommandLine, VersionLine) {
    ProcessResult a = tabcmd({"-v"});
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.out, kVersion);
    // No file is read, and the whole command line is parsed first.
    ProcessResult b = tabcmd({"-v", "missing.mid", "-n", "v.tab"});
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(b.out, "");
    EXPECT_EQ(read_file(dir.file("v.tab")), kVersion);
    ProcessResult c = tabcmd({"-d", "-V"});
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.out, "DEBUG: on.\n" + kVersion);
}

// An error raised during the run comes after everything the run wrote before it.
TEST_F(CommandLine, RunErrorsFollowTheOutputSoFar) {
    dir.write("type3.mid", MidiBuilder().header(3, 1, 96).track(cat({note_on(0, 64)})).bytes());
    ProcessResult a = tabcmd({"-o", "type3.mid"});
    EXPECT_EQ(a.status, 255);
    EXPECT_EQ(a.out, std::string(30, ' ') + "FRETLOOM Version 1.7\n" + std::string(40, ' ') +
                         "\n\n" +
                         "Filename:     type3.mid\r\nERROR: Unknown MIDI file type '3'.\n");

    dir.write("cut.mid",
              MidiBuilder().header(0, 1, 96).chunk_declaring("MTrk", 9, note_on(0, 64)).bytes());
    ProcessResult b = tabcmd({"-d", "cut.mid"});
    EXPECT_EQ(b.status, 255);
    EXPECT_EQ(b.out, "DEBUG: on.\n" +
                         crlf("MIDI: type 0.\nMIDI: tracks 1.\nMIDI: division 96.\nMIDI: track 1.\n"
                              "Track size '00 00 00 09'.\nMIDI: Track len 9.\n"
                              "MIDI: NOTE On: chan 0: n=64,v=64,dt=0.\nCH = 0.\n") +
                         "ERROR: Premature end of track: 4 bytes to go.\n");
}

// A file name of any length is used whole, in messages and in the report.
TEST_F(CommandLine, LongFileNames) {
    std::string missing(300, 'm');
    ProcessResult a = tabcmd({missing});
    EXPECT_EQ(a.status, 255);
    EXPECT_EQ(a.out, "ERROR: Can't open MIDI file '" + missing + "'.\r\n\n");

    std::string sub = dir.file(std::string(120, 'd'));
    std::filesystem::create_directory(sub);
    std::string path = sub + "/" + std::string(150, 's') + ".mid";
    dir.write(path.substr(dir.path().size() + 1), song());
    ProcessResult b = tabcmd({path});
    EXPECT_EQ(b.status, 1);
    EXPECT_NE(b.out.find("Filename:     " + path + "\r\n"), std::string::npos);

    std::string out = sub + "/nonexistent/" + std::string(200, 'o');
    ProcessResult c = tabcmd({"-n", out, path});
    EXPECT_EQ(c.status, 255);
    EXPECT_EQ(c.out, "ERROR: Can't write output midi file to '" + out + "'.\n");
}

TEST_F(CommandLine, WaitDoesNotChangeTheReportOrHang) {
    ProcessResult plain = tabcmd({"-c", "10", midi});
    // Lines to spare, too few lines, no newline at the end, nothing at all.
    for (const char* input : {"\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n", "\n", "x", ""}) {
        ProcessResult r = tabcmd({"-w", "-c", "10", midi}, input);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, plain.out);
    }
}

// --- Standard input, read in-process -------------------------------------------------

// A stream that hands out one byte per read and notes how much output had reached `out`
// at each read.
struct Keyboard {
    Keyboard(std::string typed, std::FILE* output) : input(std::move(typed)), out(output) {}
    std::string input;
    std::size_t at = 0;
    std::FILE* out;
    std::vector<long> output_sizes;

    std::FILE* open() {
        cookie_io_functions_t io{};
        io.read = [](void* c, char* buf, size_t) -> ssize_t {
            auto* k = static_cast<Keyboard*>(c);
            k->output_sizes.push_back(std::ftell(k->out));
            if (k->at >= k->input.size()) return 0;
            *buf = k->input[k->at++];
            return 1;
        };
        return fopencookie(this, "r", io);
    }
};

std::vector<char*> argv_of(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

TEST(StandardInput, UsagePauseReadsOneCharacter) {
    std::FILE* out = std::tmpfile();
    Keyboard keys("yes\n", out);
    std::FILE* in = keys.open();
    std::vector<std::string> args{"tabcmd"};
    EXPECT_EQ(cli::run_tabcmd(1, argv_of(args).data(), out, in), 255);
    EXPECT_EQ(std::fgetc(in), 'e');  // only the 'y' was taken
    std::fclose(in);
    std::fclose(out);
}

TEST(StandardInput, WaitAfterEachStaffReadsOneLine) {
    TempDir dir;
    Bytes notes;
    for (int i = 0; i < 20; ++i)
        notes = cat({notes, note_on(1, static_cast<uint8_t>(60 + i % 12))});
    std::string midi = dir.write("w.mid", MidiBuilder().header(0, 1, 96).track(notes).bytes());

    std::FILE* out = std::tmpfile();
    Keyboard keys("a\n\nlonger line\nrest", out);
    std::FILE* in = keys.open();
    std::vector<std::string> args{"tabcmd", "-w", "-c", "10", midi};
    EXPECT_EQ(cli::run_tabcmd(5, argv_of(args).data(), out, in), 1);
    // Three staves, three waits: each read happens with the staff already written out.
    std::rewind(out);
    std::string text;
    for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
    std::vector<long> staff_ends;
    // Each staff ends with its last row and a blank line.
    for (std::size_t at = text.find("Track 1:\r\n\r\n") + 12;
         (at = text.find("\r\n\r\n", at)) != std::string::npos; at += 4)
        staff_ends.push_back(static_cast<long>(at + 4));
    ASSERT_EQ(staff_ends.size(), 3u);
    const long s1 = staff_ends[0], s2 = staff_ends[1], s3 = staff_ends[2];
    std::vector<long> expected = {s1, s1, s2};
    for (int i = 0; i < 12; ++i) expected.push_back(s3);
    EXPECT_EQ(keys.output_sizes, expected);
    EXPECT_EQ(std::fgetc(in), 'r');  // what follows the third line stays unread
    std::fclose(in);
    std::fclose(out);
}

TEST(StandardInput, WaitEndsAtTheEndOfInput) {
    std::FILE* in = fmemopen(const_cast<char*>("no newline"), 10, "r");
    cli::ConsoleFrontend console(std::tmpfile(), in);
    console.wait_for_line();
    EXPECT_EQ(std::fgetc(in), EOF);
    console.wait_for_line();  // and returns at once after it
    std::fclose(in);
    std::fclose(console.out());
}

}  // namespace
}  // namespace fretloom::test
