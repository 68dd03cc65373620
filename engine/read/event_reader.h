// Decodes the events of a track chunk: channel events (with running status), system
// exclusive blocks and meta events with the track texts.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/arrange/music_db.h"
#include "engine/read/midi_input.h"
#include "engine/run_context.h"

namespace fretloom {

// Removes trailing blanks, tabs, CRs and LFs in place; returns s (null stays null).
char* trim_string(char* s);
// Replaces every byte below 0x20 or from 0x80 up by a blank, in place.
void clean_string(char* s);

// The timing the reader keeps beside the notes: each track's first note tick, the tempo
// changes and, when the database keeps them, how long each stored note sounds (a note-off
// releases the oldest held note of its channel and key).
class NoteTimes {
public:
    explicit NoteTimes(MusicDb& db) : db_(db) {}

    // Before the events of a track, with the ticks since the last stored note so far.
    void start_track(uint32_t carried_ticks);
    // Only when the database keeps durations: a note stored at `tick` (absolute in its
    // track), and a note-off or note-on of velocity 0.
    void note_stored(int channel, int key, uint32_t tick);
    void note_released(int channel, int key, uint32_t tick);
    // The channel and key of a note as one index.
    static std::size_t slot(int channel, int key) {
        return static_cast<std::size_t>(channel & 0x0F) << 8 | static_cast<std::size_t>(key & 0xFF);
    }
    // Held notes per channel and key, oldest first, as indices into the current track's
    // atoms; while held, a note's duration holds its start tick. A key mostly holds one
    // note at a time: when it holds more, they all wait in a queue of the key's own and its
    // entry says only that (kQueued). Eight bytes a key keep the table of the keys in use
    // near.
    static constexpr int32_t kNone = -1;
    static constexpr int32_t kQueued = -2;
    struct HeldKey {
        int32_t oldest = kNone;  // the note it holds, kNone or kQueued
        uint32_t start = 0;      // the note's start tick, also its duration so far
    };
    // For a run of note events read in one go, whose notes are stored in a batch after
    // them: begin_run makes room for the durations of up to `most` more notes (the track's
    // durations run ahead of its notes until end_run; the room is not zeroed, as each
    // stored note's entry is written with its start tick first); run_event is note_stored or
    // note_released for each event in file order, the stored note being note `index` of
    // the track. (The run keeps the arrays in the reader's registers.)
    struct Run {
        HeldKey* held;
        uint32_t* durations;
        int32_t next_index;  // of the run's first stored note
    };
    Run begin_run(std::size_t most);
    void run_event(const Run& run, std::size_t slot, bool stores, uint32_t tick, int32_t index);
    void end_run() { track_->durations.resize(track_->atoms.size()); }
    void tempo(uint32_t tick, uint32_t usec_per_quarter) {
        track_tempos_.push_back({tick, usec_per_quarter});
    }
    // A time signature meta event's fields (numerator, the denominator's power of two);
    // a key signature's (sharps or flats, minor). Out of range: ignored.
    void time_signature(uint32_t tick, int numerator, int denominator_power);
    void key_signature(uint32_t tick, int fifths, int minor);
    // Only when the database keeps expression: a controller, and a pitch-wheel move.
    bool keeps_expression() const { return db_.keeps_expression(); }
    void controller(int channel, int number, int value, uint32_t tick);
    void wheel(int channel, int value, uint32_t tick) {
        track_wheel_.push_back(
            {tick, static_cast<uint8_t>(channel & 0x0F), static_cast<int16_t>(value - 8192)});
    }
    // The track is read to `end_tick`: its first note tick is known, held notes last to
    // there, and its tempo changes join the map.
    void end_track(uint32_t end_tick);

private:
    MusicDb& db_;
    track_node* track_ = nullptr;  // the track being read (db_.current_track())
    uint32_t carried_ = 0;         // the ticks the track's first note carries from before it
    bool starts_empty_ = false;
    std::vector<TempoChange> track_tempos_;
    std::vector<TimeSignatureEvent> track_meters_;
    std::vector<KeySignatureEvent> track_keys_;
    std::vector<WheelEvent> track_wheel_;
    std::vector<BendRangeEvent> track_ranges_;
    // Per channel: the registered parameter selected (127 127: none) and the range so far.
    struct ChannelParameter {
        int msb = 127;
        int lsb = 127;
        int semitones = 2;
        int cents = 0;
    };
    ChannelParameter parameters_[16];
    struct Queue {
        std::vector<int32_t> notes;  // from `front` on, oldest first
        std::size_t front = 0;
    };
    // A stored note held, and the oldest note a slot holds released (there is one).
    void hold(std::size_t slot, int32_t index);
    void release(std::size_t slot, uint32_t tick);

    std::vector<HeldKey> held_;  // per slot
    std::vector<Queue> queues_;  // per slot, made when a key first holds two notes
};

class EventReader {
public:
    EventReader(RunContext& ctx, MidiInput& input, MusicDb& db)
        : ctx_(ctx), in_(input), db_(db), times_(db) {}

    // Called before the events of every track.
    void start_track() {
        ntype = 0;
        track_time = 0;
        times_.start_track(current_dt);
    }
    // One event, or a run of channel events that each go on; 0 stops the track. When the
    // track stops (0, its chunk or the file used up), its timing is complete.
    int16_t read_note() { return read_note(true); }
    // The same, one event read byte by byte from the stream, never from memory in one
    // piece: what read_note must match.
    int16_t read_note_streamed() { return read_note(false); }
    // The rest of a meta event, after its 0xFF status byte.
    int16_t note_system();

    int16_t ntype = 0;        // running status
    uint32_t current_dt = 0;  // ticks since the last stored note, across tracks
    uint32_t track_time = 0;  // ticks since the start of the track
    uint32_t program = 0;     // last program change

private:
    int16_t read_note(bool from_memory);
    template <bool kDurations>
    int16_t read_events(bool from_memory);
    // Note events in memory from p on, up to a few bytes before `end`; returns where they
    // stop.
    template <bool kDurations>
    const uint8_t* read_note_run(const uint8_t* p, const uint8_t* end, uint32_t& dt,
                                 uint32_t& time);
    // An event of any kind, read byte by byte through the chunk's stream.
    template <bool kDurations>
    int16_t read_event_streamed();
    void read_text(int stype, uint32_t len);
    // Reads the fields of a fixed-size meta event from its own bytes and skips the rest.
    void read_fixed(uint32_t len, int* fields, int count);

    RunContext& ctx_;
    MidiInput& in_;
    MusicDb& db_;
    NoteTimes times_;
};

}  // namespace fretloom
