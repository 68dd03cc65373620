// Pieces written as a guitarist plays them, for the fingering tests: each note is given by
// its string and fret, its pitch follows from the tuning. A piece is a text file:
//
//   tuning 40 45 50 55 59 64   sounding open pitches, lowest string first (or: tuning -g N)
//   capo 2                     optional
//   division 480               ticks per quarter note
//   tempo 500000               microseconds per quarter note
//   480 6:3 5:2 4:0 3:0 2:0 1:3      a column: ticks to the next one, then its notes
//   480 ~12 6:3 5:2 4:0              ~N: a strum, each note N ticks after the one before
//   960 5:3/1920 2:1                 /N: the note sounds N ticks (else to the next column)
//   480                              a rest
//
// Strings are numbered as guitarists do: 1 the highest, so string S is the placement's
// string S - 1. Text after '#' is a comment.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/arrange/columns.h"
#include "engine/arrange/music_db.h"
#include "engine/place/playable/playable_fingering.h"
#include "engine/tuning.h"

namespace fretloom::test {

struct FingeredNote {
    int string;  // 0 the highest
    int fret;
    int column = 0;  // the line of the piece it was written on, counting lines with notes
};

struct FingeringPiece {
    Tuning tuning;
    uint32_t division = 480;
    TempoMap tempo;
    track_node track;
    std::vector<FingeredNote> truth;  // parallel to track.atoms
};

inline FingeringPiece read_fingering_piece(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    FingeringPiece piece;
    int16_t preset = 0, capo = 0;
    std::vector<int16_t> open;
    struct Timed {
        uint32_t tick;
        atom_node atom;
        uint32_t duration;
        FingeredNote where;
    };
    std::vector<Timed> notes;
    uint32_t now = 0;
    int columns = 0;
    bool tuned = false;
    std::string line;
    auto tuning = [&] {
        if (!tuned) piece.tuning = playable_tuning(preset, open, capo, 0);
        tuned = true;
        return piece.tuning;
    };
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        if (first == "tuning") {
            std::string w;
            while (words >> w) {
                if (w == "-g")
                    words >> preset;
                else
                    open.push_back(static_cast<int16_t>(std::stoi(w)));
            }
        } else if (first == "capo") {
            words >> capo;
        } else if (first == "division") {
            words >> piece.division;
        } else if (first == "tempo") {
            uint32_t usec = 0;
            words >> usec;
            piece.tempo.changes.push_back({0, usec});
        } else {
            const Tuning t = tuning();
            const uint32_t step = static_cast<uint32_t>(std::stoul(first));
            uint32_t spread = 0, offset = 0;
            const std::size_t before = notes.size();
            std::string w;
            while (words >> w) {
                if (w[0] == '~') {
                    spread = static_cast<uint32_t>(std::stoul(w.substr(1)));
                    continue;
                }
                const auto colon = w.find(':'), slash = w.find('/');
                const int string = std::stoi(w.substr(0, colon)) - 1;
                const int fret = std::stoi(w.substr(colon + 1, slash - colon - 1));
                const uint32_t duration =
                    slash == std::string::npos ? step - offset : std::stoul(w.substr(slash + 1));
                const int pitch = t.sounding_open(string) + fret;
                notes.push_back({now + offset,
                                 atom_node{0, static_cast<uint8_t>(pitch), 0, ' '},
                                 duration,
                                 {string, fret, columns}});
                offset += spread;
            }
            if (notes.size() > before) ++columns;
            now += step;
        }
    }
    tuning();
    std::stable_sort(notes.begin(), notes.end(),
                     [](const Timed& a, const Timed& b) { return a.tick < b.tick; });
    // Stored in onset order, each note's dt counted from the one before, as the reader does.
    uint32_t previous = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        Timed& n = notes[i];
        n.atom.dt = n.tick - previous;
        previous = n.tick;
        piece.track.atoms.push_back(n.atom);
        piece.track.durations.push_back(n.duration);
        piece.truth.push_back(n.where);
    }
    return piece;
}

// A test's name for a piece file: "open_chords.txt" is "openchords".
inline std::string piece_test_name(std::string file) {
    file = file.substr(0, file.find('.'));
    file.erase(std::remove(file.begin(), file.end(), '_'), file.end());
    return file;
}

// Every column of a track as the strategy places it, walked the way a run does.
inline std::vector<PlacedColumn> place_track(PlacementStrategy& strategy, const track_node& track,
                                             uint32_t division, const TempoMap& tempo) {
    const TrackNotes notes{track, division, tempo};
    strategy.begin_track(notes);
    ColumnBuilder builder(track, division, strategy.column_window(notes));
    std::vector<PlacedColumn> out;
    Column column;
    while (builder.next(column)) {
        out.emplace_back();
        strategy.place(column, track.atoms.data(), out.back());
    }
    return out;
}

}  // namespace fretloom::test
