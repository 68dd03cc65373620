// The music's time for the formats that write it (ASCII tab, JSON, scores): the bars from
// the file's time signatures, and for each note its exact ticks and seconds beside the
// value a musician would write, found on a grid chosen from the music (see BeatGrid), so
// that a recorded performance (onsets a few milliseconds off, notes released early) reads
// as written. Also what writers spell and mark with: the tempo map, the key signatures
// and each note's pitch-wheel bend.
//
//   TimeModel time(timing_events(db, division), {&track});
//   const TrackTime& t = *time.track(&track);
//   t.notes[i].length                   // note i's written length, 48 a quarter note
//   value_fraction(t.notes[i].length)   // "1/4"
//   written_pieces(time.meter(), start, length)  // tied across bar lines
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/arrange/bends.h"
#include "engine/arrange/meter.h"
#include "engine/arrange/music_db.h"
#include "engine/arrange/packed_time.h"

namespace fretloom {

// What the time model reads of the file besides the notes.
struct TimingEvents {
    uint32_t division = 0;  // the header's, as read
    const TempoMap* tempo = nullptr;
    const std::vector<TimeSignatureEvent>* time_signatures = nullptr;
    const std::vector<KeySignatureEvent>* key_signatures = nullptr;
    const std::vector<WheelEvent>* wheel = nullptr;
    const std::vector<BendRangeEvent>* bend_ranges = nullptr;
};
TimingEvents timing_events(const MusicDb& db, uint32_t division);

struct WrittenNote {
    uint32_t tick = 0;      // exact onset, from the track's start
    uint32_t duration = 0;  // exact ticks from its note-on to its note-off
    Units start = 0;        // written onset
    Units length = 0;       // written length, never 0 (it may cross bar lines: written_pieces)
    uint64_t bar = 0;       // the bar of the written onset
    // The pitch wheel while the note sounds: the furthest it went, in semitones (0: not
    // bent, which is also what a move of under a quarter of a semitone counts as), and
    // whether it came back before the note ended.
    float bend = 0;
    bool bend_released = false;
};

// Notes written at one onset, and how long until the next thing happens: the next
// onset, or the end of its longest note where a rest comes first.
struct Moment {
    Units start = 0;
    Units length = 0;
    uint32_t first = 0;  // its notes, notes[first .. first + count)
    uint32_t count = 0;
};

struct TrackTime {
    std::vector<WrittenNote> notes;   // one per note of the track, in its order
    std::vector<Moment> moments;      // in order
    std::vector<uint32_t> moment_of;  // per note, the index of its moment
    Units furthest = 0;               // the latest written end of a note
};

// What time_apart() hands a track's notes to, one at a time in the track's order (their
// `bar` not set).
class WrittenNoteSink {
public:
    virtual void take(const WrittenNote& note) = 0;

protected:
    ~WrittenNoteSink() = default;
};

// Storage a thread keeps for time_apart() from one track to the next.
struct TimingRoom {
    std::vector<double> onsets;
    std::vector<Units> starts;
};

// A track's notes are timed when a writer asks for them, one track at a time, so that a
// long file never holds the written time of every track at once; what was worked out is
// kept packed (a few bytes a note) for the next time. Not for several threads, but
// time_apart.
class TimeModel {
public:
    // The tracks to time; the bars cover every note of them (written and as played) and
    // each track's end. A track may be given more than once, or null (skipped).
    // `strum_windows`, where given, holds per track the ticks within which notes after a
    // first are one strum, written at the first's onset (as the run's columns group them).
    TimeModel(const TimingEvents& events, const std::vector<const track_node*>& tracks,
              const std::vector<uint32_t>& strum_windows = {});

    // The shape of the bars. (Its own bar_count() counts only the bars of the tracks timed
    // so far: the piece's is bar_count() here.)
    const Meter& meter() const { return meter_; }
    // Every bar of the piece: this times each track not timed yet.
    uint64_t bar_count() const;
    Bar bar(uint64_t index) const { return meter_.bar(index); }
    // The timing of a track given to the constructor; null for any other. It stays valid
    // until track() is asked about another track.
    const TrackTime* track(const track_node* track) const;
    // The same into the caller's `time` (its storage reused), the model left as it is:
    // several threads may time tracks so at once, while no thread asks track() or
    // bar_count(). The bars are not grown to hold the notes: cover time.furthest for that.
    // False for a track not given to the constructor.
    bool time_apart(const track_node* track, TrackTime& time) const;
    // The same, each note handed to `sink` as it is timed: a first look at a track that
    // keeps of it only what it needs holds some 16 bytes a note here, not a TrackTime.
    bool time_apart(const track_node* track, WrittenNoteSink& sink, TimingRoom& room) const;

    // Ticks per quarter note of written time (see ticks_per_quarter).
    uint32_t division() const { return meter_.division(); }
    double seconds_at(uint32_t tick) const;
    // The same along ticks in order, `hint` (from 0) carried from one call to the next.
    double seconds_at(uint32_t tick, std::size_t& hint) const;
    // The tempo changes as the music follows them: one at tick 0 (120 a minute when the file
    // sets none there), then each later change; of several at one tick, the last.
    std::vector<TempoChange> tempos() const;
    // The file's key signatures (a repeat of the key in force left out); the key in force
    // at a tick (C major before the first).
    const std::vector<KeySignatureEvent>& keys() const { return keys_; }
    KeySignatureEvent key_at(uint32_t tick) const;

private:
    struct Timed {
        const track_node* track;
        uint32_t strum_window;
        PackedTime packed;  // once timed (and the bars hold its notes)
    };
    // Times a track into `time`: worked out the first time, from what was packed after.
    void time_into(const Timed& timed, TrackTime& time) const;
    // The same, and the first time keeps it packed and grows the bars to hold it.
    void work_out(Timed& timed, TrackTime& time) const;

    const TempoMap* tempo_;
    uint32_t file_division_;
    mutable Meter meter_;
    BendFinder bends_;
    std::vector<KeySignatureEvent> keys_;
    mutable std::vector<Timed> tracks_;
    std::unordered_map<const track_node*, std::size_t> index_;
    // The track timed last (an index of tracks_; none at first) and its timing.
    mutable std::size_t current_ = static_cast<std::size_t>(-1);
    mutable TrackTime time_;
};

}  // namespace fretloom
