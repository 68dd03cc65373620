// tabcmd's long options: what each sets, the messages for bad values, --help and
// --version; the documented flags around them keep their meaning.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "cli/command_line.h"
#include "cli/long_options.h"
#include "cli/usage_text.h"
#include "support/midi_builder.h"
#include "support/process.h"

namespace fretloom::test {
namespace {

// The settings parse_options makes of `args` (a file name is added), in-process.
RunSettings parsed(std::vector<std::string> args) {
    args.insert(args.begin(), "tabcmd");
    args.push_back("song.mid");
    // The pointers are taken only once the program name and the file name are in place: inserting
    // into the vector can move its strings, and pointers collected earlier would then dangle. args
    // is a copy of the caller's list, so nothing here reaches the table of cases.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // Console and output sink share one temporary file, so whatever parsing prints stays out of
    // the test's own output; nothing reads it back. Only the settings leave this function.
    std::FILE* out = std::tmpfile();
    cli::ConsoleFrontend console(out, stdin);
    cli::CommandLine line;
    line.output_file = std::make_unique<FileSink>(out, false);
    cli::parse_options(static_cast<int>(argv.size()), argv.data(), line, console);
    std::fclose(out);
    return line.settings;
}

// Each case states a difference from the defaults: a fresh RunSettings is changed by the case's
// function and compared as a whole with what parsing gave. So an option that also altered some
// other compared setting fails here too.
TEST(LongOptions, EachSetsItsSetting) {
    struct Case {
        std::vector<std::string> args;
        // Turns default settings into the expected ones. An empty body claims that the option
        // leaves the defaults as they are, as for --format=report and --capo=0.
        std::function<void(RunSettings&)> expect;
    };
    // Channels are expected as a bit mask with channel n at bit n-1: 16,2-3 gives 0x8000 + 0x0002
    // + 0x0004 = 0x8006, and 1-16 fills all sixteen bits. A repeated option replaces the earlier
    // value instead of adding to it, so --tracks=1 followed by --tracks=7 leaves only 7.
    const Case cases[] = {
        {{"--fingering=playable"}, [](RunSettings& s) { s.fingering = Fingering::playable; }},
        {{"--fingering=playable", "--fingering=classic"},
         [](RunSettings& s) { s.fingering = Fingering::classic; }},
        {{"--format=ascii"}, [](RunSettings& s) { s.format = OutputFormat::ascii; }},
        {{"--format=json"}, [](RunSettings& s) { s.format = OutputFormat::json; }},
        {{"--format=report"}, [](RunSettings&) {}},
        {{"--fingering=playable", "--tuning=D2,A2,D3,G3,B3,E4"},
         [](RunSettings& s) {
             s.fingering = Fingering::playable;
             // Pitches become MIDI numbers as 12 * (octave + 1) plus the step above C: D2 is 12 *
             // 3 + 2 = 38 and E4 is 12 * 5 + 4 = 64.
             s.open_strings = {38, 45, 50, 55, 59, 64};
         }},
        // Names in either case, sharps and flats, MIDI numbers, octave -1.
        {{"--fingering=playable", "--tuning=e2,Bb1,F#3,127,0,C-1", "--format=json"},
         [](RunSettings& s) {
             s.fingering = Fingering::playable;
             // The list keeps the order given, even where it falls (40, then 34), and equal
             // pitches may repeat. Bb1 is 12 * 2 + 10 = 34, F#3 is 12 * 4 + 6 = 54, and C-1 is 0,
             // the lowest MIDI pitch.
             s.open_strings = {40, 34, 54, 127, 0, 0};
             s.format = OutputFormat::json;
         }},
        {{"--format=ascii", "--fingering=playable", "--tuning=E1,A1,D2,G2"},
         [](RunSettings& s) {
             s.fingering = Fingering::playable;
             s.format = OutputFormat::ascii;
             // The number of strings follows the list, with no filling up to six.
             s.open_strings = {28, 33, 38, 43};
         }},
        {{"--fingering=playable", "--tuning=B1,E2,A2,D3,G3,B3,E4,A4", "--format=json"},
         [](RunSettings& s) {
             s.fingering = Fingering::playable;
             s.open_strings = {35, 40, 45, 50, 55, 59, 64, 69};
             s.format = OutputFormat::json;
         }},
        {{"--capo=0"}, [](RunSettings&) {}},
        {{"--capo=12"}, [](RunSettings& s) { s.capo = 12; }},
        {{"--tracks=2"}, [](RunSettings& s) { s.tracks = {2}; }},
        {{"--tracks=2,4-6,3"},
         [](RunSettings& s) {
             // Single tracks and ranges stay in command-line order, neither sorted nor merged: 3
             // remains last although it is lower than 4-6.
             s.tracks = {2, {4, 6}, 3};
         }},
        {{"--tracks=1", "--tracks=7"}, [](RunSettings& s) { s.tracks = {7}; }},
        // Ranges stay ranges, however wide or many.
        {{"--tracks=1-32767,1-32767"},
         [](RunSettings& s) {
             // Two identical ranges stay two entries; duplicates are not folded.
             s.tracks = {{1, 32767}, {1, 32767}};
         }},
        {{"--channels=1"}, [](RunSettings& s) { s.channels = 0x0001; }},
        {{"--channels=16,2-3"}, [](RunSettings& s) { s.channels = 0x8006; }},
        {{"--channels=1-16"}, [](RunSettings& s) { s.channels = 0xFFFF; }},
        {{"--no-drums"}, [](RunSettings& s) { s.no_drums = true; }},
        {{"--split-channels"}, [](RunSettings& s) { s.split_channels = true; }},
        {{"--width=40"}, [](RunSettings& s) { s.width = 40; }},
        {{"--width=132"}, [](RunSettings& s) { s.width = 132; }},
        {{"--threads=1"}, [](RunSettings& s) { s.threads = 1; }},
        {{"--threads=256"}, [](RunSettings& s) { s.threads = 256; }},
        // Long options mix with the documented flags, which keep their meaning.
        {{"-g", "1", "--capo=2", "-h", "--no-drums", "-c", "30"},
         [](RunSettings& s) {
             // -g sets tuning, a separate setting from the open_strings that --tuning fills. -h
             // turns chords on here and is no short form of --help.
             s.tuning = 1;
             s.capo = 2;
             s.show_chord = 1;
             s.no_drums = true;
             s.tab_line_count = 30;
         }},
    };
    for (const Case& c : cases) {
        RunSettings expected;
        c.expect(expected);
        // The message shows just the first argument, which several cases share
        // (--fingering=playable, for one), so the later arguments are needed to tell which case
        // failed.
        EXPECT_TRUE(parsed(c.args) == expected) << c.args[0];
    }
}

TEST(LongOptions, BadValuesAreOneErrorLine) {
    struct Case {
        std::vector<std::string> args;
        // The message without the "ERROR: " prefix and the line end, which the loop adds.
        std::string out;
    };
    // The pitch sums behind the messages: -t is subtracted and the capo added, so 0 - 40 = -40,
    // 127 + 40 + 12 = 179 and G9 with capo 1 is 127 + 1 = 128. Strings count from the high end, so
    // the first pitch of a four-string list is string 4; when all six are out of range, string 6
    // is the one named. G#9 would be 128, one past the last MIDI pitch, and so is refused as a
    // name.
    const Case cases[] = {
        {{"--fingering=fast"}, "--fingering must be classic or playable, not 'fast'."},
        {{"--fingering"}, "--fingering needs a value: --fingering=..."},
        {{"--format=txt"}, "--format must be report, ascii, json or musicxml, not 'txt'."},
        {{"--format=JSON"}, "--format must be report, ascii, json or musicxml, not 'JSON'."},
        {{"--format="}, "--format must be report, ascii, json or musicxml, not ''."},
        {{"--capo=13"}, "--capo must be a fret from 0 to 12, not '13'."},
        {{"--capo=-1"}, "--capo must be a fret from 0 to 12, not '-1'."},
        {{"--capo=2x"}, "--capo must be a fret from 0 to 12, not '2x'."},
        {{"--capo"}, "--capo needs a value: --capo=..."},
        {{"--width=39"}, "--width must be a number of characters from 40 to 10000, not '39'."},
        {{"--width=99999"},
         "--width must be a number of characters from 40 to 10000, not '99999'."},
        {{"--threads=0"}, "--threads must be a number of threads from 1 to 256, not '0'."},
        {{"--threads=257"}, "--threads must be a number of threads from 1 to 256, not '257'."},
        {{"--tracks=0"},
         "--tracks must list track numbers from 1 as the report counts them, such as 2,4-6, "
         "not '0'."},
        {{"--tracks=6-4"},
         "--tracks must list track numbers from 1 as the report counts them, such as 2,4-6, "
         "not '6-4'."},
        {{"--tracks=2,,3"},
         "--tracks must list track numbers from 1 as the report counts them, such as 2,4-6, "
         "not '2,,3'."},
        {{"--channels=17"},
         "--channels must list MIDI channels from 1 to 16, such as 1,3-4, not '17'."},
        {{"--channels=0-3"},
         "--channels must list MIDI channels from 1 to 16, such as 1,3-4, not '0-3'."},
        {{"--no-drums=yes"}, "--no-drums takes no value."},
        {{"--help=all"}, "--help takes no value."},
        {{"--tuning=E2,A2,D3,G3,B3,H4", "--format=json"},
         "'H4' in --tuning is not a pitch: give names such as E2, F#3 or Bb1, or MIDI numbers "
         "from 0 to 127, low to high, separated by commas."},
        {{"--tuning=E2,A2,D3,G3,B3,G#9", "--format=json"},
         "'G#9' in --tuning is not a pitch: give names such as E2, F#3 or Bb1, or MIDI numbers "
         "from 0 to 127, low to high, separated by commas."},
        {{"--tuning=E2,A2,D3", "--format=json"},
         "--tuning gives 3 pitches: it needs 4 to 8, one per string, low to high."},
        {{"--tuning=E2,A2,D3,G3,B3,E4,A4,D5,G5", "--format=ascii"},
         "--tuning gives 9 pitches: it needs 4 to 8, one per string, low to high."},
        // The report's staff has six rows, whatever order the options come in.
        {{"--tuning=E1,A1,D2,G2"},
         "The report's staff has six strings, but --tuning gives 4: use --format=ascii or "
         "--format=json for other string counts."},
        {{"--format=json", "--tuning=E1,A1,D2,G2", "--format=report"},
         "The report's staff has six strings, but --tuning gives 4: use --format=ascii or "
         "--format=json for other string counts."},
        // The documented placement has pitches of its own.
        {{"--tuning=D2,A2,D3,G3,B3,E4"},
         "--tuning gives real guitar pitches: use it with --fingering=playable."},
        // Every string stays a MIDI pitch after -t and the capo (the file is not read).
        {{"--fingering=playable", "--tuning=0,0,0,0", "--format=json", "-t", "40"},
         "String 4 would sound at pitch -40 after the transposition and the capo: every "
         "string must stay within MIDI's 0 to 127."},
        {{"--fingering=playable", "--tuning=127,127,127,127,127,127", "-t", "-40", "--capo=12"},
         "String 6 would sound at pitch 179 after the transposition and the capo: every "
         "string must stay within MIDI's 0 to 127."},
        {{"--fingering=playable", "--tuning=E2,A2,D3,G3,B3,G9", "--capo=1", "--format=ascii"},
         "String 1 would sound at pitch 128 after the transposition and the capo: every "
         "string must stay within MIDI's 0 to 127."},
        {{"-t", "-40", "--capo=12"},
         "String 1 would sound at pitch 128 after the transposition and the capo: every "
         "string must stay within MIDI's 0 to 127."},
        // Checks run in command-line order with the documented ones.
        {{"-c", "5", "--capo=13"}, "Mininum TAB/line count must be >= 10."},
        {{"--capo=13", "-c", "5"}, "--capo must be a fret from 0 to 12, not '13'."},
    };
    // song.mid is never created in this folder: each error has to come from the options alone,
    // before the file matters.
    TempDir dir;
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("song.mid");
        ProcessResult r = run_tabcmd(args, "", dir.path());
        EXPECT_EQ(r.status, 255) << c.args[0];
        // Standard output is compared whole, so a second error line or any usage text after the
        // message would fail the case.
        EXPECT_EQ(r.out, "ERROR: " + c.out + "\n") << c.args[0];
    }
}

// An option given twice, or one the format or fingering chosen does not use: a line on
// standard error each, and the run goes on (the last one counts).
TEST(LongOptions, OptionsWithoutEffectAreNamed) {
    TempDir dir;
    // These runs go on to convert, so unlike the error cases they need a file that exists.
    dir.write("song.mid",
              MidiBuilder().header(0, 1, 96).track(cat({note_on(0, 64), end_of_track()})).bytes());
    struct Case {
        std::vector<std::string> args;
        // All of standard error; empty means that no warning may appear.
        std::string err;
    };
    // Whether an option has an effect depends on the whole command line: --threads is accepted
    // without --fingering=playable when --format=ascii and --rhythm are both there, but not with
    // --format=ascii and --fingering=classic. Repeats give one line per option, not per
    // repetition: --capo appears three times and is named once.
    const Case cases[] = {
        {{"--format=json"}, ""},
        {{"--format=ascii", "--width=60", "--fingering=playable", "--threads=2"}, ""},
        {{"--width=60"}, "WARNING: --width does nothing without --format=ascii.\n"},
        {{"--format=json", "--width=60"},
         "WARNING: --width does nothing without --format=ascii.\n"},
        {{"--threads=2", "--format=ascii", "--fingering=classic"},
         "WARNING: --threads does nothing without --fingering=playable.\n"},
        {{"--threads=2"}, "WARNING: --threads does nothing without --fingering=playable.\n"},
        {{"--rhythm"}, "WARNING: --rhythm does nothing without --format=ascii.\n"},
        {{"--format=ascii", "--rhythm", "--threads=2"}, ""},
        {{"--format=json", "--capo=2", "--format=ascii", "--no-drums", "--capo=3", "--no-drums",
          "--capo=4"},
         "WARNING: --format is given more than once: the last one counts.\n"
         "WARNING: --capo is given more than once: the last one counts.\n"
         "WARNING: --no-drums is given more than once: the last one counts.\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("song.mid");
        ProcessResult r = run_tabcmd(args, "", dir.path());
        // Status 1 is what a completed conversion returns, not a failure; errors give 255, and
        // --help and --version give 0.
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
    }
    // The output is the one without the option that does nothing.
    EXPECT_EQ(run_tabcmd({"--width=60", "song.mid"}, "", dir.path()).out,
              run_tabcmd({"song.mid"}, "", dir.path()).out);
}

TEST(LongOptions, UnknownOnesGiveTheUsageText) {
    // Names must match completely and in lower case: a missing letter, an added letter or digit,
    // or a capital makes the option unknown. A bare -- is unknown too, not an end-of-options mark.
    for (const char* option : {"--", "--bogus", "--Format=json", "--no-drum", "--tracks2",
                               "--formats=json", "--capo2"}) {
        // The newline answers the "Press return to continue" pause inside the usage text.
        ProcessResult r = run_tabcmd({option, "song.mid"}, "\n");
        EXPECT_EQ(r.status, 255) << option;
        EXPECT_EQ(r.out, kUsage) << option;
    }
    // As a flag's value an argument with two minus signs is only a value.
    TempDir dir;
    // -n takes the next argument as its output file name whatever it looks like, so the version
    // text from -v ends up in a file called --format=json.
    ProcessResult r = run_tabcmd({"-n", "--format=json", "-v"}, "", dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir.file("--format=json")),
              "\nThis is version 1.7 of FRETLOOM, completed 05/18/95.\n");
}

TEST(LongOptions, HelpShowsEveryOptionWithoutPausing) {
    const std::string pause = "\n Press return to continue: \n";
    std::string documented = kUsage;
    // The pause text must occur in kUsage exactly as written above: if find fails, erase throws
    // std::out_of_range and the test stops here.
    documented.erase(documented.find(pause), pause.size());
    // Anywhere on the command line, with or without a file, and whatever came before.
    for (std::vector<std::string> args : {std::vector<std::string>{"--help"},
                                          {"song.mid", "--help"},
                                          {"-h", "--help", "--bogus"},
                                          {"--format=json", "--help", "-c", "5"}}) {
        // What follows --help must not turn into an error, neither the unknown --bogus nor the -c
        // 5 that is refused elsewhere.
        ProcessResult r = run_tabcmd(args, "x");
        EXPECT_EQ(r.status, 0) << args[0];
        EXPECT_EQ(r.out, documented + cli::long_options_help());
    }
    const std::string help = cli::long_options_help();
    for (const char* name :
         {"--fingering=classic|playable", "--tuning=", "--capo=N",
          "--tracks=", "--channels=", "--no-drums", "--split-channels",
          "--format=report|ascii|json|musicxml", "--width=N", "--threads=N", "--help", "--version"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
    std::size_t start = 0;
    // Walks the help line by line; end - start leaves out the newline, so 79 visible characters
    // pass and 80 fail.
    for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
}

TEST(LongOptions, VersionIsOneLine) {
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--version"}, {"-d", "--version"}, {"--version", "-c", "5"}}) {
        ProcessResult r = run_tabcmd(args);
        EXPECT_EQ(r.status, 0);
        const std::string line = "tabcmd (FRETLOOM) " FRETLOOM_VERSION "\n";
        // Only the end of the output is compared, which leaves room for anything an earlier option
        // such as -d prints. Output shorter than the line would make the unsigned subtraction
        // wrap, and substr would throw.
        EXPECT_EQ(r.out.substr(r.out.size() - line.size()), line);
    }
    // Given alone, --version must print this line and nothing else.
    EXPECT_EQ(run_tabcmd({"--version"}).out, "tabcmd (FRETLOOM) " FRETLOOM_VERSION "\n");
}

}  // namespace
}  // namespace fretloom::test
