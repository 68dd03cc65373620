// --format=musicxml read back by real readers: on generated files (a waltz, a change of
// meter, note values with triplets, chords, a bend, a bass under a melody), the guitar
// pieces of the fingering tests (fingerstyle, strums, capo 2, a solo) and the bundled
// example, the export is valid against the MusicXML 4.0 schema, and alphaTab's model and
// the MuseScore engine's re-export give every note's measure, string and fret as
// --format=json lists them (tied continuations aside), each measure's time signature, and
// the capo.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "support/fingering_fixture.h"
#include "support/json_value.h"
#include "support/midi_builder.h"
#include "support/musicxml_readback.h"
#include "support/process.h"

namespace fretloom::test {
namespace {

// Events the fixtures need beyond midi_builder's.
Bytes note_off(uint32_t dt, uint8_t key, uint8_t channel = 0) {
    return cat({vlq(dt), {static_cast<uint8_t>(0x80 | channel), key, 0}});
}
Bytes time_signature(uint32_t dt, uint8_t beats, uint8_t beat_type_power) {
    return cat({vlq(dt), {0xFF, 0x58, 0x04, beats, beat_type_power, 24, 8}});
}
Bytes tempo(uint32_t dt, uint32_t usec) {
    return cat({vlq(dt),
                {0xFF, 0x51, 0x03, static_cast<uint8_t>(usec >> 16),
                 static_cast<uint8_t>(usec >> 8), static_cast<uint8_t>(usec)}});
}
Bytes program(uint32_t dt, uint8_t number, uint8_t channel = 0) {
    return cat({vlq(dt), {static_cast<uint8_t>(0xC0 | channel), number}});
}
Bytes pitch_wheel(uint32_t dt, int value, uint8_t channel = 0) {
    const int v = value + 8192;
    return cat({vlq(dt),
                {static_cast<uint8_t>(0xE0 | channel), static_cast<uint8_t>(v & 0x7F),
                 static_cast<uint8_t>(v >> 7)}});
}

// Notes given by onset and length in ticks: the track's events in time order.
struct Timed {
    uint32_t onset;
    uint32_t length;
    uint8_t key;
};
Bytes notes_track(const std::string& name, std::vector<Timed> notes, const Bytes& head = {}) {
    struct Event {
        uint32_t tick;
        bool on;
        uint8_t key;
    };
    std::vector<Event> events;
    for (const Timed& n : notes) {
        events.push_back({n.onset, true, n.key});
        events.push_back({n.onset + n.length, false, n.key});
    }
    // Offs before ons at the same tick, so a repeated key is released first.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : !a.on && b.on;
    });
    Bytes out = cat({meta(0, 0x03, name), head});
    uint32_t now = 0;
    for (const Event& e : events) {
        out = cat({out, e.on ? note_on(e.tick - now, e.key, 90) : note_off(e.tick - now, e.key)});
        now = e.tick;
    }
    return cat({out, end_of_track()});
}

Bytes one_track_file(const Bytes& conductor, const Bytes& track, uint16_t division = 480) {
    return MidiBuilder()
        .header(1, 2, division)
        .track(cat({conductor, end_of_track()}))
        .track(track)
        .bytes();
}

constexpr uint32_t q = 480;  // a quarter note at the fixtures' division

// Four bars of 3/4: a dotted half, three quarters, a half and a quarter, a dotted half.
Bytes waltz() {
    return one_track_file(cat({time_signature(0, 3, 2), tempo(0, 500000)}),
                          notes_track("Waltz",
                                      {{0, 3 * q, 55},
                                       {3 * q, q, 59},
                                       {4 * q, q, 62},
                                       {5 * q, q, 59},
                                       {6 * q, 2 * q, 57},
                                       {8 * q, q, 60},
                                       {9 * q, 3 * q, 55}},
                                      program(0, 24)));
}

// 4/4, then 3/4, then 4/4 again: quarter notes throughout.
Bytes changing_meter() {
    std::vector<Timed> notes;
    for (uint32_t i = 0; i < 11; ++i) notes.push_back({i * q, q, static_cast<uint8_t>(52 + i % 5)});
    return one_track_file(
        cat({time_signature(0, 4, 2), time_signature(4 * q, 3, 2), time_signature(3 * q, 4, 2)}),
        notes_track("Meters", notes));
}

// Half, quarter, two eighths; three triplet eighths, a dotted quarter and an eighth, four
// sixteenths; and a note held over the bar line (tied).
Bytes note_values() {
    const uint32_t e = q / 2, t = q / 3, s = q / 4;
    std::vector<Timed> n = {{0, 2 * q, 60},
                            {2 * q, q, 62},
                            {3 * q, e, 64},
                            {3 * q + e, e, 65},
                            {4 * q, t, 67},
                            {4 * q + t, t, 65},
                            {4 * q + 2 * t, t, 64},
                            {5 * q, q + e, 62},
                            {6 * q + e, e, 60},
                            {7 * q, s, 59},
                            {7 * q + s, s, 57},
                            {7 * q + 2 * s, s, 55},
                            {7 * q + 3 * s, 2 * q + s, 57}};
    return one_track_file(tempo(0, 600000), notes_track("Values", n));
}

// Strummed open chords, a half note each: C, G, Am, F (a barre), with chord names.
Bytes chords() {
    const std::vector<std::vector<uint8_t>> shapes = {{48, 52, 55, 60, 64},
                                                      {43, 47, 50, 55, 59, 67},
                                                      {45, 52, 57, 60, 64},
                                                      {41, 48, 53, 57, 60, 65}};
    std::vector<Timed> n;
    for (std::size_t c = 0; c < shapes.size(); ++c)
        for (uint8_t key : shapes[c]) n.push_back({static_cast<uint32_t>(c) * 2 * q, 2 * q, key});
    return one_track_file({}, notes_track("Strums", n));
}

// A bend of a whole tone on the 7th fret of the G string, and its release.
Bytes bend() {
    Bytes track = cat({meta(0, 0x03, "Bend"), note_on(0, 62, 90), note_off(q, 62),
                       note_on(0, 69, 90), pitch_wheel(q / 2, 8191), pitch_wheel(q / 2, 0),
                       note_off(q, 69), note_on(0, 67, 90), note_off(q, 67), end_of_track()});
    return one_track_file({}, track);
}

// A bass in half notes under a melody in eighths: two voices on one staff.
Bytes bass_under_melody() {
    std::vector<Timed> n;
    const uint8_t bass[] = {40, 45, 43, 40};
    const uint8_t melody[] = {64, 67, 71, 67, 69, 72, 76, 72};
    for (uint32_t bar = 0; bar < 2; ++bar) {
        for (uint32_t h = 0; h < 2; ++h)
            n.push_back({bar * 4 * q + h * 2 * q, 2 * q, bass[bar * 2 + h]});
        for (uint32_t e = 0; e < 8; ++e) n.push_back({bar * 4 * q + e * q / 2, q / 2, melody[e]});
    }
    return one_track_file({}, notes_track("Fingerstyle", n));
}

// A piece of the fingering tests as a MIDI file: its notes at their ticks and lengths.
Bytes piece_file(const std::string& file) {
    const FingeringPiece piece =
        read_fingering_piece(std::string(TEST_DATA_DIR) + "/fingering/" + file);
    std::vector<Timed> n;
    uint32_t tick = 0;
    for (std::size_t i = 0; i < piece.track.atoms.size(); ++i) {
        tick += piece.track.atoms[i].dt;
        n.push_back({tick, piece.track.durations[i], piece.track.atoms[i].note});
    }
    const uint32_t usec =
        piece.tempo.changes.empty() ? 500000 : piece.tempo.changes[0].usec_per_quarter;
    return MidiBuilder()
        .header(1, 2, static_cast<uint16_t>(piece.division))
        .track(cat({tempo(0, usec), end_of_track()}))
        .track(notes_track(piece_test_name(file), n))
        .bytes();
}

struct Case {
    std::string name;
    Bytes midi;  // empty: `file` is used as it is
    std::vector<std::string> flags;
    std::string file = {};
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> cases() {
    return {
        {"waltz", waltz(), {}},
        {"changingmeter", changing_meter(), {}},
        {"notevalues", note_values(), {}},
        {"chords", chords(), {"-h"}},
        {"bend", bend(), {}},
        {"bassundermelody", bass_under_melody(), {}},
        {"fingerstyle", piece_file("fingerstyle.txt"), {}},
        {"strums", piece_file("strum_spread.txt"), {"-h"}},
        {"capo2", piece_file("capo2.txt"), {"--capo=2"}},
        {"solo", piece_file("box_solo.txt"), {}},
        {"example", {}, {"-h"}, std::string(EXAMPLES_DIR) + "/little-tune.mid"},
    };
}

// One case converted both ways: the export on disk and what the JSON format lists.
struct Exported {
    std::string path;
    std::string error;
    std::vector<TabNote> json_notes;  // sorted
    std::vector<int> json_capos;      // per part
    std::vector<Meter> meters;        // per measure, from the JSON's time signatures
    ReadBack ours;                    // the export as we read it ourselves
};

// Each measure's meter from the time signatures the JSON document lists (4/4 before the
// first; every measure of the export).
std::vector<Meter> meters_of(const JsonValue& doc, std::size_t measures) {
    std::vector<std::pair<uint32_t, Meter>> changes;
    if (doc.has("time_signatures"))
        for (const JsonValue& t : doc["time_signatures"].array)
            changes.push_back({static_cast<uint32_t>(t["tick"].number),
                               Meter{t["numerator"].as_int(), t["denominator"].as_int()}});
    const auto division = static_cast<uint32_t>(doc["division"].number);
    std::vector<Meter> out;
    Meter meter;
    uint64_t start = 0;
    std::size_t next = 0;
    while (out.size() < measures) {
        while (next < changes.size() && changes[next].first <= start)
            meter = changes[next++].second;
        out.push_back(meter);
        start += 4ull * division * static_cast<uint64_t>(meter.beats) /
                 static_cast<uint64_t>(meter.beat_type);
        if (division == 0) break;
    }
    return out;
}

Exported export_case(const Case& c, const TempDir& dir) {
    Exported e;
    const std::string midi = c.midi.empty() ? c.file : dir.write(c.name + ".mid", c.midi);
    e.path = dir.file(c.name + ".musicxml");
    std::vector<std::string> args = c.flags;
    args.insert(args.end(), {"--no-drums", "--fingering=playable"});
    std::vector<std::string> xml_args = args, json_args = args;
    xml_args.insert(xml_args.end(), {"--format=musicxml", "-n", e.path, midi});
    json_args.insert(json_args.end(), {"--format=json", midi});
    const ProcessResult xml = run_tabcmd(xml_args);
    const ProcessResult json = run_tabcmd(json_args);
    if (xml.status != 1 || json.status != 1) {
        e.error = "tabcmd failed: " + xml.out + json.out;
        return e;
    }
    e.ours = read_musicxml(read_file(e.path));
    const JsonValue doc = parse_json(json.out);
    int part = 0;
    for (const JsonValue& track : doc["tracks"].array) {
        if (track["notes"].array.empty() && track["unplaced"].array.empty()) continue;
        for (const JsonValue& n : track["notes"].array)
            e.json_notes.push_back(
                TabNote{part, n["bar"].as_int(), n["string"].as_int(), n["fret"].as_int()});
        e.json_capos.push_back(doc["capo"].as_int());
        ++part;
    }
    std::sort(e.json_notes.begin(), e.json_notes.end());
    e.meters = meters_of(doc, e.ours.meters.size());
    return e;
}

std::string describe(const std::vector<TabNote>& notes) {
    std::string out;
    for (std::size_t i = 0; i < notes.size() && i < 40; ++i)
        out += " (" + std::to_string(notes[i].part) + ": m" + std::to_string(notes[i].measure) +
               " s" + std::to_string(notes[i].string) + " f" + std::to_string(notes[i].fret) + ")";
    return out + (notes.size() > 40 ? " ..." : "");
}

class MusicXmlExport : public ::testing::TestWithParam<Case> {
protected:
    TempDir dir_;
};

// Our own reading of the export agrees with the JSON format, and the file is valid.
TEST_P(MusicXmlExport, ValidAndAsTheJsonLists) {
    const Exported e = export_case(GetParam(), dir_);
    ASSERT_TRUE(e.error.empty()) << e.error;
    EXPECT_EQ(describe(without(e.ours.notes, e.ours.continuations)), describe(e.json_notes));
    EXPECT_EQ(e.ours.meters, e.meters);
    EXPECT_EQ(e.ours.capos, e.json_capos);
    if (!xmllint_available()) GTEST_SKIP() << "xmllint is not installed (libxml2-utils)";
    EXPECT_EQ(schema_errors(e.path), "");
}

// alphaTab's model: its notes include the tied continuations, which our export names.
TEST_P(MusicXmlExport, AlphaTabReadsOurStringsAndFrets) {
    const Readers readers = installed_readers();
    if (!readers.alphatab) GTEST_SKIP() << readers.missing;
    const Exported e = export_case(GetParam(), dir_);
    ASSERT_TRUE(e.error.empty()) << e.error;
    ReadBack read;
    std::string error;
    ASSERT_TRUE(alphatab_read(e.path, read, error)) << error;
    EXPECT_EQ(describe(without(read.notes, e.ours.continuations)), describe(e.json_notes));
    EXPECT_EQ(read.meters, e.meters);
    EXPECT_EQ(read.capos, e.json_capos);
}

// The MuseScore engine's own export of what it read. That engine has no capo: it drops
// the capo and counts frets from the nut, so on a piece with a capo it must refinger
// every note; there only the measures are compared.
TEST_P(MusicXmlExport, MuseScoreReadsOurStringsAndFrets) {
    const Readers readers = installed_readers();
    if (!readers.webmscore) GTEST_SKIP() << readers.missing;
    const Exported e = export_case(GetParam(), dir_);
    ASSERT_TRUE(e.error.empty()) << e.error;
    ReadBack read;
    std::string error;
    ASSERT_TRUE(webmscore_read(e.path, read, error)) << error;
    EXPECT_EQ(read.meters, e.meters);
    const bool capo =
        std::any_of(e.json_capos.begin(), e.json_capos.end(), [](int c) { return c > 0; });
    if (capo) return;
    EXPECT_EQ(describe(without(read.notes, read.continuations)), describe(e.json_notes));
}

std::string case_name(const ::testing::TestParamInfo<Case>& c) { return c.param.name; }
INSTANTIATE_TEST_SUITE_P(Pieces, MusicXmlExport, ::testing::ValuesIn(cases()), case_name);

}  // namespace
}  // namespace fretloom::test
