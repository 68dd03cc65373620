#include "engine/arrange/spelling.h"

namespace fretloom {

namespace {

constexpr char kLetters[] = "CDEFGAB";
constexpr int kNatural[] = {0, 2, 4, 5, 7, 9, 11};  // the pitch class of each letter
constexpr int kMajorSteps[] = {0, 2, 4, 5, 7, 9, 11};

int mod(int a, int m) { return (a % m + m) % m; }

// The alteration that takes a letter to a pitch class, -6..5 folded into -2..2 where it can.
SpelledPitch with_letter(int letter, int pitch_class) {
    int alter = mod(pitch_class - kNatural[letter] + 6, 12) - 6;
    return SpelledPitch{kLetters[letter], alter};
}

}  // namespace

SpelledPitch spell_pitch_class(int pitch_class, int fifths, bool minor) {
    const int pc = mod(pitch_class, 12);
    if (fifths < -7) fifths = -7;
    if (fifths > 7) fifths = 7;
    // The major key of this signature: each fifth up is four letters up.
    const int tonic = mod(7 * fifths, 12);
    const int tonic_letter = mod(4 * fifths, 7);
    for (int degree = 0; degree < 7; ++degree)
        if (mod(tonic + kMajorSteps[degree], 12) == pc)
            return with_letter((tonic_letter + degree) % 7, pc);
    // A minor key's raised seventh: the fifth degree of its relative major, sharpened.
    if (minor && pc == mod(tonic + 8, 12)) return with_letter((tonic_letter + 4) % 7, pc);
    for (int letter = 0; letter < 7; ++letter)
        if (kNatural[letter] == pc) return SpelledPitch{kLetters[letter], 0};
    // A black key: the sharps of this key and of the next two sharper ones (F# C# G# ...),
    // or the flats of this key and the next two flatter ones (Bb Eb Ab ...).
    const int sharp_letter = [&] {
        for (int letter = 0; letter < 7; ++letter)
            if (kNatural[letter] == pc - 1) return letter;
        return 0;
    }();
    const int flat_letter = (sharp_letter + 1) % 7;
    if (fifths >= 0) {
        const int sharps = fifths + 2;  // the first of F C G D A E B that are sharp
        const int order = mod((sharp_letter - 3) * 2, 7);  // F 0, C 1, G 2, D 3, A 4 ...
        return order < sharps ? SpelledPitch{kLetters[sharp_letter], 1}
                              : SpelledPitch{kLetters[flat_letter], -1};
    }
    const int flats = -fifths + 2;                    // the first of B E A D G C F that are flat
    const int order = mod((6 - flat_letter) * 2, 7);  // B 0, E 1, A 2, D 3, G 4 ...
    return order < flats ? SpelledPitch{kLetters[flat_letter], -1}
                         : SpelledPitch{kLetters[sharp_letter], 1};
}

std::string spelled_name(const SpelledPitch& pitch) {
    std::string name(1, pitch.letter);
    for (int i = 0; i < pitch.alter; ++i) name += '#';
    for (int i = 0; i > pitch.alter; --i) name += 'b';
    return name;
}

}  // namespace fretloom
