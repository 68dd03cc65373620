// --format=ascii and --format=json on whole files, as a user runs them: on a band with
// drums, a guitar piece with body taps on channel 10 and guitar pieces, in both fingering
// modes, the ASCII tab reads back as exactly the placements the JSON lists; JSON has
// every note of the file with the documented fields and follows the schema; the selection
// options leave out what they say.
#include <gtest/gtest.h>

#include <map>

#include "support/ascii_tab_reader.h"
#include "support/json_value.h"
#include "support/midi_builder.h"
#include "support/process.h"

namespace fretloom::test {
namespace {

Bytes tempo(uint32_t dt, uint32_t usec) {
    return cat({vlq(dt),
                {0xFF, 0x51, 0x03, static_cast<uint8_t>(usec >> 16),
                 static_cast<uint8_t>(usec >> 8), static_cast<uint8_t>(usec)}});
}

// Notes started together: the first after `dt`, the rest at once.
Bytes chord(uint32_t dt, std::initializer_list<uint8_t> keys, uint8_t channel = 0) {
    Bytes out;
    for (uint8_t key : keys) {
        out = cat({out, note_on(dt, key, 80, channel)});
        dt = 0;
    }
    return out;
}

struct Fixture {
    std::string name;
    Bytes bytes;
    int notes;       // every note the file holds
    int drum_notes;  // of them on channel 10
};

Fixture band() {
    Bytes conductor =
        cat({meta(0, 0x03, "Band"), tempo(0, 600000), tempo(384, 400000), end_of_track()});
    Bytes guitar = meta(0, 0x03, "Guitar");
    Bytes bass = meta(0, 0x03, "Bass");
    Bytes keys = meta(0, 0x03, "Piano");
    Bytes drums = meta(0, 0x03, "Drums");
    for (int bar = 0; bar < 8; ++bar) {
        guitar = cat({guitar, chord(bar ? 96 : 0, {52, 59, 64, 67, 71, 76}),
                      chord(96, {55, 62, 67}), note_on(96, 79), note_on(48, 81), note_on(48, 88)});
        bass = cat({bass, note_on(bar ? 192 : 0, 40, 80, 1), note_on(192, 47, 80, 1)});
        keys = cat({keys, chord(bar ? 192 : 0, {60, 64, 67}, 2), chord(192, {62, 65, 69}, 2)});
        for (int beat = 0; beat < 4; ++beat)
            drums = cat({drums, chord(bar || beat ? 96 : 0, {36, 42}, 9)});
    }
    return {"band.mid",
            MidiBuilder()
                .header(1, 5, 96)
                .track(conductor)
                .track(cat({guitar, end_of_track()}))
                .track(cat({bass, end_of_track()}))
                .track(cat({keys, end_of_track()}))
                .track(cat({drums, end_of_track()}))
                .bytes(),
            8 * (12 + 2 + 6 + 8), 8 * 8};
}

// Format 0: a fingerstyle guitar with knocks on the body on channel 10, in one track.
Fixture taps() {
    Bytes track = meta(0, 0x03, "Percussive guitar");
    for (int i = 0; i < 24; ++i) {
        const uint8_t bass_key = i % 2 ? 45 : 40;
        track = cat({track, chord(i ? 48 : 0, {bass_key, 64}), note_on(48, 38, 100, 9),
                     note_on(0, 69), note_on(48, 71)});
    }
    return {"taps.mid", MidiBuilder().header(0, 1, 120).track(cat({track, end_of_track()})).bytes(),
            24 * 5, 24};
}

// High and low: two-digit frets, notes below every string and above every fret.
Fixture reach() {
    Bytes track = cat({meta(0, 0x03, "Solo"), meta(0, 0x04, "Lead \"Strat\"\xe9")});
    const uint8_t keys[] = {76, 84, 88, 91, 93, 100, 30, 64, 126, 86, 74, 79, 83, 87, 88, 20};
    for (int i = 0; i < 48; ++i) track = cat({track, note_on(i ? 24 : 0, keys[i % 16])});
    return {"reach.mid", MidiBuilder().header(1, 1, 96).track(cat({track, end_of_track()})).bytes(),
            48, 0};
}

// Format 0 with a guitar on two channels and a bass, all in one track.
Fixture one_track() {
    Bytes track;
    for (int i = 0; i < 32; ++i)
        track = cat({track, note_on(i ? 48 : 0, static_cast<uint8_t>(52 + i % 12), 80, 0),
                     note_on(0, static_cast<uint8_t>(40 + i % 5), 80, 1),
                     note_on(24, static_cast<uint8_t>(64 + i % 7), 80, 3)});
    return {"one_track.mid",
            MidiBuilder().header(0, 1, 96).track(cat({track, end_of_track()})).bytes(), 96, 0};
}

class Formats : public ::testing::Test {
protected:
    void SetUp() override {
        for (const Fixture& f : {band(), taps(), reach(), one_track()}) {
            dir.write(f.name, f.bytes);
            fixtures.push_back(f);
        }
    }
    ProcessResult tabcmd(std::vector<std::string> args) { return run_tabcmd(args, "", dir.path()); }
    TempDir dir;
    std::vector<Fixture> fixtures;
};

// Each track's placed notes as columns, as the ASCII tab shows them: top row first.
std::map<int, std::vector<TabColumn>> placed_columns(const JsonValue& doc) {
    std::map<int, std::vector<TabColumn>> out;
    for (const JsonValue& track : doc["tracks"].array) {
        std::map<int, TabColumn> by_column;
        for (const JsonValue& n : track["notes"].array)
            by_column[n["column"].as_int()].notes.push_back(
                {n["string"].as_int() - 1, n["fret"].as_int()});
        if (by_column.empty()) continue;
        auto& columns = out[track["number"].as_int() * 100 +
                            (track.has("channel") ? track["channel"].as_int() : 0)];
        for (auto& [number, column] : by_column) {
            std::sort(column.notes.begin(), column.notes.end());
            columns.push_back(column);
        }
    }
    return out;
}

TEST_F(Formats, AsciiReadsBackAsThePlacementsAndJsonHoldsEveryNote) {
    const std::vector<std::vector<std::string>> option_sets = {
        {}, {"-h"}, {"--no-drums"}, {"--split-channels"}, {"--capo=2", "-g", "1"}};
    std::vector<std::string> documents;
    for (const Fixture& f : fixtures) {
        for (const char* fingering : {"--fingering=classic", "--fingering=playable"}) {
            for (const auto& options : option_sets) {
                std::vector<std::string> args = options;
                args.push_back(fingering);
                std::string label = f.name + " " + fingering;
                for (const std::string& o : options) label += " " + o;

                std::vector<std::string> json_args = args, ascii_args = args;
                json_args.insert(json_args.end(), {"--format=json", f.name});
                ascii_args.insert(ascii_args.end(), {"--format=ascii", f.name});
                ProcessResult json = tabcmd(json_args);
                ProcessResult ascii = tabcmd(ascii_args);
                ASSERT_EQ(json.status, 1) << label << json.out;
                ASSERT_EQ(ascii.status, 1) << label << ascii.out;
                documents.push_back(json.out);
                const JsonValue doc = parse_json(json.out);

                // Every note once, placed or listed; pitch from the string and fret.
                const bool no_drums =
                    std::find(options.begin(), options.end(), "--no-drums") != options.end();
                const auto& tuning = doc["tuning"].array;
                int notes = 0;
                for (const JsonValue& track : doc["tracks"].array) {
                    uint32_t last_tick = 0;
                    for (const JsonValue& n : track["notes"].array) {
                        const int open =
                            tuning[tuning.size() - static_cast<std::size_t>(n["string"].as_int())]
                                .as_int();
                        EXPECT_EQ(n["pitch"].as_int(),
                                  open + doc["capo"].as_int() + n["fret"].as_int())
                            << label;
                        EXPECT_GE(static_cast<uint32_t>(n["tick"].as_int()), last_tick) << label;
                        last_tick = static_cast<uint32_t>(n["tick"].as_int());
                        if (no_drums) {
                            EXPECT_NE(n["channel"].as_int(), 10) << label;
                        }
                    }
                    for (const JsonValue& u : track["unplaced"].array) {
                        if (no_drums) {
                            EXPECT_NE(u["channel"].as_int(), 10) << label;
                        }
                    }
                    notes += static_cast<int>(track["notes"].array.size() +
                                              track["unplaced"].array.size());
                }
                EXPECT_EQ(notes, f.notes - (no_drums ? f.drum_notes : 0)) << label;

                // The ASCII tab holds exactly those placements, track by track.
                ReadTab tab = read_ascii_tab(ascii.out);
                // (A track whose notes were all left unplaced shows empty bars.)
                std::erase_if(tab.tracks, [](const ReadTrack& t) { return t.columns.empty(); });
                EXPECT_TRUE(tab.problems.empty()) << label << ": " << tab.problems.front();
                const auto expected = placed_columns(doc);
                ASSERT_EQ(tab.tracks.size(), expected.size()) << label;
                auto want = expected.begin();
                for (const ReadTrack& track : tab.tracks) {
                    std::vector<TabColumn> columns = track.columns;
                    for (TabColumn& c : columns) std::sort(c.notes.begin(), c.notes.end());
                    EXPECT_EQ(columns, want->second) << label << " " << track.header;
                    ++want;
                }
                std::size_t start = 0;
                for (std::size_t end; (end = ascii.out.find('\n', start)) != std::string::npos;
                     start = end + 1) {
                    const std::string line = ascii.out.substr(start, end - start);
                    EXPECT_LE(line.size(), 80u) << label << ": " << line;
                    if (line.find("-|") != std::string::npos) {
                        EXPECT_TRUE(staff_row(line)) << label << ": " << line;
                    }
                }
            }
        }
    }
    TempDir docs;
    std::vector<std::string> args = {JSON_VALIDATOR, JSON_SCHEMA};
    for (std::size_t i = 0; i < documents.size(); ++i)
        args.push_back(docs.write("doc" + std::to_string(i) + ".json", documents[i]));
    ProcessResult valid = run_process("/usr/bin/python3", args);
    EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
}

TEST_F(Formats, SelectionLeavesOutWhatItSays) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::pair<int, int>> blocks;  // (number, channel or 0) of each JSON track
    };
    const Case cases[] = {
        {{"band.mid"}, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
        {{"--tracks=2", "band.mid"}, {{2, 0}}},
        {{"--tracks=5,2-3", "band.mid"}, {{2, 0}, {3, 0}, {5, 0}}},
        {{"--split-channels", "taps.mid"}, {{1, 1}, {1, 10}}},
        {{"--split-channels", "--no-drums", "taps.mid"}, {{1, 1}}},
        {{"--split-channels", "one_track.mid"}, {{1, 1}, {1, 2}, {1, 4}}},
        {{"--split-channels", "--channels=2,4", "one_track.mid"}, {{1, 2}, {1, 4}}},
        // --no-drums holds when channels are named too.
        {{"--split-channels", "--channels=1,10", "--no-drums", "taps.mid"}, {{1, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "--format=json");
        ProcessResult r = tabcmd(args);
        ASSERT_EQ(r.status, 1) << c.args[0];
        std::vector<std::pair<int, int>> blocks;
        const JsonValue doc = parse_json(r.out);
        for (const JsonValue& t : doc["tracks"].array)
            blocks.push_back({t["number"].as_int(), t.has("channel") ? t["channel"].as_int() : 0});
        EXPECT_EQ(blocks, c.blocks) << c.args[0];
    }
    // --tracks=2 in the report: exactly track 2's block.
    ProcessResult two = tabcmd({"--tracks=2", "band.mid"});
    EXPECT_EQ(two.status, 1);
    EXPECT_NE(two.out.find("Track 2:\r\nName: Guitar."), std::string::npos);
    for (const char* other : {"Track 1:", "Track 3:", "Track 4:", "Track 5:"})
        EXPECT_EQ(two.out.find(other), std::string::npos) << other;
    // --no-drums leaves the drum track empty, and an empty track prints nothing.
    ProcessResult no_drums = tabcmd({"--no-drums", "band.mid"});
    EXPECT_EQ(no_drums.out.find("Name: Drums."), std::string::npos);

    // -n takes any format.
    ProcessResult to_file = tabcmd({"--format=json", "-n", "band.json", "band.mid"});
    EXPECT_EQ(to_file.status, 1);
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(read_file(dir.file("band.json")), tabcmd({"--format=json", "band.mid"}).out);

    // A list as long as an argument may be, of ranges as wide as they may be.
    std::string wide = "--tracks=1-32767";
    while (wide.size() < 128000) wide += ",1-32767";
    const std::pair<std::vector<std::string>, std::string> errors[] = {
        {{wide, "band.mid"}, "ERROR: There is no track 6: the file has 5.\n"},
        {{"--channels=10", "--no-drums", "band.mid"},
         "ERROR: No note is left to tab: the tracks and channels chosen hold none.\n"},
        {{"--tracks=6", "band.mid"}, "ERROR: There is no track 6: the file has 5.\n"},
        {{"--channels=5", "band.mid"}, "ERROR: No note is on channel 5 in the tracks chosen.\n"},
        {{"--tracks=2", "--channels=10", "band.mid"},
         "ERROR: No note is on channel 10 in the tracks chosen.\n"},
    };
    // A damaged file (its one track ends in a delta time running past it): the report's
    // error and status in every format, and no document.
    dir.write("short.mid",
              MidiBuilder().header(1, 64, 96).track(cat({note_on(0, 64), {0x81}})).bytes());
    for (const char* format : {"--format=ascii", "--format=json"}) {
        ProcessResult r = tabcmd({format, "short.mid"});
        EXPECT_EQ(r.status, 255) << format;
        EXPECT_EQ(r.out, "ERROR: Invalid track.\n") << format;
    }
    for (const auto& [args, message] : errors) {
        for (const char* format : {"--format=report", "--format=ascii", "--format=json"}) {
            std::vector<std::string> a = args;
            a.insert(a.begin(), format);
            ProcessResult r = tabcmd(a);
            EXPECT_EQ(r.status, 255) << args[0];
            // What came before the error (the report's banner) is the run's own.
            EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), message.size())), message)
                << args[0] << " " << format;
        }
    }
}

// Latin-1 texts of the file reach ASCII tab and JSON as UTF-8, and control characters of
// texts and of the file's name are escaped (JSON) or blanks (ASCII); the report keeps its
// own bytes.
TEST_F(Formats, TextsReachTheNewFormatsAsUtf8) {
    const Bytes name = {'C', 'a', 'f', 0xE9, ' ', 0xDC, 'b', 'e', 'r', 0x7F, '!'};
    const Bytes events = cat({{0x00, 0xFF, 0x03, static_cast<uint8_t>(name.size())},
                              name,
                              note_on(0, 64),
                              end_of_track()});
    const std::string file = "x\n\x1b[2Jfake.mid";
    dir.write(file, MidiBuilder().header(0, 1, 96).track(events).bytes());

    const JsonValue doc = parse_json(tabcmd({"--format=json", file}).out);
    EXPECT_EQ(doc["file"].string, file);
    EXPECT_EQ(doc["tracks"].array.at(0)["name"].string,
              "Caf\xc3\xa9 \xc3\x9c"
              "ber\x7f!");

    const std::string ascii = tabcmd({"--format=ascii", file}).out;
    EXPECT_EQ(ascii.substr(0, ascii.find('\n')), "x  [2Jfake.mid");
    EXPECT_NE(ascii.find("Track: Caf\xc3\xa9 \xc3\x9c"
                         "ber ! (track 1)\n"),
              std::string::npos);
    for (char c : ascii)
        EXPECT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)) << int(c);

    EXPECT_NE(tabcmd({file}).out.find("Name: Caf   ber\x7f!.\r\n"), std::string::npos);
}

}  // namespace
}  // namespace fretloom::test
