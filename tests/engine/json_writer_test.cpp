// JSON: strings escaped whatever bytes a file holds, and the document's fields for placed
// and unplaced notes, chords, tracks and the file; every document valid by the schema.
#include "engine/write/json_writer.h"

#include <gtest/gtest.h>

#include "engine/text_format.h"
#include "support/conversion.h"
#include "support/json_value.h"
#include "support/placed_tracks.h"
#include "support/process.h"

namespace fretloom::test {
namespace {

TEST(JsonWriter, StringsAreEscaped) {
    struct Case {
        std::string text;
        bool utf8_if_valid;
        std::string json;
    };
    const Case cases[] = {
        {"Lead", false, "\"Lead\""},
        {"say \"hi\" \\ bye", false, "\"say \\\"hi\\\" \\\\ bye\""},
        {"a\nb\rc\td", false, "\"a\\nb\\rc\\td\""},
        // Every control character: C0, DEL and C1 (a Latin-1 0x9b is the terminal's CSI).
        {std::string("\x01\x1f\x7f", 3), false, "\"\\u0001\\u001f\\u007f\""},
        {"\x9b[2J", false, "\"\\u009b[2J\""},
        {"\xc2\x9b[2J \xc2\xa0", true, "\"\\u009b[2J \xc2\xa0\""},
        {std::string("nul\0byte", 8), false, "\"nul\\u0000byte\""},
        // Bytes from 0x80 up are Latin-1: é, ÿ, and 0x80 itself.
        {"caf\xe9 \xff\x80", false, "\"caf\xc3\xa9 \xc3\xbf\\u0080\""},
        // A file name already in UTF-8 stays as it is; one that is not is read as Latin-1.
        {"caf\xc3\xa9.mid", true, "\"caf\xc3\xa9.mid\""},
        {"caf\xc3\xa9.mid", false, "\"caf\xc3\x83\xc2\xa9.mid\""},
        {"caf\xe9.mid", true, "\"caf\xc3\xa9.mid\""},
        {"cut\xc3", true, "\"cut\xc3\x83\""},
        // Not UTF-8 either: an overlong slash, a surrogate, past U+10FFFF.
        {"\xc0\xaf", true, "\"\xc3\x80\xc2\xaf\""},
        {"\xed\xa0\x80", true, "\"\xc3\xad\xc2\xa0\\u0080\""},
        {"\xf4\x90\x80\x80", true, "\"\xc3\xb4\\u0090\\u0080\\u0080\""},
        {"\xe2\x82\xac 4-byte \xf0\x9f\x8e\xb8", true, "\"\xe2\x82\xac 4-byte \xf0\x9f\x8e\xb8\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(json_string(c.text, c.utf8_if_valid), c.json) << c.json;
        EXPECT_NO_THROW(parse_json(json_string(c.text, c.utf8_if_valid))) << c.json;
    }
}

struct Document {
    std::string text;
    JsonValue json;
};

// Two tracks, a declared one the file does not hold and an empty one between them.
Document write_document(const Tuning& tuning, bool show_chord, Fingering fingering) {
    std::vector<HandColumn> lead_columns = {
        {0, 0, {{4, 3}, {3, 2}, {2, 0}, {1, 1}, {0, 0}}},  // C major
        {0, 96, {{0, 12, Unplaced::none, 0, 2}}},
        {1, 96, {{-1, 0, Unplaced::too_low, 20}, {5, 0}}},
    };
    HandTrack lead = hand_track("Lead \"1\"", tuning, lead_columns);
    lead.track.file_texts[static_cast<std::size_t>(TrackText::instrument_name)] = "Guitar\xe9";
    HandTrack empty = hand_track("", tuning, {});
    HandTrack bass = hand_track("Bass", tuning, {{0, 48, {{5, 3}}}});

    TempoMap tempo;
    tempo.changes.push_back({96, 250000});  // from the second beat on, twice as fast
    RunSettings s;
    s.show_chord = show_chord;
    MemorySink sink;
    const std::string filename = "dir/song.mid";
    {
        ReportWriter out(sink);
        JsonWriter writer(out, s);
        drive(writer, FileInfo{filename, 1, 4, 96, tempo, tuning, fingering},
              {&lead, nullptr, &empty, &bass});
        out.close();
    }
    return {sink.text, parse_json(sink.text)};
}

TEST(JsonWriter, TheDocumentHoldsEveryNote) {
    const Tuning tuning = tuning_of({40, 45, 50, 55, 59, 64}, 2);
    const Document doc = write_document(tuning, true, Fingering::playable);
    const JsonValue& j = doc.json;
    EXPECT_EQ(j["file"].string, "dir/song.mid");
    EXPECT_EQ(j["midi_type"].as_int(), 1);
    EXPECT_EQ(j["division"].as_int(), 96);
    EXPECT_EQ(j["capo"].as_int(), 2);
    EXPECT_EQ(j["fingering"].string, "playable");
    std::vector<int> open;
    for (const JsonValue& p : j["tuning"].array) open.push_back(p.as_int());
    EXPECT_EQ(open, (std::vector<int>{40, 45, 50, 55, 59, 64}));

    const auto& tracks = j["tracks"].array;
    ASSERT_EQ(tracks.size(), 3u);  // the block naming no track is left out
    EXPECT_EQ(tracks[0]["number"].as_int(), 1);
    EXPECT_EQ(tracks[0]["name"].string, "Lead \"1\"");
    EXPECT_EQ(tracks[0]["instrument"].string, "Guitar\xc3\xa9");
    EXPECT_EQ(tracks[1]["number"].as_int(), 3);
    EXPECT_TRUE(tracks[1]["notes"].array.empty());
    EXPECT_EQ(tracks[2]["number"].as_int(), 4);
    EXPECT_FALSE(tracks[0].has("channel"));  // only a block of one channel says which

    struct Note {
        int tick;
        double time;
        int pitch, channel, string, fret, bar, column;
    };
    const Note expected[] = {
        // Pitch = open string + capo + fret; string 1 is the highest.
        {0, 0.0, 47 + 3, 1, 5, 3, 1, 1},    {0, 0.0, 52 + 2, 1, 4, 2, 1, 1},
        {0, 0.0, 57 + 0, 1, 3, 0, 1, 1},    {0, 0.0, 61 + 1, 1, 2, 1, 1, 1},
        {0, 0.0, 66 + 0, 1, 1, 0, 1, 1},    {96, 0.5, 66 + 12, 3, 1, 12, 1, 2},
        {192, 0.75, 42 + 0, 1, 6, 0, 1, 3},  // four quarters a bar: still the first
    };
    const auto& notes = tracks[0]["notes"].array;
    ASSERT_EQ(notes.size(), std::size(expected));
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const Note& n = expected[i];
        EXPECT_EQ(notes[i]["tick"].as_int(), n.tick) << i;
        EXPECT_DOUBLE_EQ(notes[i]["time"].number, n.time) << i;
        EXPECT_EQ(notes[i]["pitch"].as_int(), n.pitch) << i;
        EXPECT_EQ(notes[i]["channel"].as_int(), n.channel) << i;
        EXPECT_EQ(notes[i]["string"].as_int(), n.string) << i;
        EXPECT_EQ(notes[i]["fret"].as_int(), n.fret) << i;
        EXPECT_EQ(notes[i]["bar"].as_int(), n.bar) << i;
        EXPECT_EQ(notes[i]["column"].as_int(), n.column) << i;
    }
    const auto& unplaced = tracks[0]["unplaced"].array;
    ASSERT_EQ(unplaced.size(), 1u);
    EXPECT_EQ(unplaced[0]["pitch"].as_int(), 20);
    EXPECT_EQ(unplaced[0]["tick"].as_int(), 192);
    EXPECT_EQ(unplaced[0]["bar"].as_int(), 1);
    EXPECT_EQ(unplaced[0]["column"].as_int(), 3);
    EXPECT_EQ(unplaced[0]["reason"].string, unplaced_reason(Unplaced::too_low));

    const auto& chords = tracks[0]["chords"].array;
    ASSERT_EQ(chords.size(), 1u);
    EXPECT_EQ(chords[0]["name"].string, "D");  // C major shape under a capo at 2
    EXPECT_EQ(chords[0]["column"].as_int(), 1);
    EXPECT_EQ(tracks[2]["notes"].array[0]["tick"].as_int(), 48);
}

TEST(JsonWriter, ChordsOnlyWithTheChordRows) {
    const Document doc =
        write_document(tuning_of({40, 45, 50, 55, 59, 64}), false, Fingering::classic);
    EXPECT_FALSE(doc.json["tracks"].array[0].has("chords"));
    EXPECT_EQ(doc.json["fingering"].string, "classic");
}

// Times are rounded to the microsecond, not cut: at 3 ticks a quarter note and 120 beats a
// minute a tick is 166666.67 microseconds.
TEST(JsonWriter, TimesAreRoundedToTheMicrosecond) {
    const Bytes file = MidiBuilder()
                           .header(0, 1, 3)
                           .track(cat({note_on(1, 64), note_on(1, 65), note_on(2, 67),
                                       note_on(3, 69), end_of_track()}))
                           .bytes();
    for (Fingering fingering : {Fingering::classic, Fingering::playable}) {
        RunSettings s;
        s.format = OutputFormat::json;
        s.fingering = fingering;
        const std::string text = convert(file, s).text;
        const JsonValue doc = parse_json(text);
        std::vector<std::string> times;
        for (std::size_t at = text.find("\"tracks\"");
             (at = text.find("\"time\": ", at)) != std::string::npos;) {
            at += 8;
            times.push_back(text.substr(at, text.find(',', at) - at));
        }
        EXPECT_EQ(times,
                  (std::vector<std::string>{"0.166667", "0.333333", "0.666667", "1.166667"}));
        EXPECT_EQ(doc["tracks"].array.at(0)["notes"].array.size(), 4u);
    }
}

TEST(TextFormat, WholeNumbersAndPaddedDigits) {
    auto text = [](long long value) {
        char buffer[24];
        return std::string(buffer, write_int(buffer, value));
    };
    for (long long value :
         {0LL, 7LL, 9LL, 10LL, 99LL, 100LL, 101LL, 12345LL, 999999LL, 1000000LL, -1LL, -10LL,
          -987654321LL, 9223372036854775807LL, -9223372036854775807LL - 1})
        EXPECT_EQ(text(value), std::to_string(value));
    char buffer[24];
    EXPECT_EQ(std::string(buffer, write_uint(buffer, 18446744073709551615ULL)),
              "18446744073709551615");
    EXPECT_EQ(std::string(buffer, write_uint_padded(buffer, 42, 6)), "000042");
    EXPECT_EQ(std::string(buffer, write_uint_padded(buffer, 0, 1)), "0");
    EXPECT_EQ(std::string(buffer, write_uint_padded(buffer, 123456, 6)), "123456");
}

// Validates documents against docs/tab.schema.json with Debian's python3-jsonschema.
ProcessResult validate(const std::vector<std::string>& documents) {
    TempDir dir;
    std::vector<std::string> args = {JSON_VALIDATOR, JSON_SCHEMA};
    for (std::size_t i = 0; i < documents.size(); ++i)
        args.push_back(dir.write("doc" + std::to_string(i) + ".json", documents[i]));
    return run_process("/usr/bin/python3", args);
}

TEST(JsonWriter, DocumentsFollowTheSchema) {
    std::vector<std::string> documents;
    for (bool chords : {false, true})
        for (const Tuning& t : {tuning_of({40, 45, 50, 55, 59, 64}), tuning_of({28, 33, 38, 43}),
                                tuning_of({30, 35, 40, 45, 50, 55, 59, 64}, 5)})
            documents.push_back(write_document(t, chords, Fingering::playable).text);
    ProcessResult r = validate(documents);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // And the schema is not a pass for anything: a note without its fret fails it.
    std::string broken = documents[0];
    broken.erase(broken.find(", \"fret\": 3"), 11);
    EXPECT_EQ(validate({broken}).status, 1);
}

}  // namespace
}  // namespace fretloom::test
