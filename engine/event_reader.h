// Decodes the events of a track chunk: channel events (with running status), system
// exclusive blocks and meta events with the track texts.
#pragma once

#include <cstdint>

#include "midi_input.h"
#include "music_db.h"
#include "run_context.h"

namespace fretloom {

// Removes trailing blanks, tabs, CRs and LFs in place; returns s (null stays null).
char* trim_string(char* s);
// Replaces every byte below 0x20 or from 0x80 up by a blank, in place.
void clean_string(char* s);

class EventReader {
public:
    EventReader(RunContext& ctx, MidiInput& input, MusicDb& db) : ctx_(ctx), in_(input), db_(db) {}

    // Called before the events of every track.
    void start_track() {
        ntype = 0;
        track_time = 0;
    }
    // One event, or a run of channel events that each go on; 0 stops the track.
    int16_t read_note();
    // The rest of a meta event, after its 0xFF status byte.
    int16_t note_system();

    int16_t ntype = 0;        // running status
    uint32_t current_dt = 0;  // ticks since the last stored note, across tracks
    uint32_t track_time = 0;  // ticks since the start of the track
    uint32_t program = 0;     // last program change

private:
    // read_note for every event that the in-memory way does not take.
    int16_t read_event_bytewise();
    void read_text(int stype, uint32_t len);
    // Reads the fields of a fixed-size meta event from its own bytes and skips the rest.
    void read_fixed(uint32_t len, int* fields, int count);

    RunContext& ctx_;
    MidiInput& in_;
    MusicDb& db_;
};

}  // namespace fretloom
