#include "engine/write/column_notes.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/pitch_names.h"

namespace fretloom {

std::string chord_of(Program program, const Tuning& tuning, const PlacedColumn& placed) {
    unsigned classes = 0;
    for (const NotePlacement& note : placed.notes)
        if (note.why == Unplaced::none)
            classes |= 1u << ((sounding_pitch(tuning, note) % 12 + 12) % 12);
    const int index = chord_index(classes);
    if (index < 0) return {};
    const std::string name = chord_name(program, index);
    const std::size_t first = name.find_first_not_of(' ');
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
