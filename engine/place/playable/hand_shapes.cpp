#include "engine/place/playable/hand_shapes.h"

namespace fretloom {

namespace {

// Standard tuning, string 0 the highest: the intervals between its strings are what the
// shapes assume.
constexpr const NoteVect& kStandard = orig_note_vect;

struct ShapeText {
    const char* low_to_high;  // as guitarists write a grip: low string first, 'x' muted
    bool movable;
};

// At base fret 0 the movable shapes are the open E, Em, E7, Em7, A, Am, A7, Am7 and D.
constexpr ShapeText kShapeTexts[] = {
    {"022100", true},   // E-shape major barre
    {"022000", true},   // E-shape minor
    {"020100", true},   // E-shape seventh
    {"020000", true},   // E-shape minor seventh
    {"x02220", true},   // A-shape major barre
    {"x02210", true},   // A-shape minor
    {"x02020", true},   // A-shape seventh
    {"x02010", true},   // A-shape minor seventh
    {"xx0232", true},   // D-shape triad
    {"0x01xx", true},   // shell seventh, root on the 6th string: 7th and 3rd on D and G
    {"0x11xx", true},   // shell major seventh, root on the 6th string
    {"0x00xx", true},   // shell minor seventh, root on the 6th string
    {"x101xx", true},   // shell seventh, root on the 5th string: 3rd and 7th on D and G
    {"x102xx", true},   // shell major seventh, root on the 5th string
    {"x202xx", true},   // shell minor seventh, root on the 5th string
    {"xx0211", true},   // drop-2 minor seventh on the top four strings, root on the D
    {"xx0100", true},   // drop-2 seventh, 7th on the D string
    {"xx0001", true},   // drop-2 seventh, 5th on the D string
    {"xx0222", true},   // drop-2 major seventh, root on the D string
    {"xx0002", true},   // drop-2 major seventh, 5th on the D string
    {"x32010", false},  // C
    {"x32310", false},  // C7
    {"x32000", false},  // Cmaj7
    {"320003", false},  // G
    {"320033", false},  // G, the B string stopped too
    {"320001", false},  // G7
    {"xx0231", false},  // Dm
    {"xx0212", false},  // D7
    {"x21202", false},  // B7
    {"xx3210", false},  // Fmaj7
};

}  // namespace

HandShapes::HandShapes(const Tuning& tuning) {
    for (int s = 0; s < tuning.strings; ++s) open_[s] = tuning.open[s];
    for (const ShapeText& text : kShapeTexts) {
        Shape shape{};
        bool usable = true;
        int reference = -1;  // a played string, to compare intervals against
        for (int s = 0; s < 6; ++s) {
            const char c = text.low_to_high[5 - s];
            shape.offset[s] = static_cast<int8_t>(c == 'x' ? -1 : c - '0');
            if (c == 'x') continue;
            if (s >= tuning.strings) {
                usable = false;
                break;
            }
            if (reference < 0) reference = s;
            if (tuning.open[s] - tuning.open[reference] != kStandard[s] - kStandard[reference])
                usable = false;
        }
        shape.movable = text.movable;
        if (usable) shapes_.push_back(shape);
    }
}

// Root, fifth and octave on neighbouring strings, in any tuning: one finger in drop D,
// two or three in standard.
bool HandShapes::power_chord(const std::array<int8_t, kMaxStrings>& frets, int strings) const {
    int played = 0, root = -1;
    for (int s = strings - 1; s >= 0; --s) {
        if (frets[s] < 0) {
            if (played > 0) break;
            continue;
        }
        const int pitch = open_[s] + frets[s];
        if (root < 0) root = pitch;
        static constexpr int kIntervals[] = {0, 7, 12};
        if (played == 3 || pitch - root != kIntervals[played]) return false;
        ++played;
    }
    for (int s = 0; s < strings; ++s)
        if (frets[s] >= 0) --played;
    return played == 0 && root >= 0;  // nothing beyond the neighbouring strings
}

bool HandShapes::fits(const std::array<int8_t, kMaxStrings>& frets, int strings) const {
    if (power_chord(frets, strings)) return true;
    // Strings beyond the six a shape covers must be silent.
    for (int s = 6; s < strings; ++s)
        if (frets[s] >= 0) return false;
    for (const Shape& shape : shapes_) {
        int base = -1;
        int played = 0;
        bool fits_shape = true;
        bool gap = false;  // a string of the shape left silent below a played one
        for (int s = 0; s < 6 && s < strings && fits_shape; ++s) {
            if (frets[s] < 0) {
                gap = gap || (played > 0 && shape.offset[s] >= 0);
                continue;
            }
            // Part of a grip is a run of its neighbouring strings: a silent string inside
            // it makes another voicing, not this grip.
            if (gap) {
                fits_shape = false;
                break;
            }
            if (shape.offset[s] < 0) {
                fits_shape = false;
                break;
            }
            const int b = frets[s] - shape.offset[s];
            if (base < 0) base = b;
            fits_shape = b == base && b >= 0 && (shape.movable || b == 0);
            ++played;
        }
        if (fits_shape && played >= 3) return true;
    }
    return false;
}

}  // namespace fretloom
