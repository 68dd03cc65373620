// Chord names of columns, the chord summary with fingering diagrams, and lookup of typed
// chord names with flats, case and blanks.
#include <gtest/gtest.h>

#include <set>

#include "engine/write/chords.h"
#include "engine/write/staff_cells.h"
#include "support/conversion.h"

namespace fretloom::test {
namespace {

// Keys of the open strings, highest first, so frets[0] of a column lies on the string tuned to 76.
constexpr NoteVect kStandard = {76, 71, 67, 62, 57, 52};

// The names as both programs print them, in dictionary order.
const char* const kTabNames[kChordCount] = {
    " C ", " C#",  " D ", " D#",  " E ", " F ", " F#",  " G ", " G#",  " A ", " A#",  " B ",
    " Cm", "C#m",  " Dm", "D#m",  " Em", " Fm", "F#m",  " Gm", "G#m",  " Am", "A#m",  " Bm",
    " C7", "C#7",  " D7", "D#7",  " E7", " F7", "F#7",  " G7", "G#7",  " A7", "A#7",  " B7",
    "Cm7", "C#m7", "Dm7", "D#m7", "Em7", "Fm7", "F#m7", "Gm7", "G#m7", "Am7", "A#m7", "Bm7"};
// These differ from the names above only in the minor and minor seventh chords on a sharp root,
// where the sharp follows the m: "Cm#" for "C#m". The order must stay the same, as the index is
// what identifies a chord.
const char* const kTabcmdNames[kChordCount] = {
    " C ", " C#",  " D ", " D#",  " E ", " F ", " F#",  " G ", " G#",  " A ", " A#",  " B ",
    " Cm", "Cm#",  " Dm", "Dm#",  " Em", " Fm", "Fm#",  " Gm", "Gm#",  " Am", "Am#",  " Bm",
    " C7", "C#7",  " D7", "D#7",  " E7", " F7", "F#7",  " G7", "G#7",  " A7", "A#7",  " B7",
    "Cm7", "Cm#7", "Dm7", "Dm#7", "Em7", "Fm7", "Fm#7", "Gm7", "Gm#7", "Am7", "Am#7", "Bm7"};

// A column holding the given key numbers, each on its own string (fret from the open
// string of that string, possibly above 21: naming does not care).
TAB_NODE column_of(const std::vector<int>& keys, const NoteVect& v = kStandard) {
    // A fret of -1 marks a string that does not sound. There are six places, so at most six keys
    // may be passed.
    TAB_NODE tn{{-1, -1, -1, -1, -1, -1}, kNotes, 0, ' '};
    int s = 0;
    for (int key : keys) {
        // Raising by octaves keeps the pitch class, which is all that naming looks at. Key 60 on
        // the first string gives 60 - 76 = -16, then -4, then fret 8, which sounds 84, also a C.
        int fret = key - v[s];
        while (fret < 0) fret += 12;
        tn.frets[s++] = static_cast<int16_t>(fret);
    }
    return tn;
}

// Position 0 of a pattern is C and position 11 is B; an X marks a pitch class that belongs to the
// chord.
std::set<int> pitch_classes(const char* pattern) {
    std::set<int> out;
    for (int pc = 0; pc < 12; ++pc)
        if (pattern[pc] == 'X') out.insert(pc);
    return out;
}

TEST(ChordNames, BothProgramsNamesInDictionaryOrder) {
    for (int i = 0; i < kChordCount; ++i) {
        EXPECT_STREQ(chord_name(Program::tab, i), kTabNames[i]) << i;
        EXPECT_STREQ(chord_name(Program::tabcmd, i), kTabcmdNames[i]) << i;
    }
}

// Looks every entry up twice, by its bit mask and by a column that sounds it. As each mask must
// lead back to its own index, this also shows that no two entries share a pattern.
TEST(ChordNames, EveryPatternNamesItsOwnChord) {
    for (Program program : {Program::tab, Program::tabcmd}) {
        for (int i = 0; i < kChordCount; ++i) {
            // A CellChords remembers each chord it has named, so a fresh one is needed per entry
            // for the check that nothing else was found.
            CellChords chords(program, kStandard);
            std::set<int> pcs = pitch_classes(chord_table[i].pattern);
            ASSERT_GE(pcs.size(), 3u);
            unsigned mask = 0;
            // Bit n stands for pitch class n: C E G sets bits 0, 4 and 7, which makes 0x91.
            for (int pc : pcs) mask |= 1u << pc;
            EXPECT_EQ(chord_index(mask), i);
            TAB_NODE tn{{-1, -1, -1, -1, -1, -1}, kNotes, 0, ' '};
            int s = 0;
            for (int pc : pcs) {
                // The remainder of a negative number is negative in C++, hence the + 12 and the
                // second remainder. For C on the first string, -76 % 12 is -4, which becomes fret
                // 8.
                tn.frets[s] = static_cast<int16_t>(((pc - kStandard[s]) % 12 + 12) % 12);
                ++s;
            }
            EXPECT_STREQ(chords.name(tn), chord_name(program, i));
            for (int k = 0; k < kChordCount; ++k) EXPECT_EQ(chords.found()[k], k == i);
        }
    }
}

TEST(ChordNames, FingeringsOfTriadsAndSevenChordsSoundTheirPatterns) {
    // The "m7" rows (36 to 47) are kept as published, where fingering and pattern differ.
    for (int i = 0; i < 36; ++i) {
        // For C the positions 0 1 0 2 3 -1 sound 76, 72, 67, 64 and 60, that is the classes 4, 0,
        // 7, 4, 0, and the set reduces them to C E G.
        std::set<int> sounded;
        for (int s = 0; s < 6; ++s)
            if (chord_table[i].positions[s] != -1)
                sounded.insert((kStandard[s] + chord_table[i].positions[s]) % 12);
        EXPECT_EQ(sounded, pitch_classes(chord_table[i].pattern)) << kTabNames[i];
    }
}

TEST(GetChord, NamesColumns) {
    struct Case {
        std::vector<int> keys;
        const char* tab;
        const char* tabcmd;
    };
    // A name needs an exact match of pitch classes. The seventh in the table's patterns is the
    // major one, so C E G B is " C7" while C E G A# has no name, and C C# E G# is C#m7 with C as
    // its seventh. Order, octave and doubled notes do not matter, and anything unmatched gives
    // three blanks.
    const Case cases[] = {
        {{60, 64, 67}, " C ", " C "},
        {{72, 76, 79}, " C ", " C "},
        {{64, 67, 72}, " C ", " C "},
        {{60, 64, 67, 72, 76, 79}, " C ", " C "},  // pitch classes count once
        {{60, 64, 67, 71}, " C7", " C7"},
        {{60, 64, 67, 70}, "   ", "   "},
        {{60, 61, 64, 68}, "C#m7", "Cm#7"},
        {{61, 64, 68}, "C#m", "Cm#"},
        {{60, 64}, "   ", "   "},
        {{60}, "   ", "   "},
        {{}, "   ", "   "},
    };
    for (const Case& c : cases) {
        TAB_NODE tn = column_of(c.keys);
        CellChords tab(Program::tab, kStandard), cmd(Program::tabcmd, kStandard);
        EXPECT_STREQ(tab.name(tn), c.tab);
        EXPECT_STREQ(cmd.name(tn), c.tabcmd);
        if (std::string(c.tab) == "   ") {
            // A column without a name must leave no mark, or the summary would list a chord that
            // was not played.
            for (bool found : tab.found()) EXPECT_FALSE(found);
        }
    }
}

TEST(GetChord, LabelsAreNotLookedAtAndTranspositionCancelsOut) {
    CellChords chords(Program::tab, kStandard);
    TAB_NODE edge{{-1, -1, -1, -1, -1, -1}, kLeftEdge, -1, ' '};
    EXPECT_STREQ(chords.name(edge), "   ");
    // Frets of a too-low column still name its chord.
    TAB_NODE low = column_of({60, 64, 67});
    low.info = kTooLow;
    EXPECT_STREQ(chords.name(low), " C ");
    // Transposed by 5: the same keys sit 5 frets higher on the same strings.
    NoteVect up = tuned_note_vect(0, 5);
    // column_of takes the frets from the same vector that CellChords adds back, so any shift drops
    // out: 57, 62 and 66 are A, D and F# again.
    EXPECT_STREQ(CellChords(Program::tab, up).name(column_of({57, 62, 66}, up)), " D ");
}

// The report has to be flushed before the sink is read, because the text is returned while the
// writer still exists.
std::string summary(Program program, const FoundChords& found) {
    MemorySink sink;
    ReportWriter out(sink);
    print_chords(out, program, found);
    out.flush();
    return sink.text;
}

TEST(PrintChords, NoneFound) {
    EXPECT_EQ(summary(Program::tabcmd, FoundChords{}), crlf("Chords:\n\n  None.\n\n"));
}

TEST(PrintChords, DiagramsInDictionaryOrderEachOnce) {
    CellChords chords(Program::tab, kStandard);
    // F G# C D# is no chord of the dictionary (its Fm7 pattern holds E, not D#).
    EXPECT_STREQ(chords.name(column_of({65, 68, 72, 63})), "   ");
    // This and the next column are both C major in different octaves; the summary must show one
    // diagram.
    chords.name(column_of({64, 67, 72, 76}));
    chords.name(column_of({72, 76, 79}));
    // One line per string, highest first: o for an open string, x for one not played, otherwise an
    // X in the place of its fret. The lines here read 0 1 0 2 3 -1.
    EXPECT_EQ(summary(Program::tab, chords.found()), crlf("Chords:\n"
                                                          "\n"
                                                          " C :\n"
                                                          "o|------\n"
                                                          " |X-----\n"
                                                          "o|------\n"
                                                          " |-X----\n"
                                                          " |--X---\n"
                                                          "x|------\n"
                                                          "\n"
                                                          "\n"));
    FoundChords found = chords.found();
    // Marked in the opposite order to the table's, yet C#m7 is printed before Fm7: the output
    // follows the index. The minor sevenths start at 36, so F, five semitones above C, is 41.
    found[41] = true;  // Fm7
    found[37] = true;  // C#m7
    EXPECT_EQ(summary(Program::tab, found), crlf("Chords:\n"
                                                 "\n"
                                                 " C :\n"
                                                 "o|------\n"
                                                 " |X-----\n"
                                                 "o|------\n"
                                                 " |-X----\n"
                                                 " |--X---\n"
                                                 "x|------\n"
                                                 "\n"
                                                 "C#m7:\n"
                                                 " |---X--\n"
                                                 " |-X----\n"
                                                 " |---X--\n"
                                                 " |-X----\n"
                                                 "x|------\n"
                                                 "x|------\n"
                                                 "\n"
                                                 "Fm7:\n"
                                                 "x|------\n"
                                                 " |X-----\n"
                                                 " |X-----\n"
                                                 " |X-----\n"
                                                 "x|------\n"
                                                 " |X-----\n"
                                                 "\n"
                                                 "\n"));
}

// Fret 5 falls in the fifth of the six places. Entry 44 is printed as "Gm#7", since the heading
// uses the spelling of the program it is printed for.
TEST(PrintChords, FretFiveAndTheCommandLineNames) {
    FoundChords found{};
    found[12] = true;  // Cm: 3 4 5 5 3 3
    found[44] = true;  // G#m7: -1 4 4 5 -1 4
    EXPECT_EQ(summary(Program::tabcmd, found), crlf("Chords:\n"
                                                    "\n"
                                                    " Cm:\n"
                                                    " |--X---\n"
                                                    " |---X--\n"
                                                    " |----X-\n"
                                                    " |----X-\n"
                                                    " |--X---\n"
                                                    " |--X---\n"
                                                    "\n"
                                                    "Gm#7:\n"
                                                    "x|------\n"
                                                    " |---X--\n"
                                                    " |---X--\n"
                                                    " |----X-\n"
                                                    "x|------\n"
                                                    " |---X--\n"
                                                    "\n"
                                                    "\n"));
}

// The result is 1 for a match and 0 for none, the reverse of strcmp. A name that is only the
// beginning of the other does not match, whichever side it is on, and an empty name equals one
// made of blanks.
TEST(ChordCompare, IgnoresBlanksAndCase) {
    EXPECT_EQ(chord_compare(" C ", "c"), 1);
    EXPECT_EQ(chord_compare(" C ", "C   "), 1);
    EXPECT_EQ(chord_compare("c m 7", "Cm7"), 1);
    EXPECT_EQ(chord_compare(" C#", "C#"), 1);
    EXPECT_EQ(chord_compare(" C ", "C#"), 0);
    EXPECT_EQ(chord_compare("C#m", "C#"), 0);
    EXPECT_EQ(chord_compare("C#", "C#m"), 0);
    EXPECT_EQ(chord_compare("", "   "), 1);
    EXPECT_EQ(chord_compare("", "C"), 0);
}

// The text is changed in place and keeps its length: the letter goes down to the note a semitone
// below, in lower case, and the '-' becomes '#', or a blank where that note is a natural (C- is b,
// F- is e). Only the first flat is rewritten, the '-' need not follow the letter directly ("B7-"
// gives "a7#"), and a text without a letter from A to G before it is left alone.
TEST(ChordAdjust, RewritesTheFirstFlat) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (Case c : {Case{"A-", "g#"}, Case{"B-", "a#"}, Case{"C-", "b "}, Case{"D-", "c#"},
                   Case{"E-", "d#"}, Case{"F-", "e "}, Case{"G-", "f#"}, Case{"e-m", "d#m"},
                   Case{"G-m7", "f#m7"}, Case{"B7-", "a7#"}, Case{"A-B-", "g#B-"}, Case{"-C", "-C"},
                   Case{"h-", "h-"}, Case{"Db", "Db"}, Case{"", ""}}) {
        std::string text = c.in;
        chord_adjust(text.data());
        EXPECT_EQ(text, c.out) << c.in;
    }
}

// The digits over the diagram number the frets, so the X of the second string stands under 1.
TEST(GetChordStr, DiagramOfC) {
    std::string name = "c";
    std::string buffer;
    EXPECT_EQ(get_chord_str(Program::tab, name, buffer), 1);
    EXPECT_EQ(buffer, crlf("Crd:  C \n"
                           "\n"
                           "  123456\n"
                           "o|------\n"
                           " |X-----\n"
                           "o|------\n"
                           " |-X----\n"
                           " |--X---\n"
                           "x|------\n"
                           "\n"));
}

TEST(GetChordStr, LooksUpTypedNames) {
    struct Case {
        Program program;
        const char* typed;
        const char* found;  // nullptr: not in the dictionary
    };
    const Program tab = Program::tab, cmd = Program::tabcmd;
    // The flat is rewritten before the lookup, and the result must fit the program's own spelling:
    // "E-m" becomes "d#m", which tab knows as "D#m", while tabcmd has only "Dm#". "F-7" becomes "e
    // 7" and still finds " E7", as blanks are ignored. A letter b is not taken for a flat, so "Db"
    // and "Bb" are not found.
    const Case cases[] = {
        {tab, "c", " C "},         {tab, "C", " C "},     {tab, "C   ", " C "},
        {tab, "  c\t\r\n", " C "}, {tab, "c #", " C#"},   {tab, "C#", " C#"},
        {tab, "cm7", "Cm7"},       {tab, "c#m", "C#m"},   {cmd, "c#m", nullptr},
        {cmd, "cm#", "Cm#"},       {tab, "cm#", nullptr}, {tab, "B-", " A#"},
        {tab, "E-m", "D#m"},       {cmd, "E-m", nullptr}, {cmd, "e-m#", nullptr},
        {tab, "C-", " B "},        {tab, "F-7", " E7"},   {tab, "G-m7", "F#m7"},
        {cmd, "G-m7", nullptr},    {cmd, "gm#7", "Gm#7"}, {tab, "a-", " G#"},
        {tab, "Db", nullptr},      {tab, "Bb", nullptr},  {tab, "", nullptr},
        {tab, "   ", nullptr},     {tab, "H", nullptr},   {tab, "C#m7", "C#m7"},
        {cmd, "Cm#7", "Cm#7"},     {cmd, "c#7", "C#7"},
    };
    for (const Case& c : cases) {
        std::string name = c.typed;
        // Filled beforehand to show that a failed lookup empties the buffer instead of leaving the
        // last diagram in it.
        std::string buffer = "left over";
        int16_t result = get_chord_str(c.program, name, buffer);
        SCOPED_TRACE(std::string("'") + c.typed + "'");
        if (!c.found) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(buffer, "");
            continue;
        }
        EXPECT_EQ(result, 1);
        // The compared part is "Crd: " with 5 characters, the name as the table spells it, and 2
        // for the line end.
        EXPECT_EQ(buffer.substr(0, 5 + std::strlen(c.found) + 2),
                  std::string("Crd: ") + c.found + "\r\n");
    }
}

// The name is changed for the caller too: trailing blanks and tabs are cut off and the flat is
// replaced. The heading shows the table's "A#7", not this lower-case form.
TEST(GetChordStr, TheTypedNameIsTrimmedAndItsFlatRewritten) {
    std::string name = "B-7  \t";
    std::string buffer;
    EXPECT_EQ(get_chord_str(Program::tab, name, buffer), 1);
    EXPECT_EQ(name, "a#7");
    EXPECT_EQ(buffer.substr(0, 10), "Crd: A#7\r\n");
}

}  // namespace
}  // namespace fretloom::test
