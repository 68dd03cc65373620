// The chord dictionary: the chord of a set of pitch classes, the chord summary, and the
// fingering diagram for a typed chord name.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/run_settings.h"
#include "engine/write/output.h"

namespace fretloom {

inline constexpr int kChordCount = 48;

struct ChordEntry {
    const char* tab_name;     // the window program's name
    const char* tabcmd_name;  // the command line's name (differs for ten minor chords)
    const char* pattern;      // 12 cells from C: "X" where the chord holds the pitch class
    int16_t positions[6];     // fingering, highest string first; 0 open, -1 not played
};

extern const std::array<ChordEntry, kChordCount> chord_table;

const char* chord_name(Program program, int index);

// Equal when blanks are ignored and letters compared without case. 1 or 0.
int16_t chord_compare(const char* s1, const char* s2);
// Rewrites the first flat ("-" after a note letter) as the equal sharp, in place.
void chord_adjust(char* name);
// The fingering diagram of a typed chord name; 0 (and an empty buffer) for an unknown
// name. `name` is trimmed and its flat rewritten.
int16_t get_chord_str(Program program, std::string& name, std::string& buffer);

// The first chord of the dictionary whose pattern holds exactly these pitch classes (bit 0
// = C, bit 11 = B), or -1.
int chord_index(unsigned pitch_classes);

// Which chords of the dictionary a run named, by index.
using FoundChords = std::array<bool, kChordCount>;

// The chord summary: each chord found, in dictionary order, with its fingering diagram.
void print_chords(ReportWriter& out, Program program, const FoundChords& found);

}  // namespace fretloom
