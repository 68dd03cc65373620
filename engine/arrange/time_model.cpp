#include "engine/arrange/time_model.h"

#include <algorithm>
#include <cmath>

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

// Each note's exact ticks, in the track's order.
struct PlayedNote {
    uint32_t tick;
    uint32_t duration;
    uint8_t channel;
};

std::vector<PlayedNote> played_notes(const track_node& track) {
    std::vector<PlayedNote> notes;
    notes.reserve(track.atoms.size());
    const bool durations = track.durations.size() == track.atoms.size();
    uint32_t tick = track.first_tick;
    for (std::size_t i = 0; i < track.atoms.size(); ++i) {
        if (i > 0) tick += track.atoms[i].dt;
        notes.push_back({tick, durations ? track.durations[i] : 0, track.atoms[i].channel});
    }
    return notes;
}

// The shortest value that holds `sounded` units (a little over counts as held): a plain
// or dotted value, or a triplet's in a beat divided in three; past a dotted whole note,
// whole quarters.
Units holding_value(double sounded, bool triplets) {
    constexpr double kOver = 1.03;
    Units best = 0;
    for (Units base : {192, 96, 48, 24, 12, 6, 3}) {
        const Units values[] = {base * 3 / 2, base, triplets ? base * 2 / 3 : 0};
        for (Units v : values)
            if (v >= 2 && v * kOver >= sounded && (best == 0 || v < best)) best = v;
    }
    if (best) return best;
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
    const Units least = start + grid.end_step(start);
    const double span = double(next - start);
    if (end >= double(next)) {
        if (end <= double(next) + span / 2) return next;
        return std::max(grid.snap_end(end), next);
    }
    const Units own = grid.snap_end(end);
    Units written;
    if (std::fabs(end - double(own)) <= kOnGrid && own > start) {
        written = own;
    } else {
        const int d = grid.divisions(start - (start % kUnitsPerQuarter));
        written = start + holding_value(end - double(start), d == 3 || d == 6 || d == 12);
    }
    return std::min(std::max(written, least), next);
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
      meter_(or_empty(events.time_signatures, kNoMeter), ticks_per_quarter(events.division)) {
    for (const KeySignatureEvent& k : or_empty(events.key_signatures, kNoKeys)) {
        if (!keys_.empty() && keys_.back().tick == k.tick) {
            keys_.back() = k;
            continue;
        }
        if (!keys_.empty() && k.fifths == keys_.back().fifths && k.minor == keys_.back().minor)
            continue;
        keys_.push_back(k);
    }
    const BendFinder bends(or_empty(events.wheel, kNoWheel),
                           or_empty(events.bend_ranges, kNoRanges));
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const track_node* track = tracks[t];
        if (!track || index_.count(track)) continue;
        index_.emplace(track, tracks_.size());
        tracks_.push_back(time_track(*track, t < strum_windows.size() ? strum_windows[t] : 0));
        TrackTime& time = tracks_.back();
        const std::vector<PlayedNote> played = played_notes(*track);
        for (std::size_t i = 0; i < played.size(); ++i) {
            const Bend bend =
                bends.of(played[i].channel, played[i].tick, played[i].tick + played[i].duration);
            time.notes[i].bend = bend.semitones;
            time.notes[i].bend_released = bend.released;
        }
        // A silence to the track's end keeps the whole bars it lasts (within a 32nd note).
        const auto end = static_cast<Units>(meter_.units_at(track->end_tick) + kEndSlack);
        meter_.cover(meter_.bar(meter_.bar_at_unit(end)).unit);
        for (const WrittenNote& n : time.notes) meter_.cover(n.start + n.length);
    }
    for (TrackTime& time : tracks_)
        for (WrittenNote& n : time.notes) n.bar = meter_.bar_at_unit(n.start);
}

TrackTime TimeModel::time_track(const track_node& track, uint32_t strum_window) const {
    const std::vector<PlayedNote> played = played_notes(track);
    TrackTime time;
    time.notes.resize(played.size());
    std::vector<double> onsets(played.size());
    uint32_t strum = 0;  // the tick of the strum's first note
    for (std::size_t i = 0; i < played.size(); ++i) {
        if (i == 0 || played[i].tick - strum > strum_window || played[i].tick < strum)
            strum = played[i].tick;
        onsets[i] = meter_.units_at(strum);
    }
    const BeatGrid grid(meter_, onsets);
    for (std::size_t i = 0; i < played.size(); ++i) {
        WrittenNote& n = time.notes[i];
        n.tick = played[i].tick;
        n.duration = played[i].duration;
        n.time = seconds_at(n.tick);
        n.end_time = seconds_at(n.tick + n.duration);
        n.start = grid.snap(onsets[i]);
    }
    // Notes written at one onset are neighbours: the track is in time order, and rounding
    // to the grid keeps that order.
    time.moment_of.resize(played.size());
    for (std::size_t i = 0; i < played.size(); ++i) {
        if (time.moments.empty() || time.moments.back().start != time.notes[i].start)
            time.moments.push_back(Moment{time.notes[i].start, 0, static_cast<uint32_t>(i), 0});
        ++time.moments.back().count;
        time.moment_of[i] = static_cast<uint32_t>(time.moments.size() - 1);
    }
    for (std::size_t m = 0; m < time.moments.size(); ++m) {
        Moment& moment = time.moments[m];
        // The next onset; after the last (or where a track's clock wrapped around 32 bits
        // and the next comes earlier), the end of the bar stands for it.
        const bool last = m + 1 == time.moments.size() || time.moments[m + 1].start <= moment.start;
        Units longest = 0;
        for (uint32_t i = moment.first; i < moment.first + moment.count; ++i) {
            WrittenNote& n = time.notes[i];
            const double end = meter_.units_at(n.tick + n.duration);
            Units next = last ? 0 : time.moments[m + 1].start;
            if (last) {
                const Bar bar = meter_.bar(meter_.bar_at_unit(n.start));
                next = bar.unit + bar.units;
            }
            n.length = written_end(grid, n.start, end, next) - n.start;
            longest = std::max(longest, n.length);
        }
        moment.length =
            last ? longest : std::min(longest, time.moments[m + 1].start - moment.start);
    }
    return time;
}

const TrackTime* TimeModel::track(const track_node* track) const {
    auto it = index_.find(track);
    return it == index_.end() ? nullptr : &tracks_[it->second];
}

double TimeModel::seconds_at(uint32_t tick) const {
    return tempo_->seconds_at(tick, file_division_);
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
