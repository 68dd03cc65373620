// Chord names for the new formats, checked against chords spelled out note by note (the
// voicings a guitarist plays, lowest note first), and pitch spelling by key.
#include "engine/arrange/chord_names.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/arrange/spelling.h"
#include "engine/pitch_names.h"

namespace fretloom::test {
namespace {

std::vector<int> pitches(const std::string& names) {
    std::vector<int> out;
    std::istringstream in(names);
    std::string name;
    while (in >> name) out.push_back(*parse_pitch(name));
    return out;
}

struct Case {
    const char* notes;
    const char* name;
    int fifths = 0;
    bool minor = false;
};

TEST(ChordNames, EveryQualityOfTheTable) {
    const Case cases[] = {
        {"E2 B2 E3", "E5"},
        {"C3 E3 G3 C4 E4", "C"},
        {"A2 E3 A3 C4 E4", "Am"},
        {"C3 E3 G3 A3", "C6"},
        {"A2 E3 F#3 C4", "Am6"},
        {"C3 E3 G3 A#3", "C7"},
        {"C3 E3 G3 B3", "Cmaj7"},
        {"A2 E3 G3 C4 E4", "Am7"},
        {"B2 F3 A3 D4", "Bm7b5"},
        {"B2 D3 F3", "Bdim"},
        {"B2 F3 G#3 D4", "Bdim7"},
        {"C3 E3 G#3 C4", "Caug"},
        {"D3 A3 D4 E4", "Dsus2"},
        {"G2 D3 G3 C4 D4 G4", "Gsus4"},
        {"A2 E3 G3 D4 E4", "A7sus4"},
        {"C3 E3 A#3 D4 G4", "C9"},
        {"C3 E3 G3 D4", "Cadd9"},
        {"A2 G3 C4 E4 B4", "Am9"},
        {"C3 E3 B3 D4 G4", "Cmaj9"},
        // Shell voicings without the fifth.
        {"G2 F3 B3", "G7"},
        {"C3 B3 E4", "Cmaj7"},
        {"A2 G3 C4", "Am7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notes);
        EXPECT_EQ(chord_name_of_pitches(pitches(c.notes), c.fifths, c.minor), c.name);
    }
}

TEST(ChordNames, InversionsAreSlashChords) {
    const Case cases[] = {
        {"F#2 A2 D3 A3 D4", "D/F#"}, {"E2 G2 C3 E3", "C/E"},  {"G2 C3 E3 G3", "C/G"},
        {"E2 A2 C3 G3", "Am7/E"},    {"D3 G3 C4", "Gsus4/D"}, {"B1 D3 G3", "G/B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notes);
        EXPECT_EQ(chord_name_of_pitches(pitches(c.notes), c.fifths, c.minor), c.name);
    }
}

TEST(ChordNames, SpelledFromTheKey) {
    const Case cases[] = {
        {"A#2 D3 F3", "Bb"},                  // C major
        {"A#2 D3 F3 G#3", "Bb7", -1},         // F major: not A#7
        {"D#3 G3 A#3", "Eb", 1},              // G major: a flat third of the key's neighbours
        {"C#3 F3 G#3", "Db", -4},             // A flat major
        {"F#2 A#2 C#3", "F#", 1},             // G major
        {"G#2 B2 D3 F3", "G#dim7", 0, true},  // A minor's leading note
        {"B2 D#3 F#3", "Cb", -7},             // C flat major
        {"F#2 A2 D3", "D/F#", -1},            // F major: D's third is still F#
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notes);
        EXPECT_EQ(chord_name_of_pitches(pitches(c.notes), c.fifths, c.minor), c.name);
    }
}

TEST(ChordNames, NoNameForWhatNoChordIs) {
    for (const char* notes : {"C4", "C4 C5", "C4 D4", "C4 E4", "C4 C#4 D4 D#4", "C3 F#3"}) {
        SCOPED_TRACE(notes);
        EXPECT_EQ(chord_name_of_pitches(pitches(notes)), "");
    }
    EXPECT_EQ(chord_name_of_pitches({}), "");
    EXPECT_EQ(chord_name_of(0x91, 2), "");  // a bass that is not sounding
}

TEST(Spelling, ScaleNotesOfEveryKey) {
    // The scale of each signature from 7 flats to 7 sharps, as the key writes it.
    const char* scales[15] = {
        "Cb Db Eb Fb Gb Ab Bb", "Gb Ab Bb Cb Db Eb F", "Db Eb F Gb Ab Bb C",  "Ab Bb C Db Eb F G",
        "Eb F G Ab Bb C D",     "Bb C D Eb F G A",     "F G A Bb C D E",      "C D E F G A B",
        "G A B C D E F#",       "D E F# G A B C#",     "A B C# D E F# G#",    "E F# G# A B C# D#",
        "B C# D# E F# G# A#",   "F# G# A# B C# D# E#", "C# D# E# F# G# A# B#"};
    const int steps[] = {0, 2, 4, 5, 7, 9, 11};
    for (int fifths = -7; fifths <= 7; ++fifths) {
        const int tonic = ((7 * fifths) % 12 + 12) % 12;
        std::string scale;
        for (int step : steps)
            scale += (scale.empty() ? "" : " ") +
                     spelled_name(spell_pitch_class((tonic + step) % 12, fifths));
        EXPECT_EQ(scale, scales[fifths + 7]) << fifths;
    }
}

}  // namespace
}  // namespace fretloom::test
