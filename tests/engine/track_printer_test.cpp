// Whole tracks: the track header, columns per onset, bar lines every four quarter notes,
// line breaks at the line width, and the edges of the track.
#include <gtest/gtest.h>

#include <algorithm>

#include <sstream>

#include "support/conversion.h"

namespace fretloom::test {
namespace {

// One note-on event: the delta in ticks since the event before it, and the key. The channel
// defaults to 0, so a plain list needs only {dt, key}.
struct N {
    uint32_t dt;
    uint8_t key;
    uint8_t channel = 0;
};

// Turns the list into track data: each note becomes a note-on with velocity 64, and an
// end-of-track event closes the track. No note-offs are written, so the deltas between note-ons
// are the whole timing.
Bytes track_of(const std::vector<N>& notes) {
    Bytes events;
    for (const N& n : notes) events = cat({events, note_on(n.dt, n.key, 64, n.channel)});
    return cat({events, end_of_track()});
}

// A format 0 file with one track. The division is the ticks per quarter note, so 96 makes a
// measure of four quarter notes 384 ticks long, the number behind most deltas below.
Bytes file_of(uint16_t division, const std::vector<N>& notes) {
    return MidiBuilder().header(0, 1, division).track(track_of(notes)).bytes();
}

// The banner that opens the output. The tab program ends its lines with CR LF, the other one with
// a bare LF, although the report after it uses CR LF; so expectations put this text in front of a
// crlf() result and never inside one.
std::string header_of(Program program) {
    return program == Program::tab
               ? std::string(30, ' ') + "FRETLOOM Version 1.8\r\n" + std::string(40, ' ') +
                     "\r\n\r\n\r\n"
               : std::string(30, ' ') + "FRETLOOM Version 1.7\n" + std::string(40, ' ') + "\n\n";
}

// The staves of a one-track file converted with `raw`: what lies between the track's blank
// header line and the empty line after the tracks.
std::string staves(const Bytes& file, RunSettings s = {}) {
    // Set on the local copy, so the caller's settings stay as they were. Raw output leaves out the
    // file and track lines, which makes the text after the banner almost purely staves.
    s.raw = 1;
    Conversion c = convert(file, s);
    EXPECT_EQ(c.result, 1);
    // The streamed message is evaluated only when the check fails, and then the list has a first
    // element to show.
    EXPECT_TRUE(c.errors.empty()) << c.errors[0];
    std::string head = header_of(Program::tabcmd) + "\r\n";
    EXPECT_EQ(c.text.substr(0, head.size()), head);
    EXPECT_EQ(c.text.substr(c.text.size() - 2), "\r\n");
    // The EXPECT checks above record a failure but do not return, so a short text can get this
    // far. Without this test the unsigned length in the next line would wrap around.
    if (c.text.size() < head.size() + 2) return "";
    return c.text.substr(head.size(), c.text.size() - head.size() - 2);
}

// The lines of a debug run that the measure clock writes.
std::vector<std::string> clock_lines(const std::string& text) {
    // getline cuts at the LF and leaves the CR on each line, which is why the expected strings of
    // the callers end in "\r".
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Note = ", 0) == 0 || line.rfind("current_ticks", 0) == 0)
            lines.push_back(line);
    return lines;
}

TEST(TrackPrinter, AFullLineHoldsExactlyTheLineWidth) {
    // 20 single notes a tick apart on a 10-column line: the left edge and notes 1 to 9,
    // notes 10 to 19, note 20 and the right edge. Frets count 0..9 on the high string.
    std::vector<N> notes;
    // Key 76 is fret 0 of the top string, so i % 10 runs through frets 0 to 9 twice. Twenty deltas
    // of one tick stay far below 384, and no bar can take up a column.
    for (int i = 0; i < 20; ++i) notes.push_back({1, static_cast<uint8_t>(76 + i % 10)});
    RunSettings s;
    s.tab_line_count = 10;
    // A column is three characters: "|--" for the left edge, "-0-" for a note, "--|" for the right
    // edge. Ten columns give rows of 30 characters, and 1 + 20 + 1 = 22 columns split into 10, 10
    // and 2. The string letters belong to the track's two edges only, so the middle staff has
    // none.
    EXPECT_EQ(staves(file_of(96, notes), s), crlf("|---0--1--2--3--4--5--6--7--8-\n"
                                                  "|Z----------------------------\n"
                                                  "|E----------------------------\n"
                                                  "|K----------------------------\n"
                                                  "|O----------------------------\n"
                                                  "|-----------------------------\n"
                                                  "\n"
                                                  "-9--0--1--2--3--4--5--6--7--8-\n"
                                                  "------------------------------\n"
                                                  "------------------------------\n"
                                                  "------------------------------\n"
                                                  "------------------------------\n"
                                                  "------------------------------\n"
                                                  "\n"
                                                  "-9---|\n"
                                                  "----Z|\n"
                                                  "----E|\n"
                                                  "----K|\n"
                                                  "----O|\n"
                                                  "-----|\n"
                                                  "\n"));
}

TEST(TrackPrinter, NotesStruckTogetherShareOneColumn) {
    RunSettings s;
    // Edge, chord and edge are exactly three columns, so the staff must fit on one line. If the
    // notes of the chord took a column each, it would break.
    s.tab_line_count = 3;
    // Each key goes to a string of its own: 72 is fret 1, 67 fret 0, 64 fret 2 and 60 fret 3. The
    // delta of 500 is longer than a measure, but it stands before the first note and gives no bar.
    EXPECT_EQ(staves(file_of(96, {{500, 60}, {0, 64}, {0, 67}, {0, 72}}), s), crlf("|-------|\n"
                                                                                   "|Z--1--Z|\n"
                                                                                   "|E--0--E|\n"
                                                                                   "|K--2--K|\n"
                                                                                   "|O--3--O|\n"
                                                                                   "|-------|\n"
                                                                                   "\n"));
}

TEST(TrackPrinter, TheFourthQuarterNoteGetsABar) {
    RunSettings s;
    // Debug output adds the clock's lines, which show the tick count before and after each note.
    s.debug = 1;
    Conversion c = convert(file_of(96, {{96, 76}, {96, 77}, {96, 78}, {96, 79}}), s);
    // The deltas add up to 4 * 96 = 384 on the fourth note, so the bar "| |" stands before fret 3:
    // a bar goes in front of the note that reaches the measure's end.
    EXPECT_NE(c.text.find("|---0--1--2-| |-3---|\r\n"), std::string::npos) << c.text;
    // The time before the first note counts too: the clock stands at 96 after it. The "after"
    // value is what remains once full measures are taken off, so the last one is 0 and not 384.
    EXPECT_EQ(
        clock_lines(c.text),
        (std::vector<std::string>{
            "Note = 76, DT = 96.\r", "current_ticks before: 0.\r", "current_ticks after: 96.\r",
            "Note = 77, DT = 96.\r", "current_ticks before: 96.\r", "current_ticks after: 192.\r",
            "Note = 78, DT = 96.\r", "current_ticks before: 192.\r", "current_ticks after: 288.\r",
            "Note = 79, DT = 96.\r", "current_ticks before: 288.\r", "current_ticks after: 0.\r"}));
    // The clock's lines come before the staff that holds the notes.
    EXPECT_LT(c.text.find("current_ticks after: 0."), c.text.find("|---0--1--2-|"));
}

TEST(TrackPrinter, ADeltaOverSeveralMeasuresGetsOneBarAndKeepsTheRemainder) {
    RunSettings s;
    s.debug = 1;
    // 100 + (3 * 384 + 50) = 1302 ticks: one bar, 150 ticks left; 234 more reach the next.
    Conversion c = convert(file_of(96, {{0, 76}, {100, 77}, {3 * 384 + 50, 78}, {234, 79}}), s);
    // The third note passes three measure ends at once and still gets a single "| |" column.
    EXPECT_NE(c.text.find("|---0--1-| |-2-| |-3---|\r\n"), std::string::npos) << c.text;
    std::vector<std::string> after;
    for (const std::string& line : clock_lines(c.text))
        if (line.rfind("current_ticks after", 0) == 0) after.push_back(line);
    // The 150 ticks must be carried over. Were the clock set to 0 at the bar, the last note would
    // leave it at 234, short of 384, and the second bar would be lost.
    EXPECT_EQ(after, (std::vector<std::string>{
                         "current_ticks after: 0.\r", "current_ticks after: 100.\r",
                         "current_ticks after: 150.\r", "current_ticks after: 0.\r"}));
}

// The first delta, 1000, covers two full measures and leaves 232 ticks, yet the left edge is
// followed directly by fret 0. The second delta is a whole measure by itself, so it crosses a
// measure end whatever the clock held before.
TEST(TrackPrinter, TheFirstNoteNeverGetsABar) {
    EXPECT_EQ(staves(file_of(96, {{1000, 76}, {384, 77}})), crlf("|---0-| |-1---|\n"
                                                                 "|Z----| |----Z|\n"
                                                                 "|E----| |----E|\n"
                                                                 "|K----| |----K|\n"
                                                                 "|O----| |----O|\n"
                                                                 "|-----| |-----|\n"
                                                                 "\n"));
}

TEST(TrackPrinter, ABarInTheLastColumnEndsTheLine) {
    // Eight notes fill columns 1 to 8; the ninth note's bar lands in column 9 of 10.
    std::vector<N> notes{{0, 76}};
    // These seven deltas of one tick leave the clock at 7, and the 384 added next bring it to 391,
    // past the end of the measure.
    for (int i = 1; i < 8; ++i) notes.push_back({1, static_cast<uint8_t>(76 + i)});
    notes.push_back({384, 76});
    RunSettings s;
    s.tab_line_count = 10;
    // The bar in the last column is drawn as "--|" with no string letters, unlike the right edge
    // of the track, which has them. The ninth note then opens the next staff without a bar or an
    // edge in front of it.
    EXPECT_EQ(staves(file_of(96, notes), s), crlf("|---0--1--2--3--4--5--6--7---|\n"
                                                  "|Z---------------------------|\n"
                                                  "|E---------------------------|\n"
                                                  "|K---------------------------|\n"
                                                  "|O---------------------------|\n"
                                                  "|----------------------------|\n"
                                                  "\n"
                                                  "-0---|\n"
                                                  "----Z|\n"
                                                  "----E|\n"
                                                  "----K|\n"
                                                  "----O|\n"
                                                  "-----|\n"
                                                  "\n"));
}

TEST(TrackPrinter, ABarOnePastAFullLineIsNotPrinted) {
    // Nine notes fill columns 1 to 9; the tenth note's bar would fall in column 10.
    std::vector<N> notes{{0, 76}};
    // One note more than in the test above: with the left edge they fill all ten columns, and the
    // clock stands at 8 when the delta of 384 arrives.
    for (int i = 1; i < 9; ++i) notes.push_back({1, static_cast<uint8_t>(76 + i)});
    notes.push_back({384, 76});
    RunSettings s;
    s.tab_line_count = 10;
    // The first staff ends in the plain "-8-" of its last note, and the second starts with fret 0.
    // The bar is dropped, not moved to the start of the next line.
    EXPECT_EQ(staves(file_of(96, notes), s), crlf("|---0--1--2--3--4--5--6--7--8-\n"
                                                  "|Z----------------------------\n"
                                                  "|E----------------------------\n"
                                                  "|K----------------------------\n"
                                                  "|O----------------------------\n"
                                                  "|-----------------------------\n"
                                                  "\n"
                                                  "-0---|\n"
                                                  "----Z|\n"
                                                  "----E|\n"
                                                  "----K|\n"
                                                  "----O|\n"
                                                  "-----|\n"
                                                  "\n"));
}

TEST(TrackPrinter, WhenTheLastNoteFillsTheLineTheRightEdgeStandsAlone) {
    std::vector<N> notes;
    // Nine notes and the left edge make ten columns, so only the right edge is left for the second
    // staff.
    for (int i = 0; i < 9; ++i) notes.push_back({1, 76});
    RunSettings s;
    s.tab_line_count = 10;
    std::string text = staves(file_of(96, notes), s);
    // The edge column alone: three characters a row, with letters on the four inner strings, then
    // the empty line that closes each staff.
    std::string last = crlf("--|\n-Z|\n-E|\n-K|\n-O|\n--|\n\n");
    // This has to stop the test, because the subtraction below would wrap around for a shorter
    // text.
    ASSERT_GT(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    EXPECT_EQ(text.find("|---0--0--0--0--0--0--0--0--0-\r\n"), 0u) << text;
}

TEST(TrackPrinter, DivisionZeroWritesNoBars) {
    // Four times a division of 0 is a measure of 0 ticks, which no delta can fill. The last delta,
    // 0x0FFFFFFF, is the largest that a MIDI variable-length number can hold.
    std::string text = staves(file_of(0, {{0, 76}, {500, 77}, {100000, 78}, {0x0FFFFFFF, 79}}));
    // The first 17 characters are the left edge, four notes and the first two characters of the
    // right edge, so frets 0 to 3 stand side by side on one line.
    EXPECT_EQ(text.substr(0, 17), "|---0--1--2--3---");
    EXPECT_EQ(text.find("| |"), std::string::npos) << text;
}

TEST(TrackPrinter, HugeDeltasGetOneBarEach) {
    RunSettings s;
    s.debug = 1;
    Conversion c = convert(file_of(1, {{0, 76}, {0x0FFFFFFF, 77}, {0x0FFFFFFF, 78}}), s);
    // Each of the two deltas spans 67,108,863 full measures and a remainder, and must still come
    // out as one bar column.
    EXPECT_NE(c.text.find("|---0-| |-1-| |-2---|\r\n"), std::string::npos) << c.text;
    // The measure is 4 ticks: 0x0FFFFFFF leaves 3, then 3 + 0x0FFFFFFF leaves 2.
    EXPECT_NE(c.text.find("current_ticks after: 3.\r\nNote = 78, DT = 268435455."),
              std::string::npos);
    EXPECT_NE(c.text.find("current_ticks before: 3.\r\ncurrent_ticks after: 2."),
              std::string::npos);
}

TEST(TrackPrinter, LineWidthFollowsTheSettingWithinTwoToFortyNine) {
    // 120 notes and the two edges: 122 columns cut into staves of the line width.
    std::vector<N> notes;
    // 120 deltas of one tick stay below the 384 of a measure, so no bar adds to the 122 columns.
    for (int i = 0; i < 120; ++i) notes.push_back({1, 76});
    // A setting and the line width it must lead to: values below 2 count as 2, values above 49 as
    // 49. The list includes both ends of the int16_t range.
    struct Case {
        int16_t setting;
        std::size_t width;
    };
    for (Case c : {Case{10, 10}, Case{26, 26}, Case{49, 49}, Case{2, 2}, Case{1, 2}, Case{0, 2},
                   Case{-5, 2}, Case{-32768, 2}, Case{50, 49}, Case{32767, 49}}) {
        SCOPED_TRACE(c.setting);
        RunSettings s;
        s.tab_line_count = c.setting;
        std::string text = staves(file_of(96, notes), s);
        std::vector<std::string> staff_texts;
        // An empty line closes each staff, so the text is cut at "\r\n\r\n" and the search goes on
        // four bytes later. The loop must end exactly at the end of the text.
        for (std::size_t from = 0, end; from < text.size(); from = end + 4) {
            end = text.find("\r\n\r\n", from);
            // Stops the test before npos is used as a position, both in the substr below and in
            // the step of the loop.
            ASSERT_NE(end, std::string::npos);
            // The two extra bytes keep the line end of the staff's last row.
            staff_texts.push_back(text.substr(from, end - from + 2));
        }
        // Division rounded up: width 10 gives 131 / 10 = 13 staves, width 49 gives 170 / 49 = 3.
        const std::size_t count = (122 + c.width - 1) / c.width;
        ASSERT_EQ(staff_texts.size(), count);
        for (std::size_t k = 0; k < count; ++k) {
            // All staves but the last are full. The last holds the rest: 122 - 12 * 10 = 2 columns
            // for width 10, 122 - 2 * 49 = 24 for width 49.
            std::size_t width = k + 1 < count ? c.width : 122 - (count - 1) * c.width;
            std::istringstream in(staff_texts[k]);
            int rows = 0;
            // Three characters for each column, and one more for the CR that getline leaves on the
            // row.
            for (std::string row; std::getline(in, row); ++rows)
                EXPECT_EQ(row.size(), 3 * width + 1);
            EXPECT_EQ(rows, 6);
        }
        // The edges appear once for the whole track: the left one opens the first staff and the
        // right one closes the last. The top and bottom rows carry no string letter, which is why
        // plain dashes are compared.
        EXPECT_EQ(staff_texts.front().substr(0, 3), "|--");
        EXPECT_EQ(staff_texts.back().substr(staff_texts.back().size() - 5), "--|\r\n");
    }
}

TEST(TrackPrinter, HeaderLinesInOrderAndEmptyTracksSkipped) {
    Bytes info = cat({meta(0, 0x03, "Lead."), meta(0, 0x02, "(c) us"), meta(0, 0x01, "intro"),
                      meta(0, 0x04, "Nylon"), meta(0, 0x05, "la la"), meta(0, 0x06, "A"),
                      meta(0, 0x07, "cue"), note_on(0, 76), end_of_track()});
    Bytes file = MidiBuilder()
                     .header(1, 3, 96)
                     .track(cat({meta(0, 0x03, "Tempo map"), end_of_track()}))
                     .track(info)
                     .track(cat({meta(0, 0x03, "Bass"), note_on(0, 52), end_of_track()}))
                     .bytes();
    // Track 1 has a name but no notes. It is counted as empty and printed nowhere, yet the tracks
    // after it keep their numbers from the file, so the output starts with Track 2.
    Conversion c = convert(file);
    EXPECT_EQ(c.result, 1);
    // Every text gets a full stop of its own, hence "Lead..". The texts of types 0x05, 0x06 and
    // 0x07 are in the file but leave no line here.
    std::string expected = crlf(
        "Filename:     test.mid\n"
        "Type:         Multiple Simultaneous Tracks\n"
        "Tracks:       3\n"
        "Empty Tracks: 1\n"
        "\n"
        "Track 2:\n"
        "Name: Lead..\n"
        "Copyright Notice: (c) us.\n"
        "Text: intro.\n"
        "Instrument: Nylon.\n"
        "\n"
        "|---0---|\n"
        "|Z-----Z|\n"
        "|E-----E|\n"
        "|K-----K|\n"
        "|O-----O|\n"
        "|-------|\n"
        "\n"
        "Track 3:\n"
        "Name: Bass.\n"
        "\n"
        "|-------|\n"
        "|Z-----Z|\n"
        "|E-----E|\n"
        "|K-----K|\n"
        "|O-----O|\n"
        "|---0---|\n"
        "\n"
        "\n");
    // Compares the whole output, so an extra line anywhere would fail the test.
    EXPECT_EQ(c.text, header_of(Program::tabcmd) + expected);

    // The same file in raw form: the file lines, the track lines and the texts go, and the first
    // staff follows the banner after one empty line.
    RunSettings raw;
    raw.raw = 1;
    Conversion r = convert(file, raw);
    EXPECT_EQ(r.text.find("Track"), std::string::npos);
    EXPECT_EQ(r.text.find("Filename"), std::string::npos);
    EXPECT_NE(r.text.find(header_of(Program::tabcmd) + "\r\n|---0---|"), std::string::npos);
}

TEST(TrackPrinter, ABarCarriesTheLetterOfTheNoteAfterIt) {
    // 79 is marked by a controller change, 72 (the first note after the bar) by a pitch
    // wheel event; the chord column shows the letter of its last note, 60.
    Bytes events = cat({note_on(0, 76),
                        note_on(96, 79),
                        {0x00, 0xB0, 0x07, 0x64},
                        note_on(288, 72),
                        {0x00, 0xE0, 0x00, 0x40},
                        note_on(0, 67),
                        note_on(0, 64),
                        note_on(0, 60),
                        note_on(96, 88, 64, 10),
                        end_of_track()});
    // The three options add three rows under the staff, in this order: channel, event mark, chord
    // name. The marking events come after their notes in the track with a delta of 0.
    RunSettings s;
    s.raw = 1;
    s.show_channel = 1;
    s.show_special = 1;
    s.show_chord = 1;
    Conversion c = convert(MidiBuilder().header(0, 1, 96).track(events).bytes(), s);
    // 96 + 288 = 384 puts the bar before the chord. In the mark row W stands under that bar, and
    // the chord's own place stays blank. Channel 10 is written as A, one hexadecimal digit. Fret
    // 12 uses the last two characters of its column, "-12", so the width stays three. The keys 72,
    // 67, 64 and 60 are named C in the third row.
    EXPECT_NE(c.text.find(crlf("|---0--3-| |----12--|\n"
                               "|Z-------| |-1-----Z|\n"
                               "|E-------| |-0-----E|\n"
                               "|K-------| |-2-----K|\n"
                               "|O-------| |-3-----O|\n"
                               "|--------| |--------|\n"
                               "    0  0     0  A    \n"
                               "       C  W          \n"
                               "             C       \n"
                               "\n")),
              std::string::npos)
        << c.text;
}

TEST(TrackPrinter, ATrackMissingFromTheDatabaseIsReportedOnce) {
    // The file ends inside the first track's second note: the reading stops quietly and
    // the report is written for what was read; tracks 2 and 3 were never read. The window
    // shows one box for them, not one each; every index still gets its separator.
    Bytes file = MidiBuilder()
                     .header(1, 3, 96)
                     .chunk_declaring("MTrk", 100, cat({note_on(0, 76), {0x00, 0x90}}))
                     .bytes();
    // The window program reports the missing tracks in a box but still counts the run as done,
    // with result 1.
    Conversion tab = convert(file, {}, Program::tab);
    EXPECT_EQ(tab.result, 1);
    EXPECT_EQ(tab.errors, std::vector<std::string>{"Invalid track."});
    // The tab program writes this byte once for each track index.
    std::string sep(1, '\xFA');
    EXPECT_NE(tab.text.find(sep + "Track 1:\r\n\r\n|---0---|"), std::string::npos) << tab.text;
    // Tracks 2 and 3 have no text, so their separators stand next to each other after the last
    // staff.
    EXPECT_NE(tab.text.find("--|\r\n\r\n" + sep + sep + "\r\n"), std::string::npos) << tab.text;

    Conversion cmd = convert(file);
    // The command line program turns the same error into result -1, but the staff of track 1 has
    // been written all the same.
    EXPECT_EQ(cmd.result, -1);
    EXPECT_EQ(cmd.errors, (std::vector<std::string>{"Invalid track."}));
    EXPECT_NE(cmd.text.find("|---0---|"), std::string::npos);
}

TEST(TrackPrinter, AHugeDeclaredTrackCountGivesTheWindowOneBox) {
    Bytes file = MidiBuilder()
                     .header(1, 0x7FFF, 96)
                     .chunk_declaring("MTrk", 100, cat({note_on(0, 76), {0x00, 0x90}}))
                     .bytes();
    Conversion tab = convert(file, {}, Program::tab);
    EXPECT_EQ(tab.result, 1);
    EXPECT_EQ(tab.errors, std::vector<std::string>{"Invalid track."});
    // One separator for each of the 32767 declared tracks, although only the first has data and a
    // single box is shown for all the others.
    EXPECT_EQ(std::count(tab.text.begin(), tab.text.end(), '\xFA'), 0x7FFF);
}

}  // namespace
}  // namespace fretloom::test
