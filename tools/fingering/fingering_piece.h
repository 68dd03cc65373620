// Pieces with a player's strings and frets, as JSON:
//
//   {"tuning_midi": [40, 45, 50, 55, 59, 64],   sounding open pitches, lowest string first
//    "capo": 0, "guitar_program": 26,           the GM program (optional)
//    "tempo_bpm": 120,                          quarter notes a minute (optional)
//    "notes": [[onset_s, offset_s, pitch, velocity, voice, string, fret], ...]}
//                                               string 1 the highest; null where unknown
//
// and how near a fingering comes to the player's: each placed note, column by column and
// from the highest string down, is matched to the earliest unmatched note of the player's
// of its pitch among the next few, in time order; it is exact on the player's string and
// fret.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/arrange/music_db.h"
#include "engine/place/playable/fingering_costs.h"
#include "engine/tuning.h"

namespace fretloom::fingering {

struct PieceNote {
    double onset = 0, offset = 0;  // seconds
    int pitch = 0;
    int string = 0;  // 1 the highest, 0 unknown
    int fret = -1;
};

struct Piece {
    std::string name;  // the file's, without folder and extension
    std::vector<int16_t> open_low_to_high;
    int capo = 0;
    int16_t program = -1;
    double tempo_bpm = 120;        // quarter notes a minute
    std::vector<PieceNote> notes;  // in the file's order
};

// Reads a piece; throws std::runtime_error naming the file where it cannot.
Piece read_piece(const std::string& path);

// A placed note: its column (counted from 0), pitch, string (1 the highest) and fret.
struct PlacedNote {
    std::size_t column;
    int pitch, string, fret;
};

struct Score {
    std::size_t notes = 0;      // the player's, with a string and fret
    std::size_t matched = 0;    // placed notes matched to one of them
    std::size_t exact = 0;      // on its string and fret
    int max_span = 0;           // widest column, in frets between its fretted notes
    std::size_t very_wide = 0;  // columns wider than five frets
    double accuracy() const { return notes ? static_cast<double>(exact) / notes : 0.0; }
    double kept() const { return notes ? static_cast<double>(matched) / notes : 0.0; }
};

// `placed` in column order (within a column in any order).
Score score(const Piece& piece, std::vector<PlacedNote> placed);

// The piece's notes as the playable fingering fingers them, in-process: a track of them
// at 480 ticks a quarter and the piece's tempo, with its tuning, capo and program.
std::vector<PlacedNote> finger_playable(const Piece& piece, const cost::PositionCosts& costs);
// Every note at its lowest fret (the lowest string of equal ones): the simplest rule.
std::vector<PlacedNote> finger_lowest_fret(const Piece& piece);

}  // namespace fretloom::fingering
