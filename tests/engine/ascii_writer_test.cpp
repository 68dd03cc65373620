// Common ASCII tab: the exact layout of a small track, and for many tracks, tunings and
// widths, that an independent reader of the common layout finds every placed note again.
#include "engine/write/ascii_writer.h"

#include <gtest/gtest.h>

#include "engine/utf8.h"
#include "engine/write/column_notes.h"
#include "support/ascii_tab_reader.h"
#include "support/placed_tracks.h"

namespace fretloom::test {
namespace {

// Open strings as MIDI keys, lowest first. The hand-made columns below count strings the other
// way, with 0 the highest, so {5, 12} is fret 12 on the low E.
const Tuning kStandard = tuning_of({40, 45, 50, 55, 59, 64});

// Drives an AsciiWriter over the tracks and returns everything it wrote. A track's place in the
// list gives its printed number; a null entry prints nothing but still uses up a number.
std::string write_ascii(const std::vector<const HandTrack*>& tracks, const Tuning& tuning,
                        RunSettings s = {}, const std::string& filename = "test.mid") {
    MemorySink sink;
    const TempoMap tempo;
    {
        // The inner block ends before the text is copied, so the report is closed and both objects
        // are destroyed by the time the sink is read.
        ReportWriter out(sink);
        AsciiWriter writer(out, s);
        drive(writer, FileInfo{filename, 1, 1, 96, tempo, tuning, Fingering::classic}, tracks);
        out.close();
    }
    return sink.text;
}

TEST(AsciiWriter, ExactLayoutOfASmallTrack) {
    // The second value of a column is its distance in ticks from the column before. With 96 ticks
    // to a quarter, 48 + 336 = 384 puts the third column exactly at the start of bar 2. The last
    // column mixes a placed note with one that has no string (-1), which must turn up in the list
    // under the staff.
    HandTrack riff = hand_track("Riff", kStandard,
                                {{0, 0, {{0, 0}}},
                                 {0, 48, {{1, 1}, {2, 0}}},
                                 {1, 336, {{5, 12}}},
                                 {1, 48, {{4, 3}, {-1, 0, Unplaced::too_low, 30}}}});
    // A control character, Latin-1.
    riff.track.file_texts[static_cast<std::size_t>(TrackText::instrument_name)] =
        "Nylon\tGuitar\xe9";
    // Every bar opens with one dash, so the second column of bar 1 stands at 1 + 2 = 3 and that of
    // bar 2 at 1 + 3 = 4, after the two digits of fret 12 and a dash. "column 4" in the list
    // counts from the start of the track, not of the bar.
    EXPECT_EQ(write_ascii({&riff}, kStandard),
              "test.mid\n"
              "Tempo 120, time 4/4\n"
              "Tuning E2 A2 D3 G3 B3 E4 (low to high), classic fingering\n"
              "\n"
              "Track: Riff (track 1, Nylon Guitar\xc3\xa9)\n"
              // Bars of four quarters; a column an eighth from the next gets two places,
              // so a quarter gets four (three per eighth where a fret of two digits needs).
              "e|-0---------------|-------------------------|\n"
              "B|---1-------------|-------------------------|\n"
              "G|---0-------------|-------------------------|\n"
              "D|-----------------|-------------------------|\n"
              "A|-----------------|----3--------------------|\n"
              "E|-----------------|-12----------------------|\n"
              "\n"
              "Not placed:\n"
              "  bar 2, column 4: F#1 (30), below the lowest string\n"
              "\n");
}

// Empty lines are kept, so the tests can index lines by position; text after the last newline
// would be dropped.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The file's texts in the headers: Latin-1 read as UTF-8, and every control character
// (C0, DEL, C1) a blank, in the file's own name too: nothing a terminal would act on.
TEST(AsciiWriter, HeadersHoldNoControlCharacter) {
    struct Case {
        std::string filename, name, instrument;
        std::string first_line, header;
    };
    // Some literals are split because a hex escape takes in every hex digit that follows: "\x7fB"
    // would be read as one escape. The file name is read as UTF-8, so \xc2\x9b is one control
    // character and gives one blank, while the track's texts are Latin-1, where \x9b alone is that
    // character. Two control characters give two blanks, as in "(track 1,   )".
    const Case cases[] = {
        {"x\n\x1b[2Jfake.mid", "Riff", "", "x  [2Jfake.mid", "Track: Riff (track 1)"},
        {"song.mid",
         "A\x7f"
         "B",
         "Steel\x9b"
         "2J",
         "song.mid", "Track: A B (track 1, Steel 2J)"},
        {"caf\xc3\xa9\xc2\x9b.mid",
         "Caf\xe9 \xdc"
         "ber",
         "\x01\x7f", "caf\xc3\xa9 .mid",
         "Track: Caf\xc3\xa9 \xc3\x9c"
         "ber (track 1,   )"},
    };
    for (const Case& c : cases) {
        HandTrack track = hand_track(c.name, kStandard, {{0, 0, {{0, 0}}}});
        track.track.file_texts[static_cast<std::size_t>(TrackText::instrument_name)] = c.instrument;
        const std::vector<std::string> lines =
            lines_of(write_ascii({&track}, kStandard, {}, c.filename));
        // The track header is the fifth line, after file name, tempo, tuning and an empty line;
        // stopping here keeps the indexing below in range.
        ASSERT_GE(lines.size(), 5u) << c.header;
        EXPECT_EQ(lines[0], c.first_line);
        EXPECT_EQ(lines[4], c.header);
        for (const std::string& line : lines) EXPECT_EQ(without_controls(line), line) << line;
    }
}

// A line longer than --width is cut between characters, never inside one, and no line
// has more characters than the width.
TEST(AsciiWriter, LongTextsAreCutBetweenCharacters) {
    std::string name;
    for (int i = 0; i < 60; ++i) name += "\xc3\xa9";  // é, two bytes each
    // In Latin-1 this name is 50 bytes, but it doubles in size as UTF-8, so a cut counted in bytes
    // would go wrong here as well.
    HandTrack track = hand_track(std::string(50, '\xfc'), kStandard, {{0, 0, {{0, 0}}}});
    RunSettings s;
    s.width = 40;
    const std::vector<std::string> lines =
        lines_of(write_ascii({&track}, kStandard, s, name + ".mid"));
    for (const std::string& line : lines) {
        EXPECT_TRUE(valid_utf8(line)) << line;
        EXPECT_LE(utf8_length(line), 40u) << line;
    }
    ASSERT_GE(lines.size(), 2u);
    // 40 characters of two bytes fill the first line with 80 bytes. The other 20 follow on a line
    // indented by four blanks, with the extension behind them.
    EXPECT_EQ(lines[0], name.substr(0, 80));
    EXPECT_EQ(lines[1], "    " + name.substr(80) + ".mid");
}

TEST(AsciiWriter, ChordNamesAboveTheirColumns) {
    // C major (x32010) and E minor (022000), then a single note, which names no chord.
    HandTrack chords = hand_track("", kStandard,
                                  {{0, 0, {{4, 3}, {3, 2}, {2, 0}, {1, 1}, {0, 0}}},
                                   {0, 96, {{5, 0}, {4, 2}, {3, 2}, {2, 0}, {1, 0}, {0, 0}}},
                                   {1, 288, {{0, 5}}}});
    RunSettings s;
    s.show_chord = 1;
    const std::string text = write_ascii({&chords}, kStandard, s);
    // A name starts above the first digit of its column: C at offset 3 and Em at offset 7, as the
    // frets do. The line ends after the last name, without blanks up to the staff's end, and a
    // track with an empty name is headed "untitled".
    EXPECT_NE(text.find("Track: untitled (track 1)\n"
                        "   C   Em\n"
                        "e|-0---0-----------|-5---------------|\n"
                        "B|-1---0-----------|-----------------|\n"
                        "G|-0---0-----------|-----------------|\n"
                        "D|-2---2-----------|-----------------|\n"
                        "A|-3---2-----------|-----------------|\n"
                        "E|-----0-----------|-----------------|\n"
                        "\n"),
              std::string::npos)
        << text;
}

// The highest string is written in lower case only when a lower string has the same note name: e
// over E in standard tuning, but a capital E in drop D, where no other string is an E. Other
// repeated names, such as the two Bs of seven strings, stay capitals. When one name needs two
// characters, the shorter ones are padded with a blank so that the staff rows line up.
TEST(AsciiWriter, StringNamesFollowTheTuning) {
    struct Case {
        std::vector<int16_t> low_to_high;
        std::vector<std::string> names;  // highest first
    };
    const Case cases[] = {
        {{40, 45, 50, 55, 59, 64}, {"e", "B", "G", "D", "A", "E"}},
        {{38, 45, 50, 55, 59, 64}, {"E", "B", "G", "D", "A", "D"}},  // drop D
        {{38, 43, 50, 55, 59, 62}, {"d", "B", "G", "D", "G", "D"}},  // open G
        {{38, 45, 50, 55, 57, 62}, {"d", "A", "G", "D", "A", "D"}},  // D modal
        {{28, 33, 38, 43}, {"G", "D", "A", "E"}},                    // bass
        {{35, 40, 45, 50, 55, 59, 64}, {"e", "B", "G", "D", "A", "E", "B"}},
        {{30, 35, 40, 45, 50, 55, 59, 64}, {"e ", "B ", "G ", "D ", "A ", "E ", "B ", "F#"}},
        {{39, 44, 49, 54, 58, 63}, {"d#", "A#", "F#", "C#", "G#", "D#"}},  // half a step down
    };
    for (const Case& c : cases)
        EXPECT_EQ(string_names(tuning_of(c.low_to_high)), c.names) << c.names.back();
}

// Deterministic pseudo-random columns: chords and single notes, one- and two-digit frets,
// now and then a note that is not placed, bars of varying length.
HandTrack varied_track(const Tuning& tuning, int columns, unsigned seed) {
    std::vector<HandColumn> cols;
    uint32_t bar = 0;
    for (int i = 0; i < columns; ++i) {
        // Unsigned arithmetic wraps around, so the sequence is the same on every run and a failure
        // can be repeated.
        seed = seed * 1103515245u + 12345u;
        if ((seed >> 16) % 5 == 0) ++bar;
        HandColumn c{bar, 24, {}};
        // This is only an upper limit, from 1 to the number of strings. The loop skips a string on
        // an odd draw, so a column may get fewer notes or none. Strings are visited once each, so
        // no two notes share one.
        const int notes = 1 + static_cast<int>((seed >> 8) % static_cast<unsigned>(tuning.strings));
        for (int s = 0; s < tuning.strings && static_cast<int>(c.notes.size()) < notes; ++s) {
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 20) % 2) continue;
            c.notes.push_back({s, static_cast<int>((seed >> 10) % 23)});
        }
        if ((seed >> 4) % 17 == 0) c.notes.push_back({-1, 0, Unplaced::too_high, 127});
        cols.push_back(c);
    }
    return hand_track("Varied", tuning, cols);
}

TEST(AsciiWriter, EveryPlacedNoteReadsBack) {
    const std::vector<std::vector<int16_t>> tunings = {
        {40, 45, 50, 55, 59, 64}, {38, 45, 50, 55, 59, 64},     {38, 43, 50, 55, 59, 62},
        {28, 33, 38, 43},         {35, 40, 45, 50, 55, 59, 64}, {30, 35, 40, 45, 50, 55, 59, 64}};
    for (const auto& open : tunings) {
        const Tuning tuning = tuning_of(open, 2);
        for (int16_t width : {40, 41, 80, 132}) {
            for (int16_t chords : {0, 1}) {
                // The seed depends on the width, so each width is tried with different music.
                const HandTrack a = varied_track(tuning, 150, 7u + static_cast<unsigned>(width));
                const HandTrack b = varied_track(tuning, 3, 99u);
                const HandTrack empty = hand_track("Empty", tuning, {});
                RunSettings s;
                s.width = width;
                s.show_chord = chords;
                // Only the first and last of these four have notes; the last is still headed track
                // 4.
                const std::string text = write_ascii({&a, nullptr, &empty, &b}, tuning, s);
                const std::string label = std::to_string(open.size()) + " strings, width " +
                                          std::to_string(width) + (chords ? ", -h" : "");

                ReadTab tab = read_ascii_tab(text);
                // The message is built only when the check fails, that is when there is a first
                // problem to show.
                EXPECT_TRUE(tab.problems.empty()) << label << ": " << tab.problems[0];
                ASSERT_EQ(tab.tracks.size(), 2u) << label;  // the empty and missing print nothing
                EXPECT_EQ(tab.tracks[0].header, "Track: Varied (track 1)");
                EXPECT_EQ(tab.tracks[1].header, "Track: Varied (track 4)");
                for (int t = 0; t < 2; ++t) {
                    const HandTrack& h = t == 0 ? a : b;
                    std::vector<std::string> names = string_names(tuning);
                    // string_names pads to a common width, as in "e " beside "F#", while the
                    // reader returns names without the padding.
                    for (std::string& n : names) n.erase(n.find_last_not_of(' ') + 1);
                    EXPECT_EQ(tab.tracks[t].names, names) << label;
                    // What should be read back is rebuilt from the placement, top row first. A
                    // note without a string has -1, which matches no row, so a column made up only
                    // of such notes is not expected in the staff.
                    std::vector<TabColumn> expected;
                    for (const PlacedColumn& p : h.placed) {
                        TabColumn c;
                        for (int row = 0; row < tuning.strings; ++row)
                            for (const NotePlacement& n : p.notes)
                                if (n.string == row) c.notes.push_back({row, n.fret});
                        if (!c.notes.empty()) expected.push_back(c);
                    }
                    EXPECT_EQ(tab.tracks[t].columns, expected) << label;
                }
                std::size_t start = 0;
                for (std::size_t end; (end = text.find('\n', start)) != std::string::npos;
                     start = end + 1) {
                    const std::string line = text.substr(start, end - start);
                    // These texts are plain ASCII, so bytes and characters are the same number
                    // here.
                    EXPECT_LE(line.size(), static_cast<std::size_t>(width))
                        << label << ": " << line;
                    // Inside a staff (a line with "-|" or "|-") every row starts with its name.
                    if (line.find("-|") != std::string::npos ||
                        line.find("|-") != std::string::npos) {
                        EXPECT_TRUE(staff_row(line)) << label << ": " << line;
                    }
                }
                EXPECT_EQ(text.find('\r'), std::string::npos);
            }
        }
    }
}

}  // namespace
}  // namespace fretloom::test
