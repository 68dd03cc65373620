// Selection: which track blocks the writers get, chosen before placement. With no selection
// settings it is the report's own loop over the declared track indices, and no note is
// copied; tracks, channels, drums and splitting by channel are opt-in.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/arrange/music_db.h"
#include "engine/run_context.h"

namespace fretloom {

inline constexpr int kDrumChannel = 9;  // MIDI channel 10

// A track block as the writers see it, after selection.
struct TrackBlock {
    int16_t index = 0;     // declared track index (the report shows index + 1)
    int16_t channel = -1;  // with --split-channels: the one channel (0-15) of this block
    const track_node* track = nullptr;  // null: the index names no track in the file
};

struct Selection {
    std::vector<TrackBlock> blocks;  // in the order the writers get them
    // Tracks with notes left out; blocks point into it (a deque keeps their addresses).
    std::deque<track_node> filtered;
};

// The blocks for the run's settings. A track or channel that does not exist is reported
// through the run's error reporter; the result then holds no block and is false.
bool select_tracks(RunContext& ctx, const std::vector<track_node>& tracks, uint32_t num_tracks,
                   Selection& out);

// Whether every block names a track the file holds, as the report requires of the tracks
// its header announces; else "Invalid track." is reported. (A negative, wrapped index names
// no track and is not counted.)
bool all_tracks_present(RunContext& ctx, const Selection& selection);

// Whether the settings leave any note out (splitting by channel keeps every note).
bool leaves_notes_out(const RunSettings& settings);

// The lowest and highest key of the blocks' notes, as the database counts them for the
// whole file (255 and 0 when there is none).
void note_range(const Selection& selection, int16_t& lowest, int16_t& highest);

// A copy of `track` with only the notes on the channels of `channels` (bit c: channel c),
// its texts, and each kept note at its old time: the delta times of the notes left out are
// added to the next kept note; first_tick and durations follow.
track_node keep_channels(const track_node& track, uint16_t channels);

}  // namespace fretloom
