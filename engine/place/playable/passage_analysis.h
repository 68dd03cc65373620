// What a track's passages ask of the hand, worked out before the search: the columns the
// notes are played in, the boxes a lead line's phrases sit in, the riffs played in closed
// power-chord grips, the treble strings left droning under a melody, and whether the
// track's chords are closed voicings. The search reads the marks as costs.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/arrange/columns.h"
#include "engine/place/placement.h"
#include "engine/place/playable/fingering_candidates.h"
#include "engine/place/playable/fingering_costs.h"
#include "engine/place/playable/hand_position.h"

namespace fretloom {

// One column of the search: where its notes are and what the analysis marked on it (20
// bytes: a track's records are written once and read a few times, so their pages are the
// cost; the search keeps its own tallies apart).
struct ColumnRecord {
    uint32_t first;    // first note in the track's atoms
    uint32_t count;    // notes of the column
    uint32_t tick;     // absolute tick of its first note
    int8_t box;        // the phrase's hand position, -1 free
    int8_t slide;      // the string a lead line slides along here, -1 none
    int8_t drone;      // the treble string left open under or over a moving melody, -1 none
    bool closed_riff;  // part of a riff played in closed power-chord grips
    bool after_rest;   // silence before it: the hand may move freely
    bool riff_start;   // the first column of such a riff: no root before it
    bool open_in_box;  // the box's passage plays open bass strings freely
};

// The ticks within which notes starting after a column's first join it: a strum's spread
// at the track's opening tempo, never a 32nd note (fast runs stay single notes).
uint32_t strum_window(const TrackNotes& track);

// The search's record of each of the track's columns (notes within `window` of a
// column's first, as ColumnBuilder groups them for the run), each knowing whether a rest
// comes before it; `columns` is cleared first. `kept` non-null: the columns themselves
// are kept there too (TrackColumns::group).
void group_columns(const TrackNotes& track, uint32_t window, TrackColumns* kept,
                   std::vector<ColumnRecord>& columns);

class PassageAnalysis {
public:
    // `folded`: per note of `track`, its pitch moved by octaves into the neck's range
    // (CandidateFinder::fold_into_range), worked out once for every pass over the notes.
    PassageAnalysis(const track_node& track, const std::vector<NotePlacement>& folded,
                    CandidateFinder& finder, const Tuning& tuning, HandPositionPlanner& positions)
        : folded_(folded),
          program_(track.program),
          finder_(finder),
          tuning_(tuning),
          positions_(positions) {}

    // Marks the phrases' boxes and slides, the closed riffs and the drones on `columns`,
    // then the hand's positions (hand_position.h) where none of those has placed it.
    void mark(std::vector<ColumnRecord>& columns, uint32_t division);
    // Whether the track's chords are voiced as jazz and bossa nova players voice them
    // (worked out by mark()).
    bool plays_closed_voicings() const { return closed_voicings_; }

private:
    void mark_passages(std::vector<ColumnRecord>& columns, uint32_t division);
    void choose_hand_positions(std::vector<ColumnRecord>& columns) const;

    const std::vector<NotePlacement>& folded_;
    const int16_t program_;
    CandidateFinder& finder_;
    const Tuning& tuning_;
    HandPositionPlanner& positions_;
    bool closed_voicings_ = false;
};

}  // namespace fretloom
