#include "engine/arrange/time_model.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/arrange/beat_grid.h"
#include "engine/arrange/bends.h"

namespace fretloom {

namespace {

const std::vector<TimeSignatureEvent> kNoMeter;
const std::vector<KeySignatureEvent> kNoKeys;
const std::vector<WheelEvent> kNoWheel;
const std::vector<BendRangeEvent> kNoRanges;
const TempoMap kNoTempo;

template <typename T>
const T& or_empty(const T* p, const T& empty) {
    return p ? *p : empty;
}

// How near a bar's end a track's end counts as reaching it.
constexpr double kEndSlack = kUnitsPerQuarter / 8.0;

// The shortest value that holds `sounded` units (a little over counts as held): a plain
// or dotted value, or a triplet's in a beat divided in three; past a dotted whole note,
// whole quarters.
Units holding_value(double sounded, bool triplets) {
    constexpr double kOver = 1.03;
    // The plain values from a 64th to a whole note, their dotted ones (a 64th's counted as
    // 4 units) and, where asked, the triplets' (from 2 units): in order, so that the first
    // that holds it is the shortest.
    static constexpr Units kStraight[] = {3, 4, 6, 9, 12, 18, 24, 36, 48, 72, 96, 144, 192, 288};
    static constexpr Units kWithTriplets[] = {2,  3,  4,  6,  8,  9,  12,  16,  18,  24,
                                              32, 36, 48, 64, 72, 96, 128, 144, 192, 288};
    for (Units v :
         triplets ? std::span<const Units>(kWithTriplets) : std::span<const Units>(kStraight))
        if (as_double(v) * kOver >= sounded) return v;
    const double quarters = std::ceil(sounded / kOver / double(kUnitsPerQuarter));
    return static_cast<Units>(quarters) * kUnitsPerQuarter;
}

// The written end of a note from `start` whose sound ends at `end` (a position, not
// rounded), when the next onset is written at `next`. A note that ends on its grid (within
// a few milliseconds) keeps that end; one released between grid points was released early
// and is written with the shortest value that holds it. Either way it stops at the next
// onset; one that rings well past that keeps its own end instead.
Units written_end(const BeatGrid& grid, Units start, double end, Units next) {
    constexpr double kOnGrid = 1.5;  // units: 15 ms at 120 quarter notes a minute
    const double span = as_double(next - start);
    if (end >= as_double(next)) {
        if (end <= as_double(next) + span / 2) return next;
        return std::max(grid.snap_end(end), next);
    }
    const Units least = start + grid.end_step(start);
    const Units own = grid.snap_end(end);
    Units written;
    if (std::fabs(end - as_double(own)) <= kOnGrid && own > start) {
        written = own;
    } else {
        const int d = grid.divisions(start - (start % kUnitsPerQuarter));
        written = start + holding_value(end - as_double(start), d == 3 || d == 6 || d == 12);
    }
    return std::min(std::max(written, least), next);
}

// Notes written at one onset are neighbours: the track is in time order, and rounding to
// the grid keeps that order.
void group_moments(TrackTime& time) {
    time.moments.clear();
    time.moment_of.resize(time.notes.size());
    for (std::size_t i = 0; i < time.notes.size(); ++i) {
        if (time.moments.empty() || time.moments.back().start != time.notes[i].start)
            time.moments.push_back(Moment{time.notes[i].start, 0, static_cast<uint32_t>(i), 0});
        ++time.moments.back().count;
        time.moment_of[i] = static_cast<uint32_t>(time.moments.size() - 1);
    }
}

// Whether a moment is the last before the end (or before a track's clock wrapped around 32
// bits and the next comes earlier).
bool last_moment(const TrackTime& time, std::size_t m) {
    return m + 1 == time.moments.size() || time.moments[m + 1].start <= time.moments[m].start;
}

// What follows from the written lengths: each note's bar, each moment's length and the
// furthest end.
void finish_moments(const Meter& meter, TrackTime& time) {
    Meter::BarSpan bar{0, 0, 0};  // the bar of the last onset looked up
    time.furthest = 0;
    for (std::size_t m = 0; m < time.moments.size(); ++m) {
        Moment& moment = time.moments[m];
        if (moment.start < bar.unit || moment.start - bar.unit >= bar.units)
            bar = meter.bar_span_at(moment.start);
        Units longest = 0;
        for (uint32_t i = moment.first; i < moment.first + moment.count; ++i) {
            WrittenNote& n = time.notes[i];
            n.bar = bar.index;
            longest = std::max(longest, n.length);
            time.furthest = std::max(time.furthest, n.start + n.length);
        }
        moment.length = last_moment(time, m)
                            ? longest
                            : std::min(longest, time.moments[m + 1].start - moment.start);
    }
}

// Each note's written onset, length and bend with its exact onset and duration (its bar
// not set), handed to `sink` in the track's order; `room` is reused.
void write_track(const Meter& meter, const BendFinder& bends, const track_node& track,
                 uint32_t strum_window, TimingRoom& room, WrittenNoteSink& sink) {
    const std::size_t count = track.atoms.size();
    const bool durations = track.durations.size() == count;
    std::vector<double>& onsets = room.onsets;
    onsets.resize(count);
    uint32_t tick = track.first_tick;
    uint32_t strum = 0;  // the tick of the strum's first note
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) tick += track.atoms[i].dt;
        if (i == 0 || tick - strum > strum_window || tick < strum) strum = tick;
        onsets[i] = meter.units_at(strum);
    }
    const BeatGrid grid(meter, onsets, &room.starts);
    const std::vector<Units>& starts = room.starts;
    BendFinder::Walk walk;
    Meter::BarSpan bar{0, 0, 0};  // the bar of the last moment's onset
    Units next = 0;               // the onset after the moment of the notes before `moment_end`
    std::size_t moment_end = 0;
    // The end of the moment's note timed last, and its length: a chord's notes mostly end
    // together, and a written end depends on the start, the end and the next onset only.
    double last_end = -1;
    Units last_length = 0;
    uint32_t last_tick = 0;  // those of the note before
    uint32_t last_duration = 0;
    WrittenNote n;
    tick = track.first_tick;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) tick += track.atoms[i].dt;
        n.tick = tick;
        n.duration = durations ? track.durations[i] : 0;
        n.start = starts[i];
        if (i == moment_end) {
            last_end = -1;
            // The notes written at this onset (a moment), and the next onset; after the last
            // moment, the end of its bar stands for it.
            for (moment_end = i + 1; moment_end < count && starts[moment_end] == n.start;)
                ++moment_end;
            if (moment_end == count || starts[moment_end] <= n.start) {
                if (n.start < bar.unit || n.start - bar.unit >= bar.units)
                    bar = meter.bar_span_at(n.start);
                next = bar.unit + bar.units;
            } else {
                next = starts[moment_end];
            }
        }
        const double end = meter.units_at(n.tick + n.duration);
        if (end != last_end) {
            last_end = end;
            last_length = written_end(grid, n.start, end, next) - n.start;
        }
        n.length = last_length;
        // (A note on the channel, tick and duration of the one before has its bend.)
        const int channel = track.atoms[i].channel;
        if (i == 0 || channel != track.atoms[i - 1].channel || n.tick != last_tick ||
            n.duration != last_duration) {
            const Bend bend = bends.of(channel, n.tick, n.tick + n.duration, walk);
            n.bend = bend.semitones;
            n.bend_released = bend.released;
        }
        last_tick = n.tick;
        last_duration = n.duration;
        sink.take(n);
    }
}

// Puts the notes handed to it one after the other from `at` on.
class NotesInto final : public WrittenNoteSink {
public:
    explicit NotesInto(WrittenNote* at) : at_(at) {}
    void take(const WrittenNote& note) override { *at_++ = note; }

private:
    WrittenNote* at_;
};

// The written time of a track's notes, into `time` (its storage reused).
void time_track(const Meter& meter, const BendFinder& bends, const track_node& track,
                uint32_t strum_window, TrackTime& time) {
    TimingRoom room;
    time.notes.resize(track.atoms.size());
    NotesInto into(time.notes.data());
    write_track(meter, bends, track, strum_window, room, into);
    group_moments(time);
    finish_moments(meter, time);
}

// Each note's exact onset and duration, into `time` (its storage reused).
void time_played(const track_node& track, TrackTime& time) {
    const std::size_t count = track.atoms.size();
    const bool durations = track.durations.size() == count;
    time.notes.resize(count);
    uint32_t tick = track.first_tick;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) tick += track.atoms[i].dt;
        WrittenNote& n = time.notes[i];
        n.tick = tick;
        n.duration = durations ? track.durations[i] : 0;
    }
}

// The same from what pack() kept of it.
void retime_track(const Meter& meter, const track_node& track, const PackedTime& packed,
                  TrackTime& time) {
    time_played(track, time);
    packed.unpack(time.notes);
    group_moments(time);
    finish_moments(meter, time);
}

}  // namespace

TimingEvents timing_events(const MusicDb& db, uint32_t division) {
    return TimingEvents{division,           &db.tempo_map, &db.time_signatures,
                        &db.key_signatures, &db.wheel,     &db.bend_ranges};
}

TimeModel::TimeModel(const TimingEvents& events, const std::vector<const track_node*>& tracks,
                     const std::vector<uint32_t>& strum_windows)
    : tempo_(events.tempo ? events.tempo : &kNoTempo),
      file_division_(events.division),
      meter_(or_empty(events.time_signatures, kNoMeter), ticks_per_quarter(events.division)),
      bends_(or_empty(events.wheel, kNoWheel), or_empty(events.bend_ranges, kNoRanges)) {
    for (const KeySignatureEvent& k : or_empty(events.key_signatures, kNoKeys)) {
        if (!keys_.empty() && keys_.back().tick == k.tick) {
            keys_.back() = k;
            continue;
        }
        if (!keys_.empty() && k.fifths == keys_.back().fifths && k.minor == keys_.back().minor)
            continue;
        keys_.push_back(k);
    }
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const track_node* track = tracks[t];
        if (!track || index_.count(track)) continue;
        index_.emplace(track, tracks_.size());
        tracks_.push_back({track, t < strum_windows.size() ? strum_windows[t] : 0, {}});
        // A silence to the track's end keeps the whole bars it lasts (within a 32nd note).
        const auto end = static_cast<Units>(meter_.units_at(track->end_tick) + kEndSlack);
        meter_.cover(meter_.bar(meter_.bar_at_unit(end)).unit);
    }
}

uint64_t TimeModel::bar_count() const {
    // The bars must hold every written note: the tracks not timed yet are timed for it (and
    // kept packed). (The bars that hold a position only grow with it: covering a track's
    // furthest end covers every note of it.)
    TrackTime scratch;
    for (Timed& t : tracks_)
        if (t.packed.empty()) work_out(t, scratch);
    return meter_.bar_count();
}

void TimeModel::time_into(const Timed& timed, TrackTime& time) const {
    if (timed.packed.empty())
        time_track(meter_, bends_, *timed.track, timed.strum_window, time);
    else
        retime_track(meter_, *timed.track, timed.packed, time);
}

void TimeModel::work_out(Timed& timed, TrackTime& time) const {
    const bool first = timed.packed.empty();
    time_into(timed, time);
    if (!first) return;
    timed.packed.pack(time.notes);
    meter_.cover(time.furthest);
}

const TrackTime* TimeModel::track(const track_node* track) const {
    auto it = index_.find(track);
    if (it == index_.end()) return nullptr;
    if (current_ != it->second) {
        work_out(tracks_[it->second], time_);
        current_ = it->second;
    }
    return &time_;
}

bool TimeModel::time_apart(const track_node* track, TrackTime& time) const {
    auto it = index_.find(track);
    if (it == index_.end()) return false;
    time_into(tracks_[it->second], time);
    return true;
}

bool TimeModel::time_apart(const track_node* track, WrittenNoteSink& sink, TimingRoom& room) const {
    auto it = index_.find(track);
    if (it == index_.end()) return false;
    const Timed& timed = tracks_[it->second];
    if (timed.packed.empty()) {
        write_track(meter_, bends_, *timed.track, timed.strum_window, room, sink);
        return true;
    }
    TrackTime time;
    retime_track(meter_, *timed.track, timed.packed, time);
    for (WrittenNote n : time.notes) {
        n.bar = 0;
        sink.take(n);
    }
    return true;
}

double TimeModel::seconds_at(uint32_t tick) const {
    return tempo_->seconds_at(tick, file_division_);
}

double TimeModel::seconds_at(uint32_t tick, std::size_t& hint) const {
    return tempo_->seconds_at(tick, file_division_, hint);
}

std::vector<TempoChange> TimeModel::tempos() const {
    std::vector<TempoChange> out{{0, 500000}};
    for (const TempoChange& c : tempo_->changes) {
        if (c.tick == out.back().tick)
            out.back() = c;
        else if (c.usec_per_quarter != out.back().usec_per_quarter)
            out.push_back(c);
    }
    return out;
}

KeySignatureEvent TimeModel::key_at(uint32_t tick) const {
    auto it = std::upper_bound(keys_.begin(), keys_.end(), tick,
                               [](uint32_t t, const KeySignatureEvent& k) { return t < k.tick; });
    return it == keys_.begin() ? KeySignatureEvent{0, 0, false} : *(it - 1);
}

}  // namespace fretloom
