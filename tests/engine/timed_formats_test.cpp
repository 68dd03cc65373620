// ASCII tab and JSON as they follow the music's time: whole conversions of small files
// (a waltz, changing meters with an empty bar, triplets, a recorded performance, chords,
// bends), read back by an independent reader of tab and held to the JSON schema.
#include <gtest/gtest.h>

#include <regex>

#include "support/ascii_tab_reader.h"
#include "support/conversion.h"
#include "support/json_value.h"
#include "support/process.h"
#include "support/timed_events.h"

namespace fretloom::test {
namespace {

constexpr uint32_t kQ = 96;

Bytes file_of(const TimedEvents& events, uint32_t end_tick = 0) {
    return MidiBuilder().header(0, 1, kQ).track(events.track(end_tick)).bytes();
}

std::string ascii(const Bytes& file, RunSettings s = {}) {
    s.format = OutputFormat::ascii;
    return convert(file, s).text;
}

JsonValue json(const Bytes& file, RunSettings s = {}) {
    s.format = OutputFormat::json;
    return parse_json(convert(file, s).text);
}

std::vector<std::string> field(const ReadTrack& t, std::string TabColumn::*member) {
    std::vector<std::string> out;
    for (const TabColumn& c : t.columns) out.push_back(c.*member);
    return out;
}

std::vector<std::string> meters(const ReadTrack& t) {
    std::vector<std::string> out;
    for (const ReadBar& b : t.bars) out.push_back(b.meter);
    return out;
}

TimedEvents waltz() {
    TimedEvents e;
    e.text(0, 0x03, "Waltz").meter(0, 3, 2).tempo(0, 400000);
    for (uint32_t bar = 0; bar < 4; ++bar)
        e.note(bar * 3 * kQ, 2 * kQ - 8, 48 + static_cast<uint8_t>(bar))
            .note(bar * 3 * kQ + 2 * kQ, kQ - 8, 60);
    return e;
}

TEST(TimedFormats, AWaltzHasBarsOfThreeQuarters) {
    RunSettings s;
    s.rhythm = true;
    const std::string text = ascii(file_of(waltz()), s);
    EXPECT_NE(text.find("Title: Waltz\nTempo 150, time 3/4\n"), std::string::npos) << text;
    const ReadTab tab = read_ascii_tab(text);
    ASSERT_EQ(tab.tracks.size(), 1u);
    const ReadTrack& t = tab.tracks[0];
    EXPECT_EQ(meters(t), (std::vector<std::string>{"3/4", "3/4", "3/4", "3/4"}));
    EXPECT_EQ(field(t, &TabColumn::spacing),
              (std::vector<std::string>{"1/2", "1/4", "1/2", "1/4", "1/2", "1/4", "1/2", "1/4"}));
    EXPECT_EQ(field(t, &TabColumn::below),
              (std::vector<std::string>{"h", "q", "h", "q", "h", "q", "h", "q"}));

    const JsonValue doc = json(file_of(waltz()));
    ASSERT_EQ(doc["time_signatures"].array.size(), 1u);
    EXPECT_EQ(doc["time_signatures"].array[0]["numerator"].as_int(), 3);
    EXPECT_EQ(doc["time_signatures"].array[0]["denominator"].as_int(), 4);
    EXPECT_EQ(doc["tempos"].array[0]["usec_per_quarter"].as_int(), 400000);
    const auto& notes = doc["tracks"].array[0]["notes"].array;
    ASSERT_EQ(notes.size(), 8u);
    EXPECT_EQ(notes[6]["bar"].as_int(), 4);
    EXPECT_EQ(notes[6]["value"].string, "1/2");
    EXPECT_EQ(notes[7]["value"].string, "1/4");
    EXPECT_EQ(notes[7]["duration"].as_int(), static_cast<int>(kQ - 8));
    EXPECT_NEAR(notes[7]["end_time"].number, (11 * kQ + kQ - 8) * 0.4 / kQ, 1e-6);
}

TEST(TimedFormats, ChangingMetersAndAnEmptyBar) {
    RunSettings s;
    s.rhythm = true;
    const std::string text = ascii(file_of(changing_meters()), s);
    const ReadTab tab = read_ascii_tab(text);
    ASSERT_EQ(tab.tracks.size(), 1u);
    const ReadTrack& t = tab.tracks[0];
    EXPECT_EQ(meters(t), (std::vector<std::string>{"4/4", "3/4", "4/4", "4/4", "4/4"})) << text;
    ASSERT_EQ(t.bars.size(), 5u);
    EXPECT_EQ(t.bars[3].columns, 0u);  // the silent bar is there
    EXPECT_EQ(field(t, &TabColumn::spacing),
              (std::vector<std::string>{"1/1", "3/4", "1/1", "1/1"}));
    EXPECT_EQ(field(t, &TabColumn::below), (std::vector<std::string>{"w", "h.", "w", "w"}));

    const JsonValue doc = json(file_of(changing_meters()));
    std::vector<std::string> signatures;
    for (const JsonValue& m : doc["time_signatures"].array)
        signatures.push_back(std::to_string(m["bar"].as_int()) + ":" +
                             std::to_string(m["numerator"].as_int()) + "/" +
                             std::to_string(m["denominator"].as_int()));
    EXPECT_EQ(signatures, (std::vector<std::string>{"1:4/4", "2:3/4", "3:4/4"}));
    std::vector<int> bars;
    for (const JsonValue& n : doc["tracks"].array[0]["notes"].array)
        bars.push_back(n["bar"].as_int());
    EXPECT_EQ(bars, (std::vector<int>{1, 2, 3, 5}));
}

// A performance as recorded: onsets a few ticks (5 ms each) off the beat, notes released
// early. The tab's spacing and its value line give what a musician writes.
TimedEvents recorded() {
    struct Played {
        uint32_t tick, length;
    };
    const Played played[] = {{2, 40},   {45, 41},  {97, 130}, {238, 40},  {291, 20},
                             {311, 19}, {338, 18}, {358, 20}, {387, 170}, {575, 80}};
    TimedEvents e;
    for (const Played& p : played) e.note(p.tick, p.length, 64);
    return e;
}

TEST(TimedFormats, TheSpacingGivesTheWrittenValuesOfARecordedPerformance) {
    RunSettings s;
    s.rhythm = true;
    const ReadTab tab = read_ascii_tab(ascii(file_of(recorded()), s));
    ASSERT_EQ(tab.tracks.size(), 1u);
    const ReadTrack& t = tab.tracks[0];
    EXPECT_EQ(field(t, &TabColumn::spacing),
              (std::vector<std::string>{"1/8", "1/8", "3/8", "1/8", "1/16", "1/16", "1/16", "1/16",
                                        "1/2", "1/2"}));
    EXPECT_EQ(field(t, &TabColumn::position),
              (std::vector<std::string>{"0/1", "1/8", "1/4", "5/8", "3/4", "13/16", "7/8", "15/16",
                                        "0/1", "1/2"}));
    // The last is a quarter note, then a rest until the bar's end.
    EXPECT_EQ(field(t, &TabColumn::below),
              (std::vector<std::string>{"e", "e", "q.", "e", "s", "s", "s", "s", "h", "q"}));
}

TEST(TimedFormats, TripletsBesideStraightValues) {
    TimedEvents e;
    e.note(0, 30, 60).note(33, 30, 62).note(63, 30, 64);
    e.note(96, 45, 65).note(145, 45, 67);
    e.note(192, 60, 69).note(258, 60, 71).note(319, 60, 72);
    RunSettings s;
    s.rhythm = true;
    const ReadTab tab = read_ascii_tab(ascii(file_of(e), s));
    const ReadTrack& t = tab.tracks.at(0);
    EXPECT_EQ(
        field(t, &TabColumn::spacing),
        (std::vector<std::string>{"1/12", "1/12", "1/12", "1/8", "1/8", "1/6", "1/6", "1/6"}));
    EXPECT_EQ(field(t, &TabColumn::below),
              (std::vector<std::string>{"e3", "e3", "e3", "e", "e", "q3", "q3", "q3"}));
    const JsonValue doc = json(file_of(e));
    EXPECT_EQ(doc["tracks"].array[0]["notes"].array[1]["value"].string, "1/12");
}

TEST(TimedFormats, ANoteHeldOverTheBarLineGoesOnUnderTheNextBar) {
    TimedEvents e;
    e.meter(0, 3, 2).note(2 * kQ, 2 * kQ, 60).note(4 * kQ, 2 * kQ, 62);
    RunSettings s;
    s.rhythm = true;
    const ReadTab tab = read_ascii_tab(ascii(file_of(e), s));
    const ReadTrack& t = tab.tracks.at(0);
    ASSERT_EQ(t.bars.size(), 2u);
    EXPECT_EQ(t.bars[1].held, "~q");
    EXPECT_EQ(field(t, &TabColumn::below), (std::vector<std::string>{"q", "h"}));
    const JsonValue doc = json(file_of(e));
    EXPECT_EQ(doc["tracks"].array[0]["notes"].array[0]["value"].string, "1/2");
}

// A long silence is one bar of the staff that says how many it stands for; a short one
// keeps its bars. A hostile gap (a bar of a 64th, a note 2^28 ticks later) stays small.
TEST(TimedFormats, ALongSilenceIsOneBarOfTheStaff) {
    TimedEvents e;
    e.note(0, 4 * kQ, 60).note(4 * kQ * 13, 4 * kQ, 62).note(4 * kQ * 16, 4 * kQ, 64);
    const std::string text = ascii(file_of(e));
    EXPECT_NE(text.find("12 bars"), std::string::npos) << text;
    const ReadTrack t = read_ascii_tab(text).tracks.at(0);
    // Bar 1, the twelve as one, bar 14, two empty bars, bar 17.
    ASSERT_EQ(t.bars.size(), 6u) << text;
    EXPECT_EQ(t.bars[3].columns + t.bars[4].columns, 0u);

    // A note held through forty bars: one bar of the staff stands for those it fills.
    TimedEvents held;
    held.note(0, 4 * kQ * 40 + kQ, 60).note(4 * kQ * 41, kQ, 62);
    RunSettings s;
    s.rhythm = true;
    const std::string held_text = ascii(file_of(held), s);
    EXPECT_NE(held_text.find("39 bars"), std::string::npos) << held_text;
    EXPECT_LT(held_text.size(), 3000u);

    TimedEvents hostile;
    hostile.meter(0, 1, 6).note(0, 1, 60).note(0x0FFFFFFF, 5, 62);
    const Bytes file = MidiBuilder().header(0, 1, 96).track(hostile.track()).bytes();
    EXPECT_LT(ascii(file).size(), 10000u);
}

// A track longer than 2^32 ticks: its clock wraps, and later notes come earlier. JSON
// still writes every note, ASCII tab draws those that go back in time at the bar it is
// on, both in bounded time and size (the fuzzer found a run that took a note's length as
// the wrapped difference).
TEST(TimedFormats, ATrackWhoseClockWrapsStaysBounded) {
    Bytes events;
    for (int i = 0; i < 20; ++i) {
        const Bytes on = note_on(0x0FFFFFFF, static_cast<uint8_t>(60 + i % 5));
        const Bytes off = cat({vlq(30), {0x80, static_cast<uint8_t>(60 + i % 5), 0}});
        events.insert(events.end(), on.begin(), on.end());
        events.insert(events.end(), off.begin(), off.end());
    }
    const Bytes end = end_of_track();
    events.insert(events.end(), end.begin(), end.end());
    const Bytes file = MidiBuilder().header(0, 1, 96).track(events).bytes();
    RunSettings s;
    s.rhythm = true;
    s.show_chord = 1;
    const std::string text = ascii(file, s);
    EXPECT_LT(text.size(), 200000u);
    EXPECT_GE(read_ascii_tab(text).tracks.at(0).columns.size(), 10u);
    EXPECT_EQ(json(file)["tracks"].array.at(0)["notes"].array.size(), 20u);
}

// The chords of a guitarist's vocabulary, one a bar at real pitch, in F major.
TimedEvents chords() {
    const std::vector<std::vector<uint8_t>> voicings = {
        {48, 52, 55, 59},      // Cmaj7
        {48, 52, 55, 58},      // C7
        {45, 52, 55, 60, 64},  // Am7
        {47, 53, 57, 62},      // Bm7b5
        {43, 50, 55, 60, 62},  // Gsus4
        {42, 45, 50, 57, 62},  // D/F#
        {40, 47, 52},          // E5
        {47, 53, 56, 62},      // Bdim7
        {46, 50, 53, 58},      // Bb
    };
    TimedEvents e;
    e.key(0, -1);
    for (std::size_t i = 0; i < voicings.size(); ++i)
        for (uint8_t key : voicings[i]) e.note(static_cast<uint32_t>(i) * 4 * kQ, 4 * kQ - 10, key);
    return e;
}

const std::vector<std::string> kChordNames = {"Cmaj7", "C7", "Am7",   "Bm7b5", "Gsus4",
                                              "D/F#",  "E5", "Bdim7", "Bb"};

TEST(TimedFormats, ChordNamesAboveTheStaffAsGuitaristsWriteThem) {
    RunSettings s;
    s.show_chord = 1;
    const ReadTab tab = read_ascii_tab(ascii(file_of(chords()), s));
    EXPECT_EQ(field(tab.tracks.at(0), &TabColumn::above), kChordNames);
    const JsonValue doc = json(file_of(chords()), s);
    std::vector<std::string> names;
    for (const JsonValue& c : doc["tracks"].array[0]["chords"].array)
        names.push_back(c["name"].string);
    EXPECT_EQ(names, kChordNames);
    EXPECT_EQ(doc["key_signatures"].array.at(0)["fifths"].as_int(), -1);
    EXPECT_EQ(doc["fingering"].string, "playable");
}

TimedEvents bends() {
    TimedEvents e;
    e.note(0, kQ, 64).wheel(10, 8191).wheel(kQ, 0);             // a whole tone, held
    e.note(kQ, kQ, 66).wheel(kQ + 10, 4096).wheel(kQ + 60, 0);  // a semitone, released
    e.note(2 * kQ, kQ, 67);                                     // none
    return e;
}

TEST(TimedFormats, BendsInTabAndJson) {
    const std::string text = ascii(file_of(bends()));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex("-([0-9]+)b([0-9]+)-"))) << text;
    EXPECT_EQ(std::stoi(m[2]), std::stoi(m[1]) + 2);
    ASSERT_TRUE(std::regex_search(text, m, std::regex("-([0-9]+)b([0-9]+)r([0-9]+)-"))) << text;
    EXPECT_EQ(std::stoi(m[2]), std::stoi(m[1]) + 1);
    EXPECT_EQ(m[3], m[1]);
    const ReadTab tab = read_ascii_tab(text);
    EXPECT_EQ(tab.tracks.at(0).columns.size(), 3u);  // a bend is part of its note

    const JsonValue doc = json(file_of(bends()));
    const auto& notes = doc["tracks"].array[0]["notes"].array;
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_DOUBLE_EQ(notes[0]["bend"].number, 2.0);
    EXPECT_DOUBLE_EQ(notes[1]["bend"].number, 1.0);
    EXPECT_FALSE(notes[2].has("bend"));
}

// A time signature of no beats or with a denominator beyond 64, a key beyond seven sharps,
// a wheel moved with no note: each is passed over, the notes are all written.
TEST(TimedFormats, BadTimingEventsAreIgnored) {
    const Bytes events[] = {
        {0xFF, 0x58, 0x04, 0, 2, 24, 8},
        {0xFF, 0x58, 0x04, 3, 7, 24, 8},
        {0xFF, 0x59, 0x02, 9, 0},
        {0xE5, 0x00, 0x40},
    };
    for (const Bytes& bad : events) {
        TimedEvents e;
        e.raw(0, bad).note(0, kQ, 60).note(kQ, kQ, 62);
        for (OutputFormat format : {OutputFormat::ascii, OutputFormat::json}) {
            RunSettings s;
            s.format = format;
            const Conversion c = convert(file_of(e), s);
            EXPECT_EQ(c.result, 1);
            EXPECT_TRUE(c.errors.empty());
            if (format == OutputFormat::json) {
                const JsonValue doc = parse_json(c.text);
                EXPECT_EQ(doc["tracks"].array[0]["notes"].array.size(), 2u);
                EXPECT_EQ(doc["time_signatures"].array.at(0)["numerator"].as_int(), 4);
                EXPECT_TRUE(doc["key_signatures"].array.empty());
            }
        }
    }
}

TEST(TimedFormats, LinesWithinTheWidthAndDocumentsValid) {
    const Bytes files[] = {file_of(waltz()), file_of(changing_meters()), file_of(recorded()),
                           file_of(chords()), file_of(bends())};
    std::vector<std::string> documents;
    TempDir dir;
    std::vector<std::string> args = {JSON_VALIDATOR, JSON_SCHEMA};
    for (const Bytes& file : files) {
        for (int16_t width : {40, 57, 80}) {
            RunSettings s;
            s.width = width;
            s.show_chord = 1;
            s.rhythm = true;
            const std::string text = ascii(file, s);
            std::size_t start = 0;
            for (std::size_t end; (end = text.find('\n', start)) != std::string::npos;
                 start = end + 1)
                EXPECT_LE(end - start, static_cast<std::size_t>(width))
                    << text.substr(start, end - start);
            EXPECT_TRUE(read_ascii_tab(text).problems.empty());
        }
        for (int16_t chords : {0, 1}) {
            RunSettings s;
            s.format = OutputFormat::json;
            s.show_chord = chords;
            args.push_back(
                dir.write("doc" + std::to_string(args.size()) + ".json", convert(file, s).text));
        }
    }
    const ProcessResult r = run_process("/usr/bin/python3", args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

}  // namespace
}  // namespace fretloom::test
