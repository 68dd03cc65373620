#include "engine/write/column_notes.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/pitch_names.h"

namespace fretloom {

std::string chord_of(Chords& chords, const Tuning& tuning, const PlacedColumn& placed) {
    unsigned classes = 0;
    for (const NotePlacement& note : placed.notes)
        if (note.string >= 0) classes |= 1u << ((sounding_pitch(tuning, note) % 12 + 12) % 12);
    // The dictionary reads a six-string column; one cell per pitch class says the same.
    TAB_NODE cells{{-1, -1, -1, -1, -1, -1}, kNotes, -1, ' '};
    NoteVect open{};
    int cell = 0;
    for (int pc = 0; pc < 12; ++pc) {
        if (!(classes >> pc & 1u)) continue;
        if (cell == 6) return {};  // more pitch classes than any chord of the dictionary
        cells.frets[cell++] = static_cast<int16_t>(pc);
    }
    if (cell == 0) return {};
    std::string name = chords.get_chord(cells, open);
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(' ') + 1 - first);
}

std::vector<std::string> string_names(const Tuning& tuning) {
    const int count = tuning.strings;
    std::vector<std::string> names;
    int top = 0;
    for (int s = 0; s < count; ++s) {
        names.push_back(pitch_class_name(tuning.open[s]));
        if (tuning.open[s] > tuning.open[top]) top = s;
    }
    for (int s = 0; s < count; ++s) {
        if (s != top && names[s] == names[top]) {
            names[top][0] = static_cast<char>(std::tolower(names[top][0]));
            break;
        }
    }
    std::size_t width = 0;
    for (const std::string& n : names) width = std::max(width, n.size());
    for (std::string& n : names) n.resize(width, ' ');
    return names;
}

}  // namespace fretloom
