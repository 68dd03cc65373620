// What MusicXML readers make of an export: each TAB note's part, measure, string and fret,
// each measure's time signature and the capo, from alphaTab's model (its JSON dump by
// tests/formats/musicxml/read_alphatab.mjs) or from a MusicXML document (the MuseScore
// engine's re-export, or our own export). Running the readers, and whether they are there.
#pragma once

#include <string>
#include <tuple>
#include <vector>

namespace fretloom::test {

struct TabNote {
    int part = 0;     // counted from 0, in the document's order
    int measure = 0;  // counted from 1
    int string = 0;   // 1 the highest
    int fret = 0;
    auto operator<=>(const TabNote&) const = default;
};

struct Meter {
    int beats = 4;
    int beat_type = 4;
    auto operator<=>(const Meter&) const = default;
};

struct ReadBack {
    std::vector<TabNote> notes;  // every note on a TAB staff, sorted
    // Of them, those that continue a tied note (stops of a tie), sorted. alphaTab's model
    // does not say which notes a tie joins, so its dump leaves this empty.
    std::vector<TabNote> continuations;
    std::vector<TabNote> bends;  // the notes bent, sorted
    std::vector<Meter> meters;   // per measure of the first part
    std::vector<int> capos;      // per part
    std::vector<std::string> part_names;
};

// A MusicXML document: notes with <technical><string>/<fret> on any staff count.
ReadBack read_musicxml(const std::string& xml);
// read_alphatab.mjs's dump.
ReadBack read_alphatab_dump(const std::string& json);

// `notes` less each of `taken` (as multisets; both sorted).
std::vector<TabNote> without(const std::vector<TabNote>& notes, const std::vector<TabNote>& taken);

// The readers: node and the npm packages in tests/formats/musicxml/node_modules.
struct Readers {
    bool alphatab = false;
    bool webmscore = false;
    std::string missing;  // what is absent, for a skip message
};
Readers installed_readers();

// The reader's view of the MusicXML file at `path`; false (and `error`) when it failed.
bool alphatab_read(const std::string& path, ReadBack& out, std::string& error);
bool webmscore_read(const std::string& path, ReadBack& out, std::string& error);
// The MuseScore engine's first page of the file as PNG or SVG (`kind` "--png", "--svg").
bool webmscore_render(const std::string& path, const std::string& kind, const std::string& image,
                      std::string& error);

// xmllint against the shipped MusicXML 4.0 schema: empty when valid, else its complaint.
// `available` says whether xmllint is there at all.
bool xmllint_available();
std::string schema_errors(const std::string& path);

}  // namespace fretloom::test
