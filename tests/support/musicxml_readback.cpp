/*
 * Turns what MusicXML readers print into ReadBack values that tests can compare. The two reader
 * functions run a node script and, when it succeeds, hand its output to the parser for that
 * format: alphaTab's JSON dump or MusicXML text. Both parsers sort their note lists before
 * returning, and without() relies on that order. The render and schema functions run a program
 * too, but give back only success or its complaint. The availability checks look for files on disk
 * and are not called by the functions that run the programs, so a caller asks first.
 */
#include "support/musicxml_readback.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <pugixml.hpp>

#include "support/json_value.h"
#include "support/process.h"

namespace fretloom::test {

namespace {

const std::string kReaders = MUSICXML_READERS_DIR;
const std::string kNode = NODE_PROGRAM;
const std::string kXmllint = XMLLINT_PROGRAM;

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// The fallback serves both a missing child and one without text.
int number(pugi::xml_node node, const char* child, int otherwise = 0) {
    const pugi::xml_node found = node.child(child);
    return found ? found.text().as_int(otherwise) : otherwise;
}

// Notes order by part, measure, string, then fret. Meters, capos and part names stay unsorted
// because their index is the measure or part they belong to.
void sort_all(ReadBack& back) {
    std::sort(back.notes.begin(), back.notes.end());
    std::sort(back.continuations.begin(), back.continuations.end());
    std::sort(back.bends.begin(), back.bends.end());
}

}  // namespace

ReadBack read_musicxml(const std::string& xml) {
    ReadBack back;
    pugi::xml_document doc;
    // Text that does not parse gives an empty ReadBack and no error, the same as a score without
    // notes.
    if (!doc.load_buffer(xml.data(), xml.size())) return back;
    const pugi::xml_node score = doc.child("score-partwise");
    for (pugi::xml_node part_entry : score.child("part-list").children("score-part"))
        back.part_names.push_back(part_entry.child_value("part-name"));
    int part = 0;
    for (pugi::xml_node p : score.children("part")) {
        int capo = 0;
        // Declared outside the measure loop because MusicXML states the time only where it
        // changes: 3/4 in measure 1 and 4/4 in measure 5 makes measures 1 to 4 read 3/4.
        Meter meter;
        int measure = 0;
        for (pugi::xml_node m : p.children("measure")) {
            ++measure;
            for (pugi::xml_node attributes : m.children("attributes")) {
                if (pugi::xml_node time = attributes.child("time"))
                    meter = Meter{number(time, "beats", 4), number(time, "beat-type", 4)};
                for (pugi::xml_node details : attributes.children("staff-details"))
                    if (details.child("capo")) capo = number(details, "capo");
            }
            // Taken after all the measure's attributes, so there is one entry per measure, holding
            // the last time signature given in it.
            if (part == 0) back.meters.push_back(meter);
            for (pugi::xml_node note : m.children("note")) {
                const pugi::xml_node technical = note.child("notations").child("technical");
                // Rests and notes lacking a string or a fret are left out.
                if (!technical.child("string") || !technical.child("fret")) continue;
                const TabNote tab{part, measure, number(technical, "string"),
                                  number(technical, "fret")};
                back.notes.push_back(tab);
                // A note in the middle of a tied chain has both a stop and a start, so every tie
                // is looked at. Of three tied notes, the second and third become continuations.
                bool stop = false;
                for (pugi::xml_node tie : note.children("tie"))
                    stop |= std::string(tie.attribute("type").value()) == "stop";
                if (stop) back.continuations.push_back(tab);
                if (technical.child("bend")) back.bends.push_back(tab);
            }
        }
        // Pushed even when 0, so that the index matches the part number.
        back.capos.push_back(capo);
        ++part;
    }
    sort_all(back);
    return back;
}

ReadBack read_alphatab_dump(const std::string& json) {
    ReadBack back;
    const JsonValue doc = parse_json(json);
    for (const JsonValue& m : doc["measures"].array)
        back.meters.push_back(Meter{m["beats"].as_int(), m["beat_type"].as_int()});
    int part = 0;
    for (const JsonValue& p : doc["parts"].array) {
        back.part_names.push_back(p["name"].string);
        back.capos.push_back(p["capo"].as_int());
        for (const JsonValue& n : p["notes"].array) {
            // Measure and string numbers are taken as dumped, so the script must count both from 1
            // as TabNote does.
            const TabNote tab{part, n["measure"].as_int(), n["string"].as_int(),
                              n["fret"].as_int()};
            back.notes.push_back(tab);
            if (n["bend"].boolean) back.bends.push_back(tab);
        }
        ++part;
    }
    sort_all(back);
    return back;
}

std::vector<TabNote> without(const std::vector<TabNote>& notes, const std::vector<TabNote>& taken) {
    // Repeats are removed one for one: {a, a, b} less {a} leaves {a, b}.
    std::vector<TabNote> out;
    std::set_difference(notes.begin(), notes.end(), taken.begin(), taken.end(),
                        std::back_inserter(out));
    return out;
}

Readers installed_readers() {
    Readers r;
    if (kNode.empty() || !exists(kNode)) {
        r.missing = "node is not installed (tools/install-deps.sh installs it)";
        return r;
    }
    r.alphatab = exists(kReaders + "/node_modules/@coderline/alphatab/package.json");
    r.webmscore = exists(kReaders + "/node_modules/webmscore/package.json");
    // One missing package sets the message while the other's flag can still be true.
    if (!r.alphatab || !r.webmscore)
        r.missing = "the readers are not in " + kReaders +
                    "/node_modules (tools/install-deps.sh installs them)";
    return r;
}

bool alphatab_read(const std::string& path, ReadBack& out, std::string& error) {
    const ProcessResult r =
        run_process(kNode, {kReaders + "/read_alphatab.mjs", path}, "", kReaders);
    if (r.status != 0) {
        error = "alphaTab failed (" + std::to_string(r.status) + "): " + r.err;
        return false;
    }
    out = read_alphatab_dump(r.out);
    return true;
}

bool webmscore_read(const std::string& path, ReadBack& out, std::string& error) {
    const ProcessResult r = run_process(
        kNode, {"--no-experimental-fetch", kReaders + "/read_webmscore.mjs", path}, "", kReaders);
    // The root element is looked for as well, since other output with status 0 would otherwise
    // read as a score without notes.
    if (r.status != 0 || r.out.find("<score-partwise") == std::string::npos) {
        error = "the MuseScore engine failed (" + std::to_string(r.status) + "): " + r.err;
        return false;
    }
    out = read_musicxml(r.out);
    return true;
}

bool webmscore_render(const std::string& path, const std::string& kind, const std::string& image,
                      std::string& error) {
    const ProcessResult r = run_process(
        kNode, {"--no-experimental-fetch", kReaders + "/read_webmscore.mjs", path, kind, image}, "",
        kReaders);
    if (r.status != 0 || !exists(image)) {
        error = "the MuseScore engine failed (" + std::to_string(r.status) + "): " + r.err;
        return false;
    }
    return true;
}

bool xmllint_available() { return !kXmllint.empty() && exists(kXmllint); }

std::string schema_errors(const std::string& path) {
    const std::string schema = kReaders + "/schema";
    // The catalog maps the schema's imports to the copies beside it; nothing is fetched.
    setenv("XML_CATALOG_FILES", (schema + "/catalog.xml").c_str(), 1);
    const ProcessResult r =
        run_process(kXmllint, {"--nonet", "--noout", "--schema", schema + "/musicxml.xsd", path});
    // An empty result means valid, so a failure that printed nothing returns its status instead.
    if (r.status == 0) return {};
    return r.err.empty() ? "xmllint status " + std::to_string(r.status) : r.err;
}

}  // namespace fretloom::test
