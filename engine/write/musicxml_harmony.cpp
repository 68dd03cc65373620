#include "engine/write/musicxml_harmony.h"

namespace fretloom::musicxml {

namespace {

struct Kind {
    std::string_view suffix;  // after the root, as the chord names write it
    const char* kind;         // MusicXML's value
    // An added or altered degree: "7" with alter -1 adds a minor seventh to sus4.
    int degree = 0;
    int degree_alter = 0;
};

// The qualities the chord names use, and how MusicXML names each.
constexpr Kind kKinds[] = {
    {"", "major"},
    {"m", "minor"},
    {"5", "power"},
    {"6", "major-sixth"},
    {"m6", "minor-sixth"},
    {"7", "dominant"},
    {"maj7", "major-seventh"},
    {"m7", "minor-seventh"},
    {"m7b5", "half-diminished"},
    {"dim", "diminished"},
    {"dim7", "diminished-seventh"},
    {"aug", "augmented"},
    {"sus2", "suspended-second"},
    {"sus4", "suspended-fourth"},
    {"7sus4", "suspended-fourth", 7, -1},
    {"9", "dominant-ninth"},
    {"add9", "major", 9, 0},
    {"m9", "minor-ninth"},
    {"maj9", "major-ninth"},
};

// A note letter with its sharps or flats ("F#", "Bb", "F##") at the front of `text`; its
// length (0: none).
std::size_t note_name(std::string_view text, char& step, int& alter) {
    if (text.empty() || text[0] < 'A' || text[0] > 'G') return 0;
    step = text[0];
    alter = 0;
    std::size_t length = 1;
    for (; length < 3 && length < text.size() && (text[length] == '#' || text[length] == 'b');
         ++length)
        alter += text[length] == '#' ? 1 : -1;
    return length;
}

void append_step(XmlStream& xml, const char* step_name, const char* alter_name, char step,
                 int alter) {
    const char text[2] = {step, 0};
    xml.leaf(step_name, text);
    if (alter) xml.leaf(alter_name, alter);
}

}  // namespace

void append_harmony(XmlStream& xml, std::string_view name, uint64_t offset, int staff) {
    char root_step = 'C';
    int root_alter = 0;
    const std::size_t root_length = note_name(name, root_step, root_alter);
    std::string_view rest = name.substr(root_length);
    char bass_step = 0;
    int bass_alter = 0;
    if (const std::size_t slash = rest.rfind('/'); root_length && slash != std::string_view::npos) {
        if (note_name(rest.substr(slash + 1), bass_step, bass_alter) == rest.size() - slash - 1)
            rest = rest.substr(0, slash);
        else
            bass_step = 0;
    }
    const Kind* kind = nullptr;
    for (const Kind& k : kKinds)
        if (k.suffix == rest) kind = &k;
    xml.open("harmony").open("root");
    // No root: the schema still asks for one; the kind's text carries the name.
    append_step(xml, "root-step", "root-alter", root_length ? root_step : 'C',
                root_length ? root_alter : 0);
    xml.close();
    // The name's own spelling of the quality (or the whole name, when it has no root).
    xml.open("kind").attribute("text", root_length ? rest : name);
    xml.close_with(root_length ? (kind ? kind->kind : "other") : "none");
    if (bass_step) {
        xml.open("bass");
        append_step(xml, "bass-step", "bass-alter", bass_step, bass_alter);
        xml.close();
    }
    if (kind && kind->degree)
        xml.open("degree")
            .leaf("degree-value", kind->degree)
            .leaf("degree-alter", kind->degree_alter)
            .leaf("degree-type", "add")
            .close();
    if (offset) xml.leaf("offset", static_cast<long long>(offset));
    xml.leaf("staff", staff);
    xml.close();
}

}  // namespace fretloom::musicxml
