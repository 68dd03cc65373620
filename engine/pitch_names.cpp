/*
 * Converts between pitch text and MIDI numbers. A list is cut at its commas and each item read on
 * its own, as a note name or a plain number; both routes end in the same 0 to 127 check, and the
 * first bad item discards the whole list. Naming goes the other way and accepts negative pitches
 * too.
 */
#include "engine/pitch_names.h"

#include <cctype>

namespace fretloom {

namespace {

constexpr const char* kClassNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                         "F#", "G",  "G#", "A",  "A#", "B"};
// Semitones above C of the natural notes A to G.
constexpr int kLetterOffsets[7] = {9, 11, 0, 2, 4, 5, 7};

// A whole number of at most three digits with an optional minus sign; the whole text.
std::optional<int> parse_small_int(std::string_view text, bool allow_sign) {
    bool negative = false;
    if (allow_sign && !text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // Three digits at most also keep the sum below far from overflowing an int.
    if (text.empty() || text.size() > 3) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

std::optional<int16_t> in_midi_range(int pitch) {
    if (pitch < 0 || pitch > 127) return std::nullopt;
    return static_cast<int16_t>(pitch);
}

}  // namespace

std::optional<int16_t> parse_pitch(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (letter < 'A' || letter > 'G') {
        auto number = parse_small_int(text, false);
        return number ? in_midi_range(*number) : std::nullopt;
    }
    int pitch_class = kLetterOffsets[letter - 'A'];
    text.remove_prefix(1);
    if (!text.empty() && (text[0] == '#' || text[0] == 'b')) {
        pitch_class += text[0] == '#' ? 1 : -1;
        text.remove_prefix(1);
    }
    auto octave = parse_small_int(text, true);
    if (!octave) return std::nullopt;
    // The range is checked only on the sum, so a flat or sharp may cross the octave: "Cb4" is 5 *
    // 12 - 1 = 59, the same as "B3", while "Cb-1" gives -1 and is refused.
    return in_midi_range((*octave + 1) * 12 + pitch_class);
}

std::optional<std::vector<int16_t>> parse_pitches(std::string_view text,
                                                  std::string_view* bad_item) {
    std::vector<int16_t> pitches;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(',', start);
        // Without a further comma `end` is npos and substr stops at the end of the text. Empty
        // text or a trailing comma yields an empty item, which parse_pitch refuses.
        const std::string_view item = text.substr(start, end - start);
        const std::optional<int16_t> pitch = parse_pitch(item);
        if (!pitch) {
            if (bad_item) *bad_item = item;
            return std::nullopt;
        }
        pitches.push_back(*pitch);
        if (end == std::string_view::npos) return pitches;
        start = end + 1;
    }
}

std::string pitch_class_name(int pitch) { return kClassNames[((pitch % 12) + 12) % 12]; }

std::string pitch_name(int pitch) {
    // Division truncates towards zero, so negatives are shifted by 11 to round down: -1 gives -12
    // / 12 - 1 = -2, hence "B-2".
    const int octave = (pitch >= 0 ? pitch / 12 : (pitch - 11) / 12) - 1;
    return pitch_class_name(pitch) + std::to_string(octave);
}

}  // namespace fretloom
