// The music database: one record per track chunk with its texts and stored notes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/arrange/note_room.h"

namespace fretloom {

struct atom_node {
    uint32_t dt;      // ticks since the previously stored note
    uint8_t note;     // MIDI key number
    uint8_t channel;  // MIDI channel
    char special;     // ' ' or the letter of the last marking event after the note
};
// A track's notes, and how many ticks each sounds.
using AtomList = std::vector<atom_node, NoteRoomAllocator<atom_node>>;
using DurationList = std::vector<uint32_t, NoteRoomAllocator<uint32_t>>;

// The eight kinds of track text, in the order of their meta types (0x01 to 0x07, then
// 0x08 and up together).
enum class TrackText : uint8_t {
    text_event,
    copyright_notice,
    track_name,
    instrument_name,
    lyric,
    text_marker,
    cue_point,
    misc_text,
};
inline constexpr std::size_t kTrackTexts = 8;

struct track_node {
    std::string copyright_notice;
    std::string track_name;
    std::string text_event;
    std::string instrument_name;
    std::string lyric;
    std::string misc_text;
    std::string cue_point;
    std::string text_marker;
    // The same texts as the file spells them, for the formats that write UTF-8: the bytes
    // the fields above are made of (as many, cut at a NUL where they are, trailing blanks
    // and control bytes trimmed) before any of them is blanked, so still Latin-1.
    std::array<std::string, kTrackTexts> file_texts;
    const std::string& file_text(TrackText kind) const {
        return file_texts[static_cast<std::size_t>(kind)];
    }
    AtomList atoms;  // the track's notes in file order
    // Absolute tick of the first stored note, counted from the track's start (the first
    // atom's dt also holds ticks carried over from the previous track).
    uint32_t first_tick = 0;
    // Ticks each note sounds, parallel to `atoms`, kept only when the run asks for them
    // (MusicDb::keep_durations); a note never released lasts to the track's end.
    DurationList durations;
    // The tick the track's chunk ended at (its end-of-track event), from its start.
    uint32_t end_tick = 0;
    // The track's first program change (the GM instrument, 0 to 127); -1 none.
    int16_t program = -1;
};

// Tempo changes of the whole file (any track), in tick order; empty means 120 beats a
// minute throughout.
struct TempoChange {
    uint32_t tick;  // absolute tick in its track
    uint32_t usec_per_quarter;
};
struct TempoMap {
    TempoMap() = default;
    explicit TempoMap(std::vector<TempoChange> c) : changes(std::move(c)) {}

    std::vector<TempoChange> changes;
    // Seconds from the start at an absolute tick, for `division` ticks per quarter note.
    double seconds_at(uint32_t tick, uint32_t division) const;
    // The same for a walk along ticks: `hint` holds what the previous call found (start it
    // at 0), so that ticks in order find their tempo in a step, not a search.
    double seconds_at(uint32_t tick, uint32_t division, std::size_t& hint) const;
    // Microseconds per quarter note in force at a tick.
    uint32_t usec_per_quarter_at(uint32_t tick) const;

private:
    // The first change after `tick` (binary search: a file may hold many changes).
    std::size_t after(uint32_t tick) const;
    // The seconds at `tick`, given after(tick).
    double seconds_before(std::size_t next, uint32_t tick, uint32_t division) const;
    // Ticks times microseconds from the start to each change, built at the first question
    // (the reader appends to `changes` until then).
    mutable std::vector<uint64_t> elapsed_;
};

// The file's meter, keys and pitch-wheel moves, of any track, each list in tick order (of
// several at one tick, in the order read). Only events whose values make sense are kept:
// a time signature of at least one beat of a whole note divided by 1 to 64, a key of at
// most seven sharps or flats.
struct TimeSignatureEvent {
    uint32_t tick;
    uint8_t numerator;    // beats in a bar
    uint8_t denominator;  // the beat as a fraction of a whole note: 1, 2, 4, ... 64
};
struct KeySignatureEvent {
    uint32_t tick;
    int8_t fifths;  // sharps (positive) or flats (negative), -7 to 7
    bool minor;
};
// Kept only when the database keeps expression (MusicDb::keep_expression).
struct WheelEvent {
    uint32_t tick;
    uint8_t channel;  // 0-15
    int16_t value;    // -8192 to 8191, 0 the wheel at rest
};
// A channel's pitch-wheel range, as registered parameter 0 sets it.
struct BendRangeEvent {
    uint32_t tick;
    uint8_t channel;
    uint16_t cents;  // the wheel's full throw, in hundredths of a semitone
};

// Where the database sends what it has to tell while it is built: a trace of each note
// stored, when one is asked for (-d), and the errors that end the reading. The database
// writes nothing itself; the run decides what becomes of them.
class MusicDbSink {
public:
    virtual ~MusicDbSink() = default;
    // Whether note_stored() is wanted (fixed for the run).
    virtual bool traces() const = 0;
    virtual void note_stored(int channel) = 0;
    virtual void error(const char* message) = 0;
};

class MusicDb {
public:
    explicit MusicDb(MusicDbSink& sink) : sink_(sink) {}

    void add_track();
    // Stores a note in the current track. Inline for the common case (room reserved, no
    // trace asked for): the reader calls it for most of a file's events.
    [[gnu::always_inline]] void add_note(uint32_t dt, int16_t note, int16_t channel) {
        if (note < lowest_note) lowest_note = note;
        if (note > highest_note) highest_note = note;
        if (inline_atoms_ && inline_atoms_->size() < inline_atoms_->capacity()) {
            inline_atoms_->push_back(
                atom_node{dt, static_cast<uint8_t>(note), static_cast<uint8_t>(channel), ' '});
            atom_track_ = current_track_;
            return;
        }
        add_note_outside_room(dt, note, channel);
    }
    // add_note for each of `count` notes (their dt, key and channel), in one go when the
    // room is there. (Never inlined: its callers are tight loops, which it would crowd out
    // of registers. What it calls is inlined into it: the vector's insert, left out of line
    // since the notes' room has two element types, cost 0.2 M instructions per 200k notes.)
    [[gnu::noinline, gnu::flatten]] void add_notes(const atom_node* notes, std::size_t count);
    // Room for up to `count` notes in the current track, so that storing them never copies
    // the notes already stored. A hint only: without the memory the track simply grows.
    void reserve_notes(std::size_t count);
    // After the current track's last note: the room reserved beyond its notes goes back.
    void release_spare_room();
    // How many of the next `most` notes fit in the current track's reserved room, where
    // add_notes stores every one of them (0 when a trace is asked for).
    std::size_t room_for_notes(std::size_t most) const {
        if (!inline_atoms_) return 0;
        const std::size_t room = inline_atoms_->capacity() - inline_atoms_->size();
        return room < most ? room : most;
    }
    // Marks the most recently stored note, in whatever track it is.
    void add_special(char special);
    int16_t empty_tracks() const;
    void free_music_db();

    const std::vector<track_node>& tracks() const { return tracks_; }
    track_node* current_track() { return current_track_ < 0 ? nullptr : &tracks_[current_track_]; }

    int16_t lowest_note = 255;
    int16_t highest_note = 0;

    // Tempo changes of every track, kept in tick order.
    TempoMap tempo_map;
    // Whether note-offs are matched to give each stored note its duration.
    void keep_durations(bool keep) { keep_durations_ = keep; }
    bool keeps_durations() const { return keep_durations_; }

    std::vector<TimeSignatureEvent> time_signatures;
    std::vector<KeySignatureEvent> key_signatures;
    // The pitch wheel and its range, kept only when asked for.
    std::vector<WheelEvent> wheel;
    std::vector<BendRangeEvent> bend_ranges;
    void keep_expression(bool keep) { keep_expression_ = keep; }
    bool keeps_expression() const { return keep_expression_; }

private:
    // Readies the pages for the next `count` notes of the current track (and some more).
    void prefault_room(std::size_t count);
    // add_note when the note needs a trace line, a new allocation or a track.
    void add_note_outside_room(uint32_t dt, int16_t note, int16_t channel);

    MusicDbSink& sink_;
    std::vector<track_node> tracks_;
    int current_track_ = -1;  // index into tracks_, -1 before the first track
    // The current track's notes while add_note may append inline (no trace asked for).
    AtomList* inline_atoms_ = nullptr;
    int atom_track_ = -1;  // where the most recently stored note (its last one) lives
    // The notes' pages are ready up to prefaulted_to_ in the room starting at
    // prefaulted_room_ (see prefault_room).
    const atom_node* prefaulted_room_ = nullptr;
    std::uintptr_t prefaulted_to_ = 0;
    bool keep_durations_ = false;
    bool keep_expression_ = false;
};

}  // namespace fretloom
