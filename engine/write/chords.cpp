/*
 * Looks up chords in a fixed dictionary in two directions. A set of pitch classes is found through
 * the table's patterns, by a bit mask that indexes a prebuilt array; a typed name is normalised
 * and compared with the names of the chosen program. Diagrams are drawn from the fingerings alone,
 * by one helper that serves both the summary of a run and the answer to a typed name. A chord's
 * index in the table ties these together, so the order of the rows matters to lookups and output
 * alike.
 */
#include "engine/write/chords.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "engine/profile.h"
#include "engine/read/event_reader.h"

namespace fretloom {

// Kept exactly as published, also where a pattern and its fingering disagree (the "m7"
// patterns hold the major seventh while their fingerings sound the minor one).
const std::array<ChordEntry, kChordCount> chord_table = {{
    {" C ", " C ", "X   X  X    ", {0, 1, 0, 2, 3, -1}},
    {" C#", " C#", " X   X  X   ", {1, 2, 1, 3, 4, -1}},
    {" D ", " D ", "  X   X  X  ", {2, 3, 2, 0, 0, -1}},
    {" D#", " D#", "   X   X  X ", {3, 4, 3, 1, 1, -1}},
    {" E ", " E ", "    X   X  X", {0, 0, 1, 2, 2, 0}},
    {" F ", " F ", "X    X   X  ", {1, 1, 2, 3, 3, 1}},
    {" F#", " F#", " X    X   X ", {2, 2, 3, 4, 4, 2}},
    {" G ", " G ", "  X    X   X", {3, 0, 0, 0, 2, 3}},
    {" G#", " G#", "X  X    X   ", {4, 1, 1, 1, -1, -1}},
    {" A ", " A ", " X  X    X  ", {0, 2, 2, 2, 0, -1}},
    {" A#", " A#", "  X  X    X ", {1, 3, 3, 0, -1, -1}},
    {" B ", " B ", "   X  X    X", {2, 4, 4, 4, 2, 2}},
    {" Cm", " Cm", "X  X   X    ", {3, 4, 5, 5, 3, 3}},
    {"C#m", "Cm#", " X  X   X   ", {0, 2, 1, 2, -1, -1}},
    {" Dm", " Dm", "  X  X   X  ", {1, 3, 2, 0, 0, -1}},
    {"D#m", "Dm#", "   X  X   X ", {-1, 4, 3, 4, 1, -1}},
    {" Em", " Em", "    X  X   X", {0, 0, 0, 2, 2, 0}},
    {" Fm", " Fm", "X    X  X   ", {1, 1, 1, 3, 3, 1}},
    {"F#m", "Fm#", " X    X  X  ", {2, 2, 2, 4, 4, 2}},
    {" Gm", " Gm", "  X    X  X ", {3, 3, 3, 5, 5, 3}},
    {"G#m", "Gm#", "   X    X  X", {4, 4, 1, 1, 2, -1}},
    {" Am", " Am", "X   X    X  ", {0, 1, 2, 2, 0, -1}},
    {"A#m", "Am#", " X   X    X ", {1, 2, 3, 3, 1, 1}},
    {" Bm", " Bm", "  X   X    X", {2, 3, 4, 0, -1, -1}},
    {" C7", " C7", "X   X  X   X", {0, 0, 0, 2, 3, -1}},
    {"C#7", "C#7", "XX   X  X   ", {1, 1, 1, 3, 4, -1}},
    {" D7", " D7", " XX   X  X  ", {2, 2, 2, 0, 0, -1}},
    {"D#7", "D#7", "  XX   X  X ", {3, 3, 3, 1, -1, -1}},
    {" E7", " E7", "   XX   X  X", {0, 0, 1, 1, 2, 0}},
    {" F7", " F7", "X   XX   X  ", {0, 1, 2, 3, -1, -1}},
    {"F#7", "F#7", " X   XX   X ", {1, 2, 3, 4, -1, -1}},
    {" G7", " G7", "  X   XX   X", {2, 0, 0, 0, 2, 3}},
    {"G#7", "G#7", "X  X   XX   ", {3, 1, 1, 1, -1, -1}},
    {" A7", " A7", " X  X   XX  ", {0, 2, 1, 2, 0, -1}},
    {"A#7", "A#7", "  X  X   XX ", {1, 3, 2, 3, 1, -1}},
    {" B7", " B7", "   X  X   XX", {2, 4, 3, 4, 2, 2}},
    {"Cm7", "Cm7", "X  X   X   X", {3, 1, 3, 1, -1, -1}},
    {"C#m7", "Cm#7", "XX  X   X   ", {4, 2, 4, 2, -1, -1}},
    {"Dm7", "Dm7", " XX  X   X  ", {1, 1, 2, 0, -1, -1}},
    {"D#m7", "Dm#7", "  XX  X   X ", {2, 2, 3, 1, -1, -1}},
    {"Em7", "Em7", "   XX  X   X", {0, 0, 0, 0, 2, 0}},
    {"Fm7", "Fm7", "X   XX  X   ", {-1, 1, 1, 1, -1, 1}},
    {"F#m7", "Fm#7", " X   XX  X  ", {-1, 2, 2, 2, -1, 2}},
    {"Gm7", "Gm7", "  X   XX  X ", {3, 3, 3, 3, -1, -1}},
    {"G#m7", "Gm#7", "   X   XX  X", {-1, 4, 4, 5, -1, 4}},
    {"Am7", "Am7", "X   X   XX  ", {3, 1, 2, 2, 0, -1}},
    {"A#m7", "Am#7", " X   X   XX ", {1, 2, 1, 3, 1, 1}},
    {"Bm7", "Bm7", "  X   X   XX", {2, 0, 2, 0, 2, -1}},
}};

// The index is not checked and must lie from 0 to kChordCount - 1. Index 13 is "C#m" under one
// program and "Cm#" under the other.
const char* chord_name(Program program, int index) {
    const ChordEntry& c = chord_table[index];
    return profile_of(program).tab_chord_names ? c.tab_name : c.tabcmd_name;
}

namespace {

// Pitch-class set (bit 0 = C) -> first chord index with that pattern, or -1.
const std::vector<int8_t>& chord_by_pitch_classes() {
    // Built on the first call and kept, with one entry for each of the 4096 possible sets.
    static const std::vector<int8_t> table = [] {
        std::vector<int8_t> t(1 << 12, -1);
        // Runs backwards so that the lowest index is written last and wins if two patterns are
        // equal.
        for (int i = kChordCount - 1; i >= 0; --i) {
            unsigned mask = 0;
            for (int pc = 0; pc < 12; ++pc)
                if (chord_table[i].pattern[pc] == 'X') mask |= 1u << pc;
            // The C pattern has its marks in cells 0, 4 and 7, so the mask is 1 + 16 + 128 = 145
            // and entry 145 holds index 0.
            t[mask] = static_cast<int8_t>(i);
        }
        return t;
    }();
    return table;
}

// Adds six lines, one per string. C's fingering starts with 0, 1 and ends with -1, giving
// "o|------", " |X-----" and last "x|------".
void append_fingering(std::string& text, const int16_t* positions) {
    for (int s = 0; s < 6; ++s) {
        int fret = positions[s];
        text += fret == 0 ? "o|" : fret == -1 ? "x|" : " |";
        // Cells count from 1, so an open or unplayed string matches none of them; a fret above 6
        // would leave no mark either.
        for (int cell = 1; cell <= 6; ++cell) text += cell == fret ? 'X' : '-';
        text += "\r\n";
    }
}

}  // namespace

int chord_index(unsigned pitch_classes) {
    // The bound keeps a mask with bits above 11 from reading past the table. An empty set gives
    // -1, since each pattern has at least one mark.
    return pitch_classes < (1u << 12) ? chord_by_pitch_classes()[pitch_classes] : -1;
}

void print_chords(ReportWriter& out, Program program, const FoundChords& found) {
    out.printf("Chords:%s%s", "\r\n", "\r\n");
    bool any = false;
    std::string diagram;
    for (int i = 0; i < kChordCount; ++i) {
        // `found` is indexed like the table, so a chord named many times in a run is still printed
        // once.
        if (!found[static_cast<std::size_t>(i)]) continue;
        any = true;
        out.printf("%s:%s", chord_name(program, i), "\r\n");
        diagram.clear();
        append_fingering(diagram, chord_table[i].positions);
        out.put(diagram);
        out.printf("%s", "\r\n");
    }
    if (!any) out.printf("  None.%s", "\r\n");
    out.printf("%s", "\r\n");
}

int16_t chord_compare(const char* s1, const char* s2) {
    for (;;) {
        // Both ends are tested before anything else, so neither pointer moves past its terminator:
        // if just one text has ended, the other's next character is either a skipped blank or a
        // mismatch.
        if (!*s1 && !*s2) return 1;
        // Blanks are skipped wherever they stand, which lets the padded " C " equal "c". The place
        // of a sharp still counts: "C#m" and "Cm#" differ.
        if (*s1 == ' ') {
            ++s1;
        } else if (*s2 == ' ') {
            ++s2;
        } else {
            // toupper is defined only for unsigned char values and EOF, hence the casts for bytes
            // from 0x80 up.
            if (std::toupper(static_cast<unsigned char>(*s1)) !=
                std::toupper(static_cast<unsigned char>(*s2)))
                return 0;
            ++s1;
            ++s2;
        }
    }
}

// Swaps two characters without changing the length, so the caller's buffer needs no spare room. A
// name with no "-", or with no letter from a to g before it, is left alone.
void chord_adjust(char* name) {
    char* minus = std::strchr(name, '-');
    if (!minus) return;
    char* letter = minus;
    // Walks back from the "-" over other characters, so the letter need not be adjacent: "D-m"
    // becomes "c#m", and "Em-" becomes "dm#", which suits the names that end in a sharp.
    for (;;) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*letter)));
        if (c >= 'a' && c <= 'g') break;
        if (letter == name) return;
        --letter;
    }
    // C and F flat are plain notes, b and e; the blank overwrites the "-" and is ignored by
    // chord_compare.
    static const char* const sharp[] = {"g#", "a#", "b ", "c#", "d#", "e ", "f#"};  // a..g
    const char* eq = sharp[std::tolower(static_cast<unsigned char>(*letter)) - 'a'];
    *letter = eq[0];
    *minus = eq[1];
}

int16_t get_chord_str(Program program, std::string& name, std::string& buffer) {
    // The helpers edit a terminated char array in place, so the name is copied out and back. The
    // caller's `name` is changed even when no chord matches.
    std::vector<char> text(name.begin(), name.end());
    text.push_back('\0');
    trim_string(text.data());
    // Must come before the search, since the dictionary spells its names with sharps only: "d-m"
    // is looked up as "c#m".
    chord_adjust(text.data());
    name.assign(text.data());
    buffer.clear();
    for (int i = 0; i < kChordCount; ++i) {
        if (!chord_compare(chord_name(program, i), name.c_str())) continue;
        buffer += "Crd: ";
        buffer += chord_name(program, i);
        // The digits number the six fret cells; the two blanks before them stand over the string's
        // mark and its "|".
        buffer += "\r\n\r\n  123456\r\n";
        append_fingering(buffer, chord_table[i].positions);
        buffer += "\r\n";
        return 1;
    }
    return 0;
}

}  // namespace fretloom
