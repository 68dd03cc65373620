// The music database: one record per track chunk with its texts and stored notes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run_context.h"

namespace fretloom {

struct atom_node {
    uint32_t dt;      // ticks since the previously stored note
    uint8_t note;     // MIDI key number
    uint8_t channel;  // MIDI channel
    char special;     // ' ' or the letter of the last marking event after the note
};

struct track_node {
    std::string copyright_notice;
    std::string track_name;
    std::string text_event;
    std::string instrument_name;
    std::string lyric;
    std::string misc_text;
    std::string cue_point;
    std::string text_marker;
    std::vector<atom_node> atoms;  // the track's notes in file order
};

class MusicDb {
public:
    explicit MusicDb(RunContext& ctx) : ctx_(ctx) {}

    void add_track();
    void add_note(uint32_t dt, int16_t note, int16_t channel);
    // Room for up to `count` notes in the current track, so that storing them never copies
    // the notes already stored. A hint only: without the memory the track simply grows.
    void reserve_notes(std::size_t count);
    // Marks the most recently stored note, in whatever track it is.
    void add_special(char special);
    int16_t empty_tracks() const;
    void free_music_db();

    const std::vector<track_node>& tracks() const { return tracks_; }
    track_node* current_track() { return current_track_ < 0 ? nullptr : &tracks_[current_track_]; }

    int16_t lowest_note = 255;
    int16_t highest_note = 0;

private:
    RunContext& ctx_;
    std::vector<track_node> tracks_;
    int current_track_ = -1;  // index into tracks_, -1 before the first track
    int atom_track_ = -1;     // where the most recently stored note lives
    std::size_t atom_index_ = 0;
};

}  // namespace fretloom
