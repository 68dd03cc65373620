// The chord table checked against music theory: each of the 48 entries' pitch classes and
// fingering are derived from its name alone, so any changed name, pattern or fingering
// shows. Where the table is knowingly kept as published, the derivation says so.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/write/chords.h"

namespace fretloom::test {
namespace {

constexpr int kOpenStrings[6] = {76, 71, 67, 62, 57, 52};  // standard tuning, high E first

struct ParsedName {
    int root = -1;  // pitch class, C = 0
    bool minor = false;
    bool seventh = false;
};

// "C", "C#m", "A#m7": a letter, an optional sharp, then "m" and/or "7". The command line's
// names write a minor chord's sharp after the "m" ("Cm#7"), so the sharp may come later.
ParsedName parse(const std::string& padded) {
    static const int kLetters[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    std::string name;
    for (char c : padded)
        if (c != ' ') name += c;
    ParsedName p;
    if (name.empty() || name[0] < 'A' || name[0] > 'G') return p;
    p.root = kLetters[name[0] - 'A'];
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (name[i] == '#')
            p.root = (p.root + 1) % 12;
        else if (name[i] == 'm' && !p.minor && !p.seventh)
            p.minor = true;
        else if (name[i] == '7' && !p.seventh)
            p.seventh = true;
        else
            return ParsedName{};
    }
    return p;
}

// Intervals above the root: major or minor third, fifth, and for seventh chords the minor
// seventh (10 semitones) that both "7" and "m7" stand for.
std::set<int> theory(const ParsedName& p, int seventh_interval = 10) {
    std::set<int> pcs = {p.root, (p.root + (p.minor ? 3 : 4)) % 12, (p.root + 7) % 12};
    if (p.seventh) pcs.insert((p.root + seventh_interval) % 12);
    return pcs;
}

std::set<int> pattern_classes(const char* pattern) {
    std::set<int> out;
    for (int pc = 0; pc < 12; ++pc)
        if (pattern[pc] == 'X') out.insert(pc);
    return out;
}

std::set<int> sounded(const int16_t* positions) {
    std::set<int> out;
    for (int s = 0; s < 6; ++s)
        if (positions[s] != -1) out.insert((kOpenStrings[s] + positions[s]) % 12);
    return out;
}

TEST(ChordTheory, EveryEntryIsTheChordItsNameSays) {
    // Both programs' names name the same chord.
    for (int i = 0; i < kChordCount; ++i) {
        const ChordEntry& c = chord_table[i];
        SCOPED_TRACE(c.tab_name);
        ParsedName name = parse(c.tab_name);
        ASSERT_GE(name.root, 0) << "not a chord name";
        ParsedName cli = parse(c.tabcmd_name);
        EXPECT_EQ(cli.root, name.root);
        EXPECT_EQ(cli.minor, name.minor);
        EXPECT_EQ(cli.seventh, name.seventh);
        // The table runs through the twelve roots from C, four times: major, minor,
        // seventh, minor seventh.
        EXPECT_EQ(name.root, i % 12);
        EXPECT_EQ(name.minor, i / 12 == 1 || i / 12 == 3);
        EXPECT_EQ(name.seventh, i / 12 >= 2);

        // Kept as published: the pattern of every seventh chord, "7" and "m7" alike, holds
        // the major seventh (11 semitones above the root), not the minor seventh the name
        // means. So a column sounding C E G B is named " C7", and C Eb G Bb is no chord.
        EXPECT_EQ(pattern_classes(c.pattern), theory(name, 11));
        if (name.seventh) {
            EXPECT_NE(pattern_classes(c.pattern), theory(name));
        }

        // The fingerings of the triads and "7" chords sound their patterns (a "7" fingering
        // is the major-seventh chord too); the "m7" fingerings sound the true minor
        // seventh chord of their name, all but G#m7's, which as published sounds its
        // pattern (G natural, the major seventh, on the G string).
        const bool true_minor_seventh = name.minor && name.seventh && name.root != 8;
        EXPECT_EQ(sounded(c.positions), true_minor_seventh ? theory(name) : theory(name, 11));
    }
}

TEST(ChordTheory, NamesParseAsTheoryReadsThem) {
    struct Case {
        const char* name;
        int root;
        bool minor, seventh;
    };
    const Case cases[] = {{" C ", 0, false, false}, {"C#m7", 1, true, true},
                          {"Cm#7", 1, true, true},  {" B7", 11, false, true},
                          {"A#m", 10, true, false}, {" E ", 4, false, false}};
    for (const Case& c : cases) {
        ParsedName p = parse(c.name);
        EXPECT_EQ(p.root, c.root) << c.name;
        EXPECT_EQ(p.minor, c.minor) << c.name;
        EXPECT_EQ(p.seventh, c.seventh) << c.name;
    }
    for (const char* bad : {"H", "C7m", "Cmm", "", " c "}) EXPECT_EQ(parse(bad).root, -1) << bad;
}

}  // namespace
}  // namespace fretloom::test
