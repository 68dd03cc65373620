// The chord dictionary: naming a column's chord, the chord summary, and the fingering
// diagram for a typed chord name.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/place/fretboard.h"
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

// The chords named during one run.
class Chords {
public:
    explicit Chords(Program program) : program_(program) { init_chords(); }

    void init_chords() { found_chords.fill(0); }
    // The name of the chord the column's notes form, or three blanks.
    const char* get_chord(const TAB_NODE& tn, const NoteVect& note_vect);
    // get_chord for each of `count` columns, into names[0 .. count).
    void name_columns(const TAB_NODE* tab, int count, const NoteVect& note_vect,
                      const char** names);
    void print_chords(ReportWriter& out) const;

    std::array<int16_t, kChordCount> found_chords{};

private:
    Program program_;
    // pitch_class_bits_[string][fret + 1] for the open strings bits_for_ (see get_chord).
    static constexpr int kBitFrets = 101;  // -1 (not played) to 99
    const char* name_of(const TAB_NODE& tn, const NoteVect& note_vect);
    bool bits_ready_ = false;
    NoteVect bits_for_{};
    uint16_t pitch_class_bits_[6][kBitFrets]{};
};

}  // namespace fretloom
