// The report's own blocks in both programs: banner, information block, the blocks chosen
// by the settings, track separators and the transposition advice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/run_context.h"
#include "engine/write/report.h"
#include "support/conversion.h"
#include "support/process.h"

namespace fretloom::test {
namespace {

// Runs print_center alone, on a context with default settings, and returns what reached the memory
// sink, padding and line end included. The context, sink and frontend are built anew for each
// call, so no text carries over from one expectation to the next.
std::string centred(Program program, const std::string& text) {
    MemorySink sink;
    RecordingFrontend frontend(false);
    RunContext ctx(program, RunSettings{}, frontend, sink);
    print_center(ctx, text.c_str());
    // Output is held in ctx.out until it is flushed; sink.text read before this could lack some or
    // all of the line.
    ctx.out.flush();
    return sink.text;
}

// The banner exactly as the program prints it. The tests below use it as the expected start of a
// report and its length as the offset of the first block, so the literal banner text is pinned for
// them in BannerOfEachProgram alone.
std::string header_of(Program program) {
    MemorySink sink;
    RecordingFrontend frontend(false);
    RunContext ctx(program, RunSettings{}, frontend, sink);
    print_header(ctx);
    ctx.out.flush();
    return sink.text;
}

// The default key, 76, is the open top string in the standard tuning, as the staff of track 1 in
// the separator test shows. The type is a parameter so that a test can also declare one the report
// doesn't know.
Bytes one_note_file(uint8_t key = 76, uint16_t type = 0) {
    return MidiBuilder().header(type, 1, 96).track(cat({note_on(0, key), end_of_track()})).bytes();
}

// The advice block of a run over notes `keys` (one track, one note a quarter apart).
std::string advice(Program program, std::vector<uint8_t> keys, RunSettings s = {}) {
    // Every note has a delta of 96 at 96 ticks to the quarter, so the first one also sounds a
    // quarter after the start, not at tick 0.
    Bytes events;
    for (uint8_t key : keys) events = cat({events, note_on(96, key)});
    // With adjust on and printing off the report is the banner followed by the advice. That is why
    // cutting the banner off below leaves the advice block alone.
    s.adjust = 1;
    s.doprint = 0;
    Conversion c = convert(
        MidiBuilder().header(0, 1, 96).track(cat({events, end_of_track()})).bytes(), s, program);
    EXPECT_EQ(c.result, 1);
    std::string head = header_of(program);
    EXPECT_EQ(c.text.substr(0, head.size()), head);
    return c.text.substr(head.size());
}

// The padding is (80 - length) / 2, rounded down: 40 spaces for an empty text, 77 / 2 = 38 for
// three characters, 1 for 78 and 0 for 79. Nothing is added on the right, and the line end depends
// on the program.
TEST(PrintCenter, CentresOnEightyColumns) {
    EXPECT_EQ(centred(Program::tabcmd, ""), std::string(40, ' ') + "\n");
    EXPECT_EQ(centred(Program::tab, ""), std::string(40, ' ') + "\r\n");
    EXPECT_EQ(centred(Program::tabcmd, "abc"), std::string(38, ' ') + "abc\n");
    EXPECT_EQ(centred(Program::tab, std::string(79, 'x')), std::string(79, 'x') + "\r\n");
    EXPECT_EQ(centred(Program::tab, std::string(78, 'x')), " " + std::string(78, 'x') + "\r\n");
    // From 80 characters on there is no padding, and a longer text is written whole, neither cut
    // nor wrapped.
    EXPECT_EQ(centred(Program::tabcmd, std::string(80, 'x')), std::string(80, 'x') + "\n");
    EXPECT_EQ(centred(Program::tabcmd, std::string(120, 'x')), std::string(120, 'x') + "\n");
}

// The title has 20 characters, hence 30 spaces; the 40 spaces below it are an empty text centred.
// The programs differ in version, line end and one more blank line in the window program. The
// command line's banner has bare \n, while the blocks that follow it end in \r\n in both programs.
TEST(PrintHeader, BannerOfEachProgram) {
    EXPECT_EQ(header_of(Program::tabcmd),
              std::string(30, ' ') + "FRETLOOM Version 1.7\n" + std::string(40, ' ') + "\n\n");
    EXPECT_EQ(header_of(Program::tab), std::string(30, ' ') + "FRETLOOM Version 1.8\r\n" +
                                           std::string(40, ' ') + "\r\n\r\n\r\n");
}

// The name is the key modulo 12 and the octave is the key divided by 12, counted from C0 at key 0:
// 70 is 5 * 12 + 10, so A#5. Keys outside 0 to 127 give "None", a case the advice block meets when
// no note was stored (255).
TEST(NoteName, NamesKeysAndNoneOutsideTheRange) {
    EXPECT_STREQ(note_name(0), "C0");
    EXPECT_STREQ(note_name(1), "C#0");
    EXPECT_STREQ(note_name(11), "B0");
    EXPECT_STREQ(note_name(12), "C1");
    EXPECT_STREQ(note_name(52), "E4");
    EXPECT_STREQ(note_name(60), "C5");
    EXPECT_STREQ(note_name(70), "A#5");
    EXPECT_STREQ(note_name(127), "G10");
    EXPECT_STREQ(note_name(128), "None");
    EXPECT_STREQ(note_name(255), "None");
    EXPECT_STREQ(note_name(-1), "None");
}

// Both tracks count in "Tracks", but the one holding just a name counts as empty too. Only the
// information block is compared, cut out by its length after the banner, because the staves follow
// it. The path must appear as it was passed, directory included.
TEST(InformationBlock, TypesTracksAndEmptyTracks) {
    struct Case {
        uint16_t type;
        const char* line;
    };
    for (Case c : {Case{0, "Type:         Single Multi-Channel Track"},
                   Case{1, "Type:         Multiple Simultaneous Tracks"},
                   Case{2, "Type:         Multiple Independent Tracks"}}) {
        Bytes file = MidiBuilder()
                         .header(c.type, 2, 96)
                         .track(cat({meta(0, 0x03, "conductor"), end_of_track()}))
                         .track(cat({note_on(0, 76), end_of_track()}))
                         .bytes();
        for (Program program : {Program::tabcmd, Program::tab}) {
            Conversion conv = convert(file, {}, program, "dir/song.mid");
            std::string block = crlf("Filename:     dir/song.mid\n" + std::string(c.line) +
                                     "\nTracks:       2\nEmpty Tracks: 1\n\n");
            EXPECT_EQ(conv.text.substr(header_of(program).size(), block.size()), block);
        }
    }
}

// The report gets as far as the file name and stops at the type line, with one message recorded.
// The two programs report the failure differently: the window program results in 0, the command
// line in -1.
TEST(InformationBlock, AnUnknownTypeStopsTheReport) {
    RunSettings s;
    s.override = 1;
    // The type is shown as a signed 16-bit number: 0x8003 is 32771, and 32771 - 65536 = -32765.
    for (uint16_t type : {uint16_t{3}, uint16_t{0x8003}}) {
        std::string message =
            type == 3 ? "Unknown MIDI file type '3'." : "Unknown MIDI file type '-32765'.";
        Conversion tab = convert(one_note_file(76, type), s, Program::tab);
        EXPECT_EQ(tab.result, 0);
        EXPECT_EQ(tab.errors, std::vector<std::string>{message});
        EXPECT_EQ(tab.text, header_of(Program::tab) + "Filename:     test.mid\r\n");

        Conversion cmd = convert(one_note_file(76, type), s, Program::tabcmd);
        EXPECT_EQ(cmd.result, -1);
        EXPECT_EQ(cmd.errors, std::vector<std::string>{message});
        EXPECT_EQ(cmd.text, header_of(Program::tabcmd) + "Filename:     test.mid\r\n");
    }
}

// A file without tracks is still a success. The last blank line is the one that closes the
// tablature in other reports; it is written even when there was no staff before it.
TEST(ReportBlocks, NoTracksDeclared) {
    Bytes file = MidiBuilder().header(1, 0, 96).bytes();
    for (Program program : {Program::tabcmd, Program::tab}) {
        Conversion c = convert(file, {}, program);
        EXPECT_EQ(c.result, 1);
        EXPECT_EQ(c.text, header_of(program) + crlf("Filename:     test.mid\n"
                                                    "Type:         Multiple Simultaneous Tracks\n"
                                                    "Tracks:       0\n"
                                                    "Empty Tracks: 0\n"
                                                    "\n"
                                                    "\n"));
    }
}

// Tracks keep their number in the file, so the third is "Track 3" although the second has no
// notes. An empty track gets neither header nor staff. Key 76 lies on the top row and 52 on the
// bottom row, both at fret 0.
TEST(ReportBlocks, OneSeparatorBeforeEveryTrackInTheWindowOnly) {
    Bytes file = MidiBuilder()
                     .header(1, 3, 96)
                     .track(cat({note_on(0, 76), end_of_track()}))
                     .track(cat({meta(0, 0x03, "empty"), end_of_track()}))
                     .track(cat({note_on(0, 52), end_of_track()}))
                     .bytes();
    const std::string staff1 =
        crlf("|---0---|\n|Z-----Z|\n|E-----E|\n|K-----K|\n|O-----O|\n|-------|\n\n");
    const std::string staff3 =
        crlf("|-------|\n|Z-----Z|\n|E-----E|\n|K-----K|\n|O-----O|\n|---0---|\n\n");
    const std::string info = crlf(
        "Filename:     test.mid\n"
        "Type:         Multiple Simultaneous Tracks\n"
        "Tracks:       3\n"
        "Empty Tracks: 1\n\n");
    // The window program writes this byte for the empty track as well, which is why two stand in a
    // row before track 3. The command line writes none.
    const std::string sep = "\xFA";

    Conversion tab = convert(file, {}, Program::tab);
    EXPECT_EQ(tab.text, header_of(Program::tab) + info + sep + crlf("Track 1:\n\n") + staff1 + sep +
                            sep + crlf("Track 3:\n\n") + staff3 + "\r\n");
    Conversion cmd = convert(file, {}, Program::tabcmd);
    EXPECT_EQ(cmd.text, header_of(Program::tabcmd) + info + crlf("Track 1:\n\n") + staff1 +
                            crlf("Track 3:\n\n") + staff3 + "\r\n");

    // raw: no information block and no track headers; the separators stay.
    RunSettings raw;
    // In raw mode a blank line takes the place of each "Track n:" header and the blank line under
    // it; the staves themselves are the same.
    raw.raw = 1;
    EXPECT_EQ(
        convert(file, raw, Program::tab).text,
        header_of(Program::tab) + sep + "\r\n" + staff1 + sep + sep + "\r\n" + staff3 + "\r\n");
}

// Printing off drops the information block as well as the staves. Chords are gathered while staves
// are written, so that summary is empty here, whereas the lowest and highest notes are known from
// the reading and the advice still works.
TEST(ReportBlocks, WithoutTablatureOnlyTheChosenBlocksFollowTheHeader) {
    Bytes file = MidiBuilder()
                     .header(1, 1, 96)
                     .track(cat({note_on(0, 60), note_on(0, 64), note_on(0, 67), end_of_track()}))
                     .bytes();
    RunSettings s;
    s.doprint = 0;
    for (Program program : {Program::tabcmd, Program::tab}) {
        EXPECT_EQ(convert(file, s, program).text, header_of(program));
        RunSettings chords = s;
        chords.show_chord = 1;
        // No staff was written, so no chord was named.
        EXPECT_EQ(convert(file, chords, program).text,
                  header_of(program) + crlf("Chords:\n\n  None.\n\n"));
    }
    RunSettings both = s;
    both.show_chord = 1;
    both.adjust = 1;
    // With both blocks on, the chords come before the notes. The lowest key is 60 and the open low
    // string is 52, so the advice is 52 - 60 = -8.
    EXPECT_EQ(
        convert(file, both, Program::tabcmd).text,
        header_of(Program::tabcmd) + crlf("Chords:\n\n  None.\n\n"
                                          "Notes:\n------\n\n"
                                          "Lowest note:  C5.\n"
                                          "Highest note: G5.\n"
                                          "Lowest note isn't low.  Suggest option: '-t -8'.\n\n"));
}

// Keys 60, 64, 67 make C, and 61, 64, 68 a quarter later make C sharp minor, which the window
// program spells "C#m" and the command line "Cm#". Only fragments are searched for, so other
// changes to the staves or diagrams don't break this test.
TEST(ReportBlocks, ChordSummaryListsTheChordsOfTheStaves) {
    Bytes file = MidiBuilder()
                     .header(1, 1, 96)
                     .track(cat({note_on(0, 60), note_on(0, 64), note_on(0, 67), note_on(96, 61),
                                 note_on(0, 64), note_on(0, 68), end_of_track()}))
                     .bytes();
    RunSettings s;
    s.raw = 1;
    s.show_chord = 1;
    Conversion tab = convert(file, s, Program::tab);
    EXPECT_NE(tab.text.find("\r\n\r\nChords:\r\n\r\n C :\r\n"), std::string::npos) << tab.text;
    EXPECT_NE(tab.text.find("\r\n\r\nC#m:\r\no|------\r\n"), std::string::npos) << tab.text;
    Conversion cmd = convert(file, s, Program::tabcmd);
    EXPECT_NE(cmd.text.find("\r\n\r\nCm#:\r\no|------\r\n"), std::string::npos) << cmd.text;
    EXPECT_EQ(cmd.text.substr(cmd.text.size() - 4), "\r\n\r\n");
}

// The number suggested is the open low string minus the transposition in force minus the lowest
// key. Above zero the note is "low", below zero it "isn't low", and at zero nothing is suggested.
// The window program adds an apostrophe to note names and ends the block with one line end fewer.
TEST(Advice, EveryLineOfBothPrograms) {
    struct Case {
        std::vector<uint8_t> keys;
        int16_t tuning;
        int16_t transpose;
        const char* tabcmd;
        const char* tab;
    };
    // The open low string is 52 for tuning 0 and 50 for tunings 1 to 3. Examples: 52 - 0 - 48 = 4;
    // with a transposition of 4, 52 - 4 - 48 = 0; in the widest case 50 - 40 - 0 = 10; without
    // notes 52 - 0 - 255 = -203.
    const Case cases[] = {
        {{60, 48, 72},
         0,
         0,
         "Lowest note:  C4.\nHighest note: C6.\nLowest note is low!  Suggest option: '-t 4'.\n\n",
         "Lowest note:  C4'.\nHighest note: C6'.\nLowest note is low!  Suggest option: '-t 4'.\n"},
        {{60, 48, 72},
         0,
         4,
         "Lowest note:  C4.\nHighest note: C6.\nSuggestion: No transpose values needed.\n\n",
         "Lowest note:  C4'.\nHighest note: C6'.\nSuggest: No transpose option necessary.\n"},
        {{55, 79},
         0,
         0,
         "Lowest note:  G4.\nHighest note: G6.\nLowest note isn't low.  Suggest option: '-t "
         "-3'.\n\n",
         "Lowest note:  G4'.\nHighest note: G6'.\nLowest note isn't low.  Suggest option: '-t "
         "-3'.\n"},
        {{52},
         0,
         0,
         "Lowest note:  E4.\nHighest note: E4.\nSuggestion: No transpose values needed.\n\n",
         "Lowest note:  E4'.\nHighest note: E4'.\nSuggest: No transpose option necessary.\n"},
        // The transposition in force is part of the open low string (50 + 2).
        {{48},
         1,
         -2,
         "Lowest note:  C4.\nHighest note: C4.\nLowest note is low!  Suggest option: '-t 4'.\n\n",
         "Lowest note:  C4'.\nHighest note: C4'.\nLowest note is low!  Suggest option: '-t 4'.\n"},
        {{50},
         2,
         0,
         "Lowest note:  D4.\nHighest note: D4.\nSuggestion: No transpose values needed.\n\n",
         "Lowest note:  D4'.\nHighest note: D4'.\nSuggest: No transpose option necessary.\n"},
        {{0, 127},
         3,
         40,
         "Lowest note:  C0.\nHighest note: G10.\nLowest note is low!  Suggest option: '-t 10'.\n\n",
         "Lowest note:  C0'.\nHighest note: G10'.\nLowest note is low!  Suggest option: '-t "
         "10'.\n"},
        // No note stored: the lowest note is still 255.
        {{},
         0,
         0,
         "Lowest note:  None.\nHighest note: C0.\nLowest note isn't low.  Suggest option: '-t "
         "-203'.\n\n",
         "Lowest note:  None'.\nHighest note: C0'.\nLowest note isn't low.  Suggest option: '-t "
         "-203'.\n"},
    };
    for (const Case& c : cases) {
        RunSettings s;
        s.tuning = c.tuning;
        s.transpose = c.transpose;
        // Names the failing case by its expected text, since all cases share the two expectations
        // below.
        SCOPED_TRACE(c.tabcmd);
        EXPECT_EQ(advice(Program::tabcmd, c.keys, s),
                  crlf(std::string("Notes:\n------\n\n") + c.tabcmd));
        EXPECT_EQ(advice(Program::tab, c.keys, s), crlf(std::string("Notes:\n------\n\n") + c.tab));
    }
}

TEST(Advice, AKeyNumberAbove127IsShownAsNone) {
    // A data byte of 0x90 read as the key number of a note on: key 144 is stored.
    Bytes file = MidiBuilder()
                     .header(0, 1, 96)
                     .track({0x00, 0x90, 0x90, 0x40, 0x00, 0xFF, 0x2F, 0x00})
                     .bytes();
    RunSettings s;
    s.adjust = 1;
    Conversion c = convert(file, s);
    EXPECT_EQ(c.result, 1);
    // The one note is both lowest and highest, and the number is still worked out from its key: 52
    // - 144 = -92. Printing is on in this run, so only the end of the report is compared.
    std::string tail = crlf(
        "Notes:\n------\n\n"
        "Lowest note:  None.\n"
        "Highest note: None.\n"
        "Lowest note isn't low.  Suggest option: '-t -92'.\n\n");
    // Must stop the test on failure: the sizes are unsigned, so with a shorter text the
    // subtraction below would wrap round and substr would throw.
    ASSERT_GE(c.text.size(), tail.size());
    EXPECT_EQ(c.text.substr(c.text.size() - tail.size()), tail);
}

// A small song for the whole-report tests: a conductor track with no notes, a guitar part
// with chords, marks, a too-low note and a second channel, and a bass part.
Bytes small_song() {
    // At 96 ticks to the quarter a bar of four quarters is 384 ticks: the G chord falls on 384,
    // the low note on 576, the C# chord on 768, and the track ends at 1152, after three bars. Note
    // names in these comments count octaves one lower than note_name does: key 40 is E2 here but
    // "E3" there. Changing any event changes the golden reports of all three tests below.
    Bytes guitar = cat({meta(0, 0x03, "Guitar"),
                        meta(0, 0x02, "(c) FRETLOOM test"),
                        meta(0, 0x04, "Steel guitar"),
                        // C major, open position
                        note_on(0, 60, 80),
                        note_on(0, 64, 80),
                        note_on(0, 67, 80),
                        note_on(0, 72, 80),
                        note_on(0, 76, 80),
                        // E F G on the high string; a sustain controller marks the E
                        note_on(96, 76, 80),
                        {0x00, 0xB0, 0x40, 0x7F},
                        note_on(96, 77, 80),
                        note_on(96, 79, 80),
                        // G major after the bar, then E2, below the low string
                        note_on(96, 55, 80),
                        note_on(0, 59, 80),
                        note_on(0, 62, 80),
                        note_on(0, 67, 80),
                        note_on(0, 71, 80),
                        note_on(0, 79, 80),
                        note_on(192, 40, 80),
                        // C# E G# C (the dictionary's four-letter chord) after the bar
                        note_on(192, 61, 80),
                        note_on(0, 64, 80),
                        note_on(0, 68, 80),
                        note_on(0, 72, 80),
                        // E6 on channel 9 with a pitch wheel mark, D5, then C5 E5 G5
                        note_on(96, 88, 80, 9),
                        {0x00, 0xE9, 0x00, 0x40},
                        note_on(96, 74, 80),
                        note_on(96, 72, 80),
                        note_on(0, 76, 80),
                        note_on(0, 79, 80),
                        end_of_track(96)});
    // The bass's program change comes before its first note, so it marks the guitar's last.
    Bytes bass = cat({meta(0, 0x03, "Bass"),
                      {0x00, 0xC1, 0x21},
                      note_on(0, 45, 80, 1),
                      note_on(192, 52, 80, 1),
                      note_on(192, 57, 80, 1),
                      note_on(192, 62, 80, 1),
                      note_on(96, 48, 80, 1),
                      end_of_track(96)});
    // Type 1 tracks run side by side, so the bass starts together with the guitar; it ends at tick
    // 768, a bar earlier.
    return MidiBuilder()
        .header(1, 3, 96)
        .track(cat({meta(0, 0x03, "Tempo map"),
                    {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
                    end_of_track()}))
        .track(guitar)
        .track(bass)
        .bytes();
}

// Compares with the expected report kept in the test data directory. With
// FRETLOOM_UPDATE_GOLDEN set the file is rewritten instead (read it before committing).
void expect_golden(const std::string& name, const std::string& actual) {
    const std::string path = std::string(TEST_DATA_DIR) + "/" + name;
    // Any value of the variable counts, even an empty one. The temporary stream is closed at the
    // end of this statement, so the comparison below reads back the finished file. Binary mode
    // keeps \r\n and the separator bytes unchanged.
    if (std::getenv("FRETLOOM_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << actual;
    EXPECT_EQ(actual, read_file(path)) << "expected report: " << path;
}

// Runs the real program as a process inside the temporary directory. The file is named without a
// path, so the report's file name line doesn't depend on where that directory is.
TEST(GoldenReport, CommandLineWithEveryRowAndAdvice) {
    TempDir dir;
    dir.write("small.mid", small_song());
    ProcessResult r = run_tabcmd({"-l", "-s", "-h", "-a", "small.mid"}, "", dir.path());
    // A successful run exits with 1, the same value a successful conversion results in, not with
    // the customary 0.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    expect_golden("small_tabcmd_lsha.txt", r.out);
}

// Converts the same song in memory; the name is passed in so that the file name line reads the
// same on every machine. The window program has its own golden file because its banner,
// separators, chord names and advice differ from the command line's.
TEST(GoldenReport, WindowWithEveryRowAndAdvice) {
    RunSettings s;
    s.show_channel = 1;
    s.show_special = 1;
    s.show_chord = 1;
    s.adjust = 1;
    Conversion c = convert(small_song(), s, Program::tab, "small.mid");
    EXPECT_EQ(c.result, 1);
    EXPECT_TRUE(c.errors.empty());
    expect_golden("small_tab_lsha.txt", c.text);
}

// Here -g and -c are each followed by their value as a separate argument. The golden file's name
// strings the options together, so it should change along with them.
TEST(GoldenReport, CommandLineRawNarrowForceFitDropD) {
    TempDir dir;
    dir.write("small.mid", small_song());
    ProcessResult r =
        run_tabcmd({"-r", "-f", "-g", "1", "-c", "10", "-h", "small.mid"}, "", dir.path());
    EXPECT_EQ(r.status, 1);
    expect_golden("small_tabcmd_rfg1c10h.txt", r.out);
}

}  // namespace
}  // namespace fretloom::test
