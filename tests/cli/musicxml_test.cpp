// --format=musicxml read back by real readers: on generated files (a waltz, a change of
// meter, note values with triplets and an empty bar, chords, a bend, a bass under a
// melody), the guitar
// pieces of the fingering tests (fingerstyle, strums, capo 2, a solo) and the bundled
// example, the export is valid against the MusicXML 4.0 schema, and alphaTab's model and
// the MuseScore engine's re-export give every note's measure, string and fret as
// --format=json lists them (tied continuations aside), each measure's time signature, and
// the capo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "support/json_value.h"
#include "support/musicxml_fixtures.h"
#include "support/musicxml_readback.h"
#include "support/process.h"

namespace fretloom::test {
namespace {

using namespace musicxml_fixtures;

// A time signature of a fixture: from `tick` on, `beats` of 1/`beat_type`.
struct MeterAt {
    uint32_t tick;
    Meter meter;
};

struct Case {
    std::string name;
    Bytes midi;  // empty: `file` is used as it is
    std::vector<std::string> flags;
    std::vector<MeterAt> meters = {};  // the file's time signatures (none: 4/4)
    std::string file = {};
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> cases() {
    return {
        {"waltz", waltz(), {}, {{0, {3, 4}}}},
        {"changingmeter", changing_meter(), {}, {{0, {4, 4}}, {4 * q, {3, 4}}, {7 * q, {4, 4}}}},
        {"notevalues", note_values(), {}},
        {"chords", chords(), {"-h"}},
        {"bend", bend(), {}},
        {"bassundermelody", bass_under_melody(), {}},
        {"fingerstyle", piece_file("fingerstyle.txt"), {}},
        {"strums", piece_file("strum_spread.txt"), {"-h"}},
        {"capo2", piece_file("capo2.txt"), {"--capo=2"}},
        {"solo", piece_file("box_solo.txt"), {}},
        {"example", {}, {"-h"}, {}, std::string(EXAMPLES_DIR) + "/little-tune.mid"},
    };
}

// One case converted both ways: the export on disk and what the JSON format lists.
struct Exported {
    std::string path;
    std::string error;
    std::vector<TabNote> json_notes;  // sorted
    std::vector<TabNote> json_bends;  // of them, those bent (once JSON lists bends)
    bool json_has_time = false;       // JSON follows the meter and lists bends
    std::vector<int> json_capos;      // per part
    std::vector<Meter> meters;        // per measure, from the file's time signatures
    ReadBack ours;                    // the export as we read it ourselves
};

// The measures of a piece by its time signatures (4/4 before the first), each with its
// first tick, up to `ticks`.
struct Measures {
    std::vector<Meter> meters;
    std::vector<uint64_t> starts;
    // The measure (counted from 1) holding a tick.
    int at(uint64_t tick) const {
        const auto it = std::upper_bound(starts.begin(), starts.end(), tick);
        return static_cast<int>(it - starts.begin());
    }
};
Measures measures_of(const std::vector<MeterAt>& changes, uint32_t division, std::size_t count) {
    Measures out;
    Meter meter;
    uint64_t start = 0;
    std::size_t next = 0;
    while (out.meters.size() < count) {
        while (next < changes.size() && changes[next].tick <= start) meter = changes[next++].meter;
        out.meters.push_back(meter);
        out.starts.push_back(start);
        start += 4ull * division * static_cast<uint64_t>(meter.beats) /
                 static_cast<uint64_t>(meter.beat_type);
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
    const auto division = static_cast<uint32_t>(doc["division"].number);
    const Measures measures = measures_of(c.meters, division, e.ours.meters.size());
    e.meters = measures.meters;
    // JSON numbers bars by the meter once it lists the time signatures; before, it counted
    // bars of four quarters, and the note's measure follows from its tick.
    const bool json_follows_meter = doc.has("time_signatures");
    e.json_has_time = json_follows_meter;
    int part = 0;
    for (const JsonValue& track : doc["tracks"].array) {
        if (track["notes"].array.empty() && track["unplaced"].array.empty()) continue;
        for (const JsonValue& n : track["notes"].array) {
            const TabNote tab{part,
                              json_follows_meter
                                  ? n["bar"].as_int()
                                  : measures.at(static_cast<uint64_t>(n["tick"].number)),
                              n["string"].as_int(), n["fret"].as_int()};
            e.json_notes.push_back(tab);
            if (n.has("bend")) e.json_bends.push_back(tab);
        }
        e.json_capos.push_back(doc["capo"].as_int());
        ++part;
    }
    std::sort(e.json_notes.begin(), e.json_notes.end());
    std::sort(e.json_bends.begin(), e.json_bends.end());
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
    if (e.json_has_time) {
        EXPECT_EQ(describe(e.ours.bends), describe(e.json_bends));
    }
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
    EXPECT_EQ(describe(read.bends), describe(e.ours.bends));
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

// Not a check: with FRETLOOM_RENDER_DIR set, writes each case's export and the MuseScore
// engine's picture of its first page there, to look at (docs/musicxml-waltz.png is one).
TEST_P(MusicXmlExport, RenderedForALook) {
    const char* out = std::getenv("FRETLOOM_RENDER_DIR");
    if (!out) GTEST_SKIP() << "set FRETLOOM_RENDER_DIR to a folder to write the pictures into";
    if (!installed_readers().webmscore) GTEST_SKIP() << installed_readers().missing;
    const Exported e = export_case(GetParam(), dir_);
    ASSERT_TRUE(e.error.empty()) << e.error;
    const std::string base = std::string(out) + "/" + GetParam().name;
    std::filesystem::copy_file(e.path, base + ".musicxml",
                               std::filesystem::copy_options::overwrite_existing);
    std::string error;
    EXPECT_TRUE(webmscore_render(e.path, "--png", base + ".png", error)) << error;
}

std::string case_name(const ::testing::TestParamInfo<Case>& c) { return c.param.name; }
INSTANTIATE_TEST_SUITE_P(Pieces, MusicXmlExport, ::testing::ValuesIn(cases()), case_name);

}  // namespace
}  // namespace fretloom::test
