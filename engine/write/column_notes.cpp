/*
 * Turns a placed column or a tuning into the short texts a tab writer prints: the chord the placed
 * notes sound, a fret with its bend, and the row labels.
 */
#include "engine/write/column_notes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "engine/arrange/chord_names.h"
#include "engine/pitch_names.h"

namespace fretloom {

std::string chord_of(const Tuning& tuning, const PlacedColumn& placed,
                     const KeySignatureEvent& key) {
    std::vector<int> pitches;
    for (const NotePlacement& note : placed.notes)
        if (note.why == Unplaced::none) pitches.push_back(sounding_pitch(tuning, note));
    return chord_name_of_pitches(pitches, key.fifths, key.minor);
}

std::string fret_text(const NotePlacement& note, const WrittenNote& time) {
    std::string text = std::to_string(note.fret);
    // A bend is rounded to whole frets: fret 5 bent by 1.8 gives 7, so "5b7". One that rounds to
    // nothing (0.3) or would end below fret 0 leaves the plain fret.
    const long target = note.fret + std::lround(time.bend);
    if (time.bend == 0 || target == note.fret || target < 0) return text;
    text += "b" + std::to_string(target);
    if (time.bend_released) text += "r" + std::to_string(note.fret);
    return text;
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
        // Only the highest string's label is changed, and only its letter, so an accidental after
        // it stays as it is.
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
