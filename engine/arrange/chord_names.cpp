/*
 * Names a chord by comparing sets of pitch classes, held as 12-bit masks, with a table of
 * qualities. chord_name_of_pitches folds pitches into such a mask and passes the lowest as the
 * bass; chord_name_of rotates the mask to each candidate root and looks for an equal entry, trying
 * the bass first. A match must be exact, so one extra note leaves a chord unnamed unless the table
 * has that set too.
 */
#include "engine/arrange/chord_names.h"

#include <algorithm>

#include "engine/arrange/spelling.h"

namespace fretloom {

namespace {

constexpr uint16_t bits(std::initializer_list<int> intervals) {
    uint16_t mask = 0;
    for (int i : intervals) mask = static_cast<uint16_t>(mask | 1u << i);
    return mask;
}

// Rotates a set of pitch classes so that `root` is at bit 0.
uint16_t above(uint16_t classes, int root) {
    // A second copy 12 bits up makes the shift wrap round: classes 0, 4, 7 above root 4 become 0,
    // 3, 8.
    const unsigned twice = static_cast<unsigned>(classes) | static_cast<unsigned>(classes) << 12;
    return static_cast<uint16_t>(twice >> root & 0xFFF);
}

}  // namespace

// Suffixes that occur twice have one row with the fifth and one without, as only equal sets match.
const std::vector<ChordQuality>& chord_qualities() {
    // In the order of preference where the bass is not the root; the sevenths and ninths
    // also without their fifth, as shell voicings leave it out.
    static const std::vector<ChordQuality> table = {
        {"", bits({0, 4, 7})},
        {"m", bits({0, 3, 7})},
        {"5", bits({0, 7})},
        {"7", bits({0, 4, 7, 10})},
        {"maj7", bits({0, 4, 7, 11})},
        {"m7", bits({0, 3, 7, 10})},
        {"6", bits({0, 4, 7, 9})},
        {"m6", bits({0, 3, 7, 9})},
        {"m7b5", bits({0, 3, 6, 10})},
        {"dim", bits({0, 3, 6})},
        {"dim7", bits({0, 3, 6, 9})},
        {"aug", bits({0, 4, 8})},
        {"sus4", bits({0, 5, 7})},
        {"sus2", bits({0, 2, 7})},
        {"7sus4", bits({0, 5, 7, 10})},
        {"9", bits({0, 2, 4, 7, 10})},
        {"add9", bits({0, 2, 4, 7})},
        {"m9", bits({0, 2, 3, 7, 10})},
        {"maj9", bits({0, 2, 4, 7, 11})},
        {"7", bits({0, 4, 10})},
        {"maj7", bits({0, 4, 11})},
        {"m7", bits({0, 3, 10})},
        {"9", bits({0, 2, 4, 10})},
        {"m9", bits({0, 2, 3, 10})},
        {"maj9", bits({0, 2, 4, 11})},
    };
    return table;
}

std::string chord_name_of(uint16_t pitch_classes, int bass, int fifths, bool minor) {
    pitch_classes &= 0xFFF;
    // Takes a MIDI pitch or a negative number too: 64 becomes 4, -1 becomes 11.
    bass = (bass % 12 + 12) % 12;
    if (!(pitch_classes >> bass & 1u)) return {};
    auto name = [&](int root) { return spelled_name(spell_pitch_class(root, fifths, minor)); };
    const std::vector<ChordQuality>& table = chord_qualities();
    for (const ChordQuality& q : table)
        if (above(pitch_classes, bass) == q.intervals) return name(bass) + q.suffix;
    // Qualities are the outer loop, so table order outranks the root's distance from the bass:
    // classes 0, 4, 7, 9 over bass 4 fit m7 on root 9 and 6 on root 0, and m7 wins as the earlier
    // row.
    for (const ChordQuality& q : table)
        for (int step = 1; step < 12; ++step) {
            const int root = (bass + step) % 12;
            if ((pitch_classes >> root & 1u) && above(pitch_classes, root) == q.intervals)
                return name(root) + q.suffix + "/" + name(bass);
        }
    return {};
}

std::string chord_name_of_pitches(const std::vector<int>& pitches, int fifths, bool minor) {
    if (pitches.empty()) return {};
    uint16_t classes = 0;
    // The added 12 keeps the shift from going negative for pitches below 0.
    for (int p : pitches) classes = static_cast<uint16_t>(classes | 1u << ((p % 12 + 12) % 12));
    return chord_name_of(classes, *std::min_element(pitches.begin(), pitches.end()), fifths, minor);
}

}  // namespace fretloom
