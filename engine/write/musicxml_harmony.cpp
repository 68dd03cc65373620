#include "engine/write/musicxml_harmony.h"

#include <string>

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

void append_step(pugi::xml_node parent, const char* step_name, const char* alter_name, char step,
                 int alter) {
    const char text[2] = {step, 0};
    parent.append_child(step_name).text().set(text);
    if (alter) parent.append_child(alter_name).text().set(alter);
}

}  // namespace

void append_harmony(pugi::xml_node measure, std::string_view name, uint64_t offset, int staff) {
    pugi::xml_node harmony = measure.append_child("harmony");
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
    if (root_length) {
        append_step(harmony.append_child("root"), "root-step", "root-alter", root_step, root_alter);
    } else {
        // No root: the schema still asks for one; the text carries the name.
        append_step(harmony.append_child("root"), "root-step", "root-alter", 'C', 0);
    }
    pugi::xml_node kind_node = harmony.append_child("kind");
    kind_node.text().set(root_length ? (kind ? kind->kind : "other") : "none");
    // The name's own spelling of the quality (or the whole name, when it has no root).
    const std::string text(root_length ? rest : name);
    kind_node.append_attribute("text") = text.c_str();
    if (bass_step)
        append_step(harmony.append_child("bass"), "bass-step", "bass-alter", bass_step, bass_alter);
    if (kind && kind->degree) {
        pugi::xml_node degree = harmony.append_child("degree");
        degree.append_child("degree-value").text().set(kind->degree);
        degree.append_child("degree-alter").text().set(kind->degree_alter);
        degree.append_child("degree-type").text().set("add");
    }
    if (offset) harmony.append_child("offset").text().set(offset);
    harmony.append_child("staff").text().set(staff);
}

}  // namespace fretloom::musicxml
