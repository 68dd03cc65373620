// The fingering pieces of tests/data/fingering, each with the notes the playable fingering
// puts on the player's string and fret today: a change that gets fewer of a piece's notes
// right fails (raise a floor when a change gets more). `through_midi`: the piece is also
// converted from a MIDI file as a run does (playable_conversion_test.cpp).
#pragma once

#include <cstddef>
#include <vector>

namespace fretloom::test {

struct PieceFloor {
    const char* file;
    std::size_t exact;  // notes on the player's string and fret, at least
    bool through_midi;
};

inline constexpr PieceFloor kPieceFloors[] = {
    // Open position, barres and a melody up the neck, a box, strums, tunings and a capo.
    {"open_chords.txt", 109, false},
    {"barre_chords.txt", 149, false},
    {"scale_in_position.txt", 23, false},
    {"melody_up_the_neck.txt", 20, false},
    {"box_solo.txt", 37, false},
    {"strum_spread.txt", 73, true},
    {"drop_d.txt", 46, true},
    {"capo2.txt", 51, true},
    {"fingerstyle.txt", 38, true},
    // As performances play them: up the neck, strums spread, one string.
    {"barre_comping.txt", 147, true},
    {"pentatonic_solo.txt", 52, false},
    {"one_string_slide.txt", 24, true},
    {"bass_under_melody.txt", 32, true},
    {"power_chord_riff.txt", 69, false},
    // Power chords at the nut and up the neck: each as the riff around it has them.
    {"palm_muted_riff.txt", 39, false},
    {"open_e_chug.txt", 31, false},
    {"two_box_lead.txt", 17, true},
    {"blues_shuffle.txt", 64, true},
    {"barre_replucks.txt", 108, true},
    {"travis_picking.txt", 61, true},
    {"treble_drones.txt", 38, true},
    // Comping as recorded players finger it: jazz shells and drop-2 grips, funk ninths and
    // triads up the neck, a bossa nova thumb under the chord, open chords with hammer-ons.
    {"jazz_shells.txt", 80, true},
    {"funk_ninths.txt", 94, true},
    {"bossa_nova.txt", 75, true},
    {"songwriter_hammers.txt", 106, true},
};

inline std::vector<PieceFloor> pieces_through_midi() {
    std::vector<PieceFloor> out;
    for (const PieceFloor& p : kPieceFloors)
        if (p.through_midi) out.push_back(p);
    return out;
}

}  // namespace fretloom::test
