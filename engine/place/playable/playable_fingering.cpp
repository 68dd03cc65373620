#include "engine/place/playable/playable_fingering.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

#include "engine/place/playable/fingering_costs.h"
#include "engine/place/playable/hand_position.h"
#include "engine/place/playable/phrase_boxes.h"
#include "engine/place/playable/string_lanes.h"

namespace fretloom {

namespace {

// Sounding pitches, lowest string first: E2 A2 D3 G3 B3 E4 and the same string changes as
// the report's drop D, open G and D modal.
constexpr int16_t kSoundingTunings[4][6] = {
    {40, 45, 50, 55, 59, 64},
    {38, 45, 50, 55, 59, 64},
    {38, 43, 50, 55, 59, 62},
    {38, 45, 50, 55, 57, 62},
};

// A strum spreads a chord over up to about 60 ms; notes starting that close together are
// one column. The window never reaches a 32nd note, so fast runs stay single notes.
constexpr uint32_t kStrumMicros = 60000;
constexpr uint32_t kDefaultQuarterMicros = 500000;  // 120 beats a minute

// From kFullChord notes on, a chord shows whether its grip is open or closed (three
// strings may be an up strum or a power chord).
constexpr int kFullChord = 4;
// The strings a melody is played on: an open one among them, while the hand is up the
// neck and could fret the note where it is, breaks the line.
constexpr int kTrebleStrings = 3;
// The strings a thumb plays a bass on.
constexpr int kBassStrings = 3;
// Semitones a riff's root moves at most to count as a step along the string.
constexpr int kRootStep = 2;

// A fretted note and its string in one byte, as the search records its candidates.
constexpr uint8_t pack(int string, int fret) { return static_cast<uint8_t>(string << 5 | fret); }
constexpr int packed_string(uint8_t b) { return b >> 5; }
constexpr int packed_fret(uint8_t b) { return b & 31; }
static_assert(kTopFretFromNut < 32 && kMaxStrings <= 8);

}  // namespace

Tuning playable_tuning(int16_t tuning, const std::vector<int16_t>& open_low_to_high, int16_t capo,
                       int16_t transpose) {
    std::vector<int16_t> low_to_high = open_low_to_high;
    if (low_to_high.empty()) {
        const int16_t* preset = kSoundingTunings[tuning >= 0 && tuning <= 3 ? tuning : 0];
        low_to_high.assign(preset, preset + 6);
    }
    if (low_to_high.size() > static_cast<std::size_t>(kMaxStrings)) low_to_high.resize(kMaxStrings);
    Tuning t;
    t.strings = static_cast<int8_t>(low_to_high.size());
    for (int s = 0; s < t.strings; ++s)
        t.open[s] = static_cast<int16_t>(low_to_high[t.strings - 1 - s] - transpose);
    t.capo = static_cast<int8_t>(capo);
    return t;
}

unsigned processors_available() {
#ifdef __linux__
    // The processors the process is bound to (taskset, a container's share), not all the
    // machine has.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
#endif
    return std::max(std::thread::hardware_concurrency(), 1u);
}

unsigned default_threads() { return std::min(processors_available(), kDefaultThreads); }

// Where the search stands after a column, for one of its candidates: the cheapest way
// there and what the hand holds and leaves ringing at that point.
// The strings' frets are kept as string lanes (string_lanes.h).
struct PlayableStrategy::HandState {
    int32_t cost;
    int8_t hand;  // fret of the index finger: the hand covers hand .. hand + 3; 0 free
    int8_t grip;  // last chord of four notes or more: 0 none yet, 1 with open strings, 2 closed
    int8_t candidate;       // which candidate of its column it stands for
    int8_t riff_root;       // string of the last power chord's root, -1 none yet
    uint64_t held;          // fret stopped on each string, -1 none
    uint64_t ring_fret;     // fret last played on each string, -1 none
    uint64_t shape;         // frets of the last chord, -1 silent strings
    uint64_t shape_played;  // the top bit of the lanes of the last chord's strings
    std::array<uint32_t, kMaxStrings> ring_end;  // tick each string's note sounds until
    uint32_t rings_until;                        // the latest of them

    bool operator==(const HandState&) const = default;
};

struct PlayableStrategy::Step {
    int from;      // the state it comes from
    int32_t cost;  // the cheapest total so far
    int8_t hand;   // the hand's position after it
};

// What a state brings into the next column, in the few words the ways into it read.
struct PlayableStrategy::Arrival {
    int32_t cost;
    int32_t hand;        // where the hand is; 0 after a rest, where it is free
    uint64_t held;       // as in HandState
    uint64_t ring_fret;  // as in HandState
    uint64_t ringing;    // the top bit of the lanes of the strings still sounding
};

// The states after a column, the search's beam.
struct PlayableStrategy::Beam {
    HandState states[kMaxCandidates];
    int count = 0;

    bool operator==(const Beam& other) const {
        return count == other.count && std::equal(states, states + count, other.states);
    }
};

// One run of the search over a stretch of columns.
struct PlayableStrategy::SearchRun {
    CandidateFinder& finder;  // its own on each thread: the finder remembers its answers
    std::size_t choices;      // where the next column's records go
    uint32_t window;          // the track's strum window
    bool canonical;           // the states kept in canonical form (canonicalize)
    Beam* saved = nullptr;    // the beams after the first save_count columns, written
    std::size_t save_count = 0;
    const Beam* check = nullptr;  // stop after the first of the first check_count columns
    std::size_t check_count = 0;  // whose beam is the one here; `met` then
    bool met = false;
};

struct PlayableStrategy::ColumnRecord {
    uint32_t first;   // first note in the track's atoms
    uint32_t count;   // notes of the column
    uint32_t tick;    // absolute tick of its first note
    uint32_t choice;  // where its candidates start in choices_
    uint8_t candidates;
    uint8_t kept;      // notes that went into the search
    int8_t box;        // the phrase's hand position, -1 free
    int8_t slide;      // the string a lead line slides along here, -1 none
    int8_t drone;      // the treble string left open under or over a moving melody, -1 none
    bool closed_riff;  // part of a riff played in closed power-chord grips
    bool after_rest;   // silence before it: the hand may move freely
    bool riff_start;   // the first column of such a riff: no root before it
    bool open_in_box;  // the box's passage plays open strings freely
};

// A stretch of a track's columns searched on its own (search_in_segments).
struct PlayableStrategy::Segment {
    std::size_t begin = 0, end = 0;
    std::size_t choices = 0;  // where its records start: room for the columns before it
    Beam beam;                // the states after it
    std::vector<Beam> saved;  // the beams after its first columns, for the check
    std::exception_ptr failed;
};

// A track's stretches while they are searched, open to every thread of the run with
// nothing else to do.
struct PlayableStrategy::Split {
    PlayableStrategy& owner;
    std::vector<ColumnRecord>& columns;
    const TrackNotes& track;
    uint32_t window;
    std::size_t order;  // the track's place in the run
    std::vector<Segment> parts;
    std::size_t started = 0;  // under the run's mutex: the stretches taken
    std::size_t done = 0;     // and searched
};

// The tracks of a run being fingered side by side. Each is taken once, by a worker or by
// the run's thread when it comes to a track no worker has started; the stretches of a
// long one are searched by whichever threads are free.
struct PlayableStrategy::Ahead {
    struct Slot {
        std::atomic<bool> taken{false};
        bool done = false;  // the rest under `mutex`
        std::vector<NotePlacement> placed;
        std::exception_ptr failed;
    };
    Ahead(const TrackNotes* first, std::size_t count, unsigned run_threads)
        : tracks(first, first + count), slots(count), threads(run_threads) {}

    // A stretch nobody has taken, of the earliest track that has one; under `mutex`.
    bool take_stretch(Split*& split, std::size_t& part) {
        for (Split* open : splits)
            if (open->started < open->parts.size()) {
                split = open;
                part = open->started++;
                return true;
            }
        return false;
    }

    const std::vector<TrackNotes> tracks;
    std::vector<Slot> slots;
    const unsigned threads;
    std::atomic<std::size_t> next{1};  // the next track a worker looks at (the run takes the first)
    std::size_t cursor = 0;            // the next track begin_track() expects
    std::mutex mutex;
    // Under `mutex`: the splits open (earliest track first), and whether the run is over.
    std::vector<Split*> splits;
    bool over = false;
    std::condition_variable changed;  // either of those, a stretch or a slot done
    std::vector<std::thread> workers;

    ~Ahead() {
        {
            const std::lock_guard lock(mutex);
            over = true;
        }
        changed.notify_all();
        for (std::thread& worker : workers) worker.join();
    }
};

PlayableStrategy::PlayableStrategy(const Tuning& tuning, unsigned threads,
                                   std::size_t shortest_segment,
                                   const cost::PositionCosts& positions)
    : tuning_(tuning),
      finder_(tuning),
      threads_(std::max(threads, 1u)),
      shortest_segment_(std::max<std::size_t>(shortest_segment, 1)),
      position_costs_(positions) {}

PlayableStrategy::~PlayableStrategy() { close_ahead(); }

void PlayableStrategy::close_ahead() {
    pool_ = nullptr;
    ahead_.reset();
}

void PlayableStrategy::prepare_tracks(const TrackNotes* tracks, std::size_t count) {
    close_ahead();
    if (threads_ < 2 || count < 2) return;
    ahead_ = std::make_unique<Ahead>(tracks, count, threads_);
    pool_ = ahead_.get();
    Ahead& ahead = *ahead_;
    try {
        for (unsigned w = 1; w < threads_; ++w)
            ahead.workers.emplace_back([this, &ahead] { work_ahead(ahead); });
    } catch (const std::system_error&) {
        // No more threads to be had: the run's thread fingers what the others leave.
    }
}

void PlayableStrategy::work_ahead(Ahead& ahead) const {
    try {
        PlayableStrategy engine(tuning_, 1, kShortestSegment, position_costs_);
        engine.pool_ = &ahead;
        for (;;) {
            Split* split = nullptr;
            std::size_t part = 0;
            {
                std::unique_lock lock(ahead.mutex);
                if (ahead.over) return;
                // A stretch first: it is of a track the run needs before any not taken yet.
                if (!ahead.take_stretch(split, part) &&
                    ahead.next.load(std::memory_order_relaxed) >= ahead.tracks.size()) {
                    // Every track is taken: wait for a stretch, or the end of the run.
                    ahead.changed.wait(
                        lock, [&] { return ahead.over || ahead.take_stretch(split, part); });
                    if (!split) return;
                }
            }
            if (split)
                search_stretch(ahead, *split, part, engine.finder_);
            else
                engine.finger_one_ahead(ahead);
        }
    } catch (const std::bad_alloc&) {
        // No room for an engine of its own: the run's thread fingers what is left.
    }
}

bool PlayableStrategy::finger_one_ahead(Ahead& ahead) {
    for (;;) {
        const std::size_t i = ahead.next.fetch_add(1);
        if (i >= ahead.tracks.size()) return false;
        Ahead::Slot& slot = ahead.slots[i];
        if (slot.taken.exchange(true)) continue;
        std::vector<NotePlacement> placed;
        std::exception_ptr failed;
        try {
            finger(ahead.tracks[i]);
            placed = std::move(placed_);
        } catch (...) {
            failed = std::current_exception();
        }
        {
            const std::lock_guard lock(ahead.mutex);
            slot.placed = std::move(placed);
            slot.failed = failed;
            slot.done = true;
        }
        ahead.changed.notify_all();
        return true;
    }
}

// Searches stretch `part` of `split` with `finder` (the calling thread's), for whichever
// thread owns the track.
void PlayableStrategy::search_stretch(Ahead& ahead, Split& split, std::size_t part,
                                      CandidateFinder& finder) {
    Segment& segment = split.parts[part];
    try {
        split.owner.search_segment(split.columns, split.track, split.window, segment, finder);
    } catch (...) {
        segment.failed = std::current_exception();
    }
    {
        const std::lock_guard lock(ahead.mutex);
        ++split.done;
    }
    ahead.changed.notify_all();
}

uint32_t PlayableStrategy::column_window(const TrackNotes& track) const {
    if (track.division < 8) return 0;
    uint32_t usec = track.tempo.usec_per_quarter_at(track.track.first_tick);
    if (usec == 0) usec = kDefaultQuarterMicros;
    const uint64_t strum = static_cast<uint64_t>(kStrumMicros) * track.division / usec;
    const uint32_t below_32nd = track.division / 8 - 1;
    return static_cast<uint32_t>(std::min<uint64_t>(strum, below_32nd));
}

void PlayableStrategy::begin_track(const TrackNotes& track) {
    if (ahead_ && ahead_->cursor < ahead_->tracks.size() &&
        &ahead_->tracks[ahead_->cursor].track == &track.track) {
        Ahead& ahead = *ahead_;
        Ahead::Slot& slot = ahead.slots[ahead.cursor++];
        const bool last = ahead.cursor == ahead.tracks.size();
        if (slot.taken.exchange(true)) {
            // A worker has it: meanwhile search a stretch, or finger a later track.
            for (;;) {
                Split* split = nullptr;
                std::size_t part = 0;
                bool take_track = false;
                {
                    std::unique_lock lock(ahead.mutex);
                    if (slot.done) break;
                    if (!ahead.take_stretch(split, part)) {
                        take_track =
                            ahead.next.load(std::memory_order_relaxed) < ahead.tracks.size();
                        if (!take_track)
                            ahead.changed.wait(
                                lock, [&] { return slot.done || ahead.take_stretch(split, part); });
                    }
                }
                if (split)
                    search_stretch(ahead, *split, part, finder_);
                else if (take_track)
                    finger_one_ahead(ahead);
            }
            if (slot.failed) std::rethrow_exception(slot.failed);
            placed_ = std::move(slot.placed);
            track_ = &track.track;
            if (last) close_ahead();
            return;
        }
        if (last) close_ahead();
    }
    finger(track);
}

void PlayableStrategy::finger(const TrackNotes& track) {
    track_ = &track.track;
    placed_.assign(track.track.atoms.size(), NotePlacement{});
    finger_track(track);
}

namespace {

// Which kept note to give up when a column cannot be played whole: the last one that
// doubles another note's pitch, else the last that doubles its pitch class, else the last.
int note_to_drop(const int16_t* pitches, int count) {
    for (int exact = 1; exact >= 0; --exact)
        for (int i = count - 1; i > 0; --i)
            for (int j = 0; j < i; ++j)
                if (exact ? pitches[i] == pitches[j] : pitches[i] % 12 == pitches[j] % 12) return i;
    return count - 1;
}

// How many notes of a chord keep the previous chord's grip (`shape`, played on the strings
// of `shape_played`) moved up or down the neck: the same strings, every fret shifted alike
// (an open grip moves as a barre). 0 otherwise.
int moved_shape(uint64_t shape, uint64_t shape_played, uint64_t frets, const Candidate& cand) {
    if (shape_played != cand.played_lanes || shape_played == 0) return 0;
    // Each played lane becomes 0x80 + the fret's move (frets stay below 32: no borrows).
    const uint64_t moves = (frets | lanes::kHigh) - (shape & lanes::kLow7);
    const int first = __builtin_ctzll(shape_played) & ~7;
    const uint64_t first_move = moves >> first & 0xFF;
    const uint64_t played_bytes = (shape_played >> 7) * 0xFF;
    if (((moves ^ first_move * lanes::kOnes) & played_bytes) != 0) return 0;
    return first_move != 0x80 ? lanes::count(shape_played) : 0;
}

}  // namespace

int PlayableStrategy::give_up_note(uint32_t first, int16_t* pitches, uint32_t* kept, int count) {
    const int drop = note_to_drop(pitches, count);
    placed_[first + kept[drop]].why = Unplaced::no_string;
    for (int k = drop; k + 1 < count; ++k) {
        pitches[k] = pitches[k + 1];
        kept[k] = kept[k + 1];
    }
    return count - 1;
}

int PlayableStrategy::prepare_column(uint32_t first, uint32_t count, int16_t* pitches,
                                     uint32_t* kept) {
    const auto& atoms = track_->atoms;
    const int16_t lowest = finder_.lowest_pitch(), highest = finder_.highest_pitch();
    int n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        NotePlacement& p = placed_[first + i];
        const int16_t note = atoms[first + i].note;
        const int16_t pitch = finder_.fold_into_range(note);
        p.pitch = pitch;
        if (pitch < lowest || pitch > highest) {
            // A neck narrower than an octave leaves gaps no fold reaches.
            p.why = note < lowest ? Unplaced::too_low : Unplaced::too_high;
            continue;
        }
        // More notes than strings: drop one (doubles first) to make room for this one.
        if (n == tuning_.strings) {
            pitches[n] = pitch;
            kept[n] = i;
            give_up_note(first, pitches, kept, n + 1);
            continue;
        }
        pitches[n] = pitch;
        kept[n] = i;
        ++n;
    }
    return n;
}

// Where a run of single notes, a phrase, is played when it cannot stay at the nut but
// some position reaches all of it: in boxes (phrase_boxes.h), the one box that holds it
// unless a lick of its own lies higher, and sliding along a string between them. Players
// keep such a phrase (a solo) in its box rather than dropping to open strings and
// climbing back; a phrase that fits at the nut stays there.
void PlayableStrategy::choose_phrase_boxes(std::vector<ColumnRecord>& columns,
                                           uint32_t division) const {
    const auto& atoms = track_->atoms;
    const uint32_t pause = 2 * division;  // a rest of a half note ends a phrase
    std::vector<int16_t> pitches;         // of the phrase's notes
    PhrasePlanner planner(finder_, tuning_);
    std::size_t start = 0;
    while (start < columns.size()) {
        if (columns[start].count != 1) {
            ++start;
            continue;
        }
        uint32_t common = ~0u;
        pitches.clear();
        std::size_t end = start;
        for (; end < columns.size() && columns[end].count == 1; ++end) {
            if (end > start && columns[end].tick - columns[end - 1].tick > pause) break;
            pitches.push_back(finder_.fold_into_range(atoms[columns[end].first].note));
            common &= finder_.positions(pitches.back());
        }
        constexpr std::size_t kShortestPhrase = 4;
        if (end - start >= kShortestPhrase && common != 0 && (common & 3u) == 0) {
            const PhrasePlan& plan = planner.plan(pitches, common);
            for (std::size_t c = start; c < end; ++c) {
                columns[c].box = plan.box[c - start];
                columns[c].slide = plan.slide[c - start];
            }
        }
        start = end;
    }
}

// The hand's position for the columns nothing above has placed: where the planner
// (hand_position.h) puts a passage up the neck, or keeps an electric line off the open
// strings, the column's notes are weighed as a phrase's box is.
void PlayableStrategy::choose_hand_positions(std::vector<ColumnRecord>& columns) const {
    std::vector<PositionColumn> plan_columns;
    std::vector<int16_t> pitches;
    plan_columns.reserve(columns.size());
    for (const ColumnRecord& col : columns) {
        plan_columns.push_back({static_cast<uint32_t>(pitches.size()), col.count, col.after_rest});
        for (uint32_t i = 0; i < col.count; ++i)
            pitches.push_back(finder_.fold_into_range(track_->atoms[col.first + i].note));
    }
    HandPositionPlanner planner(tuning_, finder_.top_fret(), position_costs_);
    const HandPlan& plan = planner.plan(plan_columns, pitches, guitar_kind(track_->program));
    for (std::size_t c = 0; c < columns.size(); ++c) {
        ColumnRecord& col = columns[c];
        if (col.box >= 0 || col.slide >= 0 || col.drone >= 0 || col.closed_riff) continue;
        col.box = plan.window[c];
        col.open_in_box = plan.open_free[c] != 0;
    }
}

// How a riff of power chords is played: in one kind of grip. When some chord of it has
// no open grip (a B flat 5, a C5 from the A string), the player's hand holds the closed
// root-fifth grip and moves it along the neck, plays the riff's A5 or E5 closed too and
// its single notes (a palm-muted root) from the grip, rather than dropping to the open
// strings between; a riff whose every chord has an open grip (an open E5 chug) is left to
// the costs, which keep it at the nut.
void PlayableStrategy::choose_riff_grips(std::vector<ColumnRecord>& columns, uint32_t division) {
    enum class Chord { other, power_open, power_closed };
    const auto chord_of = [&](const ColumnRecord& column) {
        if (column.count < 2 || column.count > 3) return Chord::other;
        int16_t pitches[3];
        for (uint32_t i = 0; i < column.count; ++i) {
            pitches[i] = finder_.fold_into_range(track_->atoms[column.first + i].note);
            if (pitches[i] < finder_.lowest_pitch() || pitches[i] > finder_.highest_pitch())
                return Chord::other;
        }
        // A power chord is a root, its fifth and perhaps its octave: other notes need no
        // search for its grips (most chords are told apart here).
        int16_t sorted[3] = {pitches[0], pitches[1], column.count == 3 ? pitches[2] : int16_t{0}};
        std::sort(sorted, sorted + column.count);
        if (sorted[1] - sorted[0] != 7 || (column.count == 3 && sorted[2] - sorted[0] != 12))
            return Chord::other;
        // An open grip is among the cheapest where there is one.
        const int count = static_cast<int>(column.count);
        int found = 0;
        const Candidate* cands = finder_.find(pitches, count, false, found);
        for (int c = 0; c < found; ++c)
            if (cands[c].power_grip && cands[c].open) return Chord::power_open;
        finder_.find(pitches, count, false, found, true);
        return found > 0 ? Chord::power_closed : Chord::other;
    };
    const uint32_t pause = 2 * division;  // as for a phrase, a rest of a half note ends it
    std::size_t start = 0;
    while (start < columns.size()) {
        // A riff: power chords, single notes between them, no other chord.
        std::size_t chords = 0, end = start;
        bool closed = false;
        for (; end < columns.size(); ++end) {
            if (end > start && columns[end].tick - columns[end - 1].tick > pause) break;
            if (columns[end].count == 1) continue;
            const Chord chord = chord_of(columns[end]);
            if (chord == Chord::other) break;
            ++chords;
            closed |= chord == Chord::power_closed;
        }
        constexpr std::size_t kShortestRiff = 4;
        if (closed && chords >= kShortestRiff) {
            for (std::size_t c = start; c < end; ++c) columns[c].closed_riff = true;
            columns[start].riff_start = true;
        }
        start = std::max(end, start + 1);
    }
}

// Where an open treble string drones: its pitch sounds in each of a run of small columns
// while a melody moves beside it, a new note in every column. The player leaves the
// string open and plays the melody on the strings around it, up the neck if need be
// (the melody crossing under the open string rings like a harp), rather than fretting
// the drone's note with the melody's.
void PlayableStrategy::choose_drones(std::vector<ColumnRecord>& columns) const {
    constexpr uint32_t kMostNotes = 4;  // a bass, a melody note and two drones
    constexpr std::size_t kShortestRun = 3;
    const auto& atoms = track_->atoms;
    const int strings = std::min<int>(kTrebleStrings, tuning_.strings);
    std::array<std::size_t, kTrebleStrings> run_start{}, run_length{};
    std::array<uint64_t, kTrebleStrings> last_digest{};
    uint32_t active = 0;                // the strings with a run going on
    uint64_t open_pitches[2] = {0, 0};  // bit p: a treble string's open pitch (MIDI 0..127)
    for (int s = 0; s < strings; ++s) {
        const int16_t open = tuning_.sounding_open(s);
        if (open >= 0 && open < 128) open_pitches[open >> 6] |= uint64_t{1} << (open & 63);
    }
    const auto end_run = [&](int s) {
        if (run_length[s] >= kShortestRun)
            for (std::size_t c = run_start[s]; c < run_start[s] + run_length[s]; ++c)
                columns[c].drone = std::max(columns[c].drone, static_cast<int8_t>(s));
        run_length[s] = 0;
    };
    for (std::size_t c = 0; c <= columns.size(); ++c) {
        // The strings whose open pitch the column has with a melody note at or above it,
        // and a digest of its notes, to tell whether the melody moved.
        uint32_t drones = 0;
        uint64_t digest = 0;
        const bool small =
            c < columns.size() && columns[c].count >= 2 && columns[c].count <= kMostNotes;
        bool any_open = false;  // most columns have no note on an open pitch: done at once
        for (uint32_t i = 0; small && i < columns[c].count && !any_open; ++i) {
            const int16_t pitch = finder_.fold_into_range(atoms[columns[c].first + i].note);
            any_open = open_pitches[pitch >> 6 & 1] >> (pitch & 63) & 1;
        }
        if (any_open) {
            int16_t top = INT16_MIN;
            uint32_t seen = 0, twice = 0;
            for (uint32_t i = 0; i < columns[c].count; ++i) {
                const int16_t pitch = finder_.fold_into_range(atoms[columns[c].first + i].note);
                digest = digest * 131 + static_cast<uint64_t>(pitch);
                top = std::max(top, pitch);
                for (int s = 0; s < strings; ++s)
                    if (pitch == tuning_.sounding_open(s)) {
                        twice |= seen & 1u << s;
                        seen |= 1u << s;
                    }
            }
            for (int s = 0; s < strings; ++s)
                if ((seen >> s & 1) && (top > tuning_.sounding_open(s) || (twice >> s & 1)))
                    drones |= 1u << s;
        }
        if (drones == 0 && active == 0) continue;
        for (int s = 0; s < strings; ++s) {
            if (drones >> s & 1 && run_length[s] > 0 && digest != last_digest[s]) {
                ++run_length[s];
            } else {
                end_run(s);
                if (drones >> s & 1) run_start[s] = c, run_length[s] = 1;
            }
            last_digest[s] = digest;
        }
        active = drones;
    }
}

// Whether a track's chords are voiced as jazz and bossa nova players voice them: three or
// four notes, each pitch class once, many of them seventh chords. Such players hold
// closed grips (a shell, a drop-2 grip) up the neck even where the same notes lie on
// open strings; strummed open chords double their notes.
bool PlayableStrategy::plays_closed_voicings(const std::vector<ColumnRecord>& columns) const {
    constexpr uint32_t kFewestChords = 8;
    const auto& atoms = track_->atoms;
    uint32_t chords = 0, undoubled = 0, sevenths = 0;
    for (const ColumnRecord& col : columns) {
        if (col.count < 3) continue;
        ++chords;
        uint32_t classes = 0;
        bool doubled = false;
        for (uint32_t i = 0; i < col.count; ++i) {
            const uint32_t bit = 1u << (atoms[col.first + i].note % 12);
            doubled |= (classes & bit) != 0;
            classes |= bit;
        }
        if (doubled) continue;
        ++undoubled;
        if (std::popcount(classes) >= 4) ++sevenths;
    }
    return chords >= kFewestChords && undoubled * 4 >= chords * 3 && sevenths * 3 >= chords;
}

// What a grip costs on its own in a riff of closed power chords. The hand holds one grip
// and moves it as a whole: its position counts once, at its lowest fret, and lightly (a
// closed grip is as easy at the 7th fret as at the 2nd); an open string, or a chord other
// than a power chord, costs more.
int32_t PlayableStrategy::riff_grip_cost(const Candidate& cand, int notes) {
    if (cand.open || (notes > 1 && !cand.power_grip)) return cand.cost + cost::kOffTheRiffGrip;
    int32_t frets = 0;
    for (int k = 0; k < notes; ++k) frets += cand.fret[cand.note_string[k]];
    return cand.cost - cost::kPerFret * frets + cost::kRiffPerFret * cand.lo;
}

// The cheapest way into one candidate of a column from the states after the column
// before (`arrivals`: what each brings; `states`: the rest of each, for chords): where it
// comes from, what it costs in all, where the hand ends up. `kSingle`: the column is one
// note, which leaves out the chord terms and reads the one string's lane directly.
template <bool kSingle>
PlayableStrategy::Step PlayableStrategy::step_into(const ColumnRecord& record,
                                                   const Candidate& cand, int notes,
                                                   const Arrival* arrivals, const HandState* states,
                                                   int state_count) const {
    int32_t own = cand.cost;
    if (record.box >= 0)
        for (int k = 0; k < notes; ++k) {
            // An open bass string rings under a position (the thumb's) where the passage
            // plays open strings at all; a treble one is fretted in the box.
            const int string = cand.note_string[k];
            const int fret = cand.fret[string];
            const bool open_bass =
                fret == 0 && record.open_in_box && string >= tuning_.strings - kBassStrings;
            if ((fret < record.box && !open_bass) || fret > record.box + kMaxSpan - 1)
                own += cost::kOutOfBox;
        }
    if (record.slide >= 0 && cand.note_string[0] != record.slide) own += cost::kOutOfBox;
    if (record.drone >= 0 && cand.fret[record.drone] != 0) own += cost::kOutOfBox;
    if (record.closed_riff) own = riff_grip_cost(cand, notes);
    // What the candidate brings, read once: the loop below runs for every state.
    const int root = cand.lowest_string;
    const uint64_t frets = cand.fret_lanes;
    const uint64_t fretted_lanes = cand.fretted_lanes, played_lanes = cand.played_lanes;
    // A melody note on an open treble string: the hand's positions past the open one from
    // which it could fret the note instead.
    const bool open_melody = notes == 1 && cand.open && cand.note_string[0] < kTrebleStrings;
    const uint32_t fretted_from =
        open_melody ? finder_.positions(tuning_.sounding_open(cand.note_string[0])) &
                          ~0u << (cost::kOpenPosition + 1)
                    : 0;
    const int8_t grip = cand.open ? 1 : 2;
    const bool riff_grip = cand.power_grip && record.closed_riff;
    const int32_t open_away = cost::kOpenAwayFromNut * cand.open_notes;
    // A single note's string: its lane's shift, and its fret.
    const int lane = 8 * cand.note_string[0];
    const uint64_t note_fret = static_cast<uint8_t>(cand.fret[cand.note_string[0]]);
    // Where the hand goes when it moves: as little as it can, the index finger at most
    // on the lowest fret, so between hand_lo and hand_hi; a barre, or a grip wider than
    // four frets, puts it right there. In a phrase's box it goes from the box: the same
    // from every state, a range of one position.
    const bool fretted = cand.lo > 0;
    const int fretted_notes = cand.fretted;
    int hand_lo = cand.lowest_hand, hand_hi = cand.lo;
    if (record.box > 0) hand_lo = hand_hi = std::min(std::max(int{record.box}, hand_lo), hand_hi);
    const bool free_up = record.box <= 0 && cand.lo >= cost::kUpTheNeck && !record.closed_riff;
    Step best{0, INT32_MAX, 0};
    // Every state, in order (of equal ways the first wins): the states are few, and
    // weighing each costs less than a guess at which to skip.
    for (int j = 0; j < state_count; ++j) {
        const Arrival& from = arrivals[j];
        int32_t cost = from.cost + own;
        int held, cut;
        if constexpr (kSingle) {
            held = fretted && (from.held >> lane & 0xFF) == note_fret;
            cut = (from.ringing >> (lane + 7) & 1) && (from.ring_fret >> lane & 0xFF) != note_fret;
        } else {
            held = lanes::count(fretted_lanes & ~lanes::differ(from.held, frets));
            const uint64_t ringing = from.ringing & played_lanes;  // mostly none
            cut = ringing ? lanes::count(ringing & lanes::differ(from.ring_fret, frets)) : 0;
        }
        cost += cost::kRingingString * cut;
        // Re-plucking what the hand holds moves nothing. A free hand takes a grip up the
        // neck with the index on its lowest fret (a riff's grip goes where the riff's costs
        // put it).
        const int was = from.hand;
        const bool moves = fretted && held < fretted_notes;
        const int hand = !moves                ? was
                         : was == 0 && free_up ? hand_hi
                                               : std::min(std::max(was, hand_lo), hand_hi);
        // The first positions are one: an open-position hand reaches frets 1 to 5
        // without a shift. A free hand travels nowhere.
        const bool at_nut = hand <= cost::kOpenPosition && was <= cost::kOpenPosition;
        const int travel = at_nut || was == 0 ? 0 : std::abs(hand - was);
        cost += (travel != 0 ? cost::kHandShift : 0) + cost::kHandShiftPerFret * travel;
        cost -= hand == was ? cost::kHeldNote * held : 0;
        if (hand >= cost::kUpTheNeck) cost += open_away;
        if (fretted_from >> was & 1) cost += cost::kOpenInReach;
        if constexpr (!kSingle) {  // a single note is no chord, nor a power grip
            const HandState& state = states[j];
            // (The strings' test first: without it the compiler works the moves out for
            // every chord, though the strings seldom match.) A riff's power chords move as
            // one grip already (its root's string costs).
            const int moved = notes >= kChord && !riff_grip && state.shape_played == played_lanes
                                  ? moved_shape(state.shape, state.shape_played, frets, cand)
                                  : 0;
            cost -= cost::kShapeMoved * moved;
            if (notes >= kFullChord && !moved && state.grip != 0 && state.grip != grip)
                cost += cost::kGripChange;
            if (riff_grip && state.riff_root >= 0 && state.riff_root != root) {
                cost += cost::kRiffRootString;
                // A root a step from the last one slides along its string.
                const int last_root = tuning_.sounding_open(state.riff_root) +
                                      static_cast<int8_t>(state.ring_fret >> (8 * state.riff_root));
                const int root_pitch = tuning_.sounding_open(root) + cand.fret[root];
                if (std::abs(root_pitch - last_root) <= kRootStep) cost += cost::kRootStepOffString;
            }
        }
        if (cost < best.cost) best = Step{j, cost, static_cast<int8_t>(hand)};
    }
    return best;
}

void PlayableStrategy::finger_track(const TrackNotes& track) {
    const auto& atoms = track.track.atoms;
    const bool has_durations = track.track.durations.size() == atoms.size();
    const uint32_t window = column_window(track);

    // Both grow by every column; room for their most (every note a column of its own,
    // each with all its candidates) spares the copies of regrowing, and pages never
    // written cost no memory.
    std::vector<ColumnRecord> columns;
    columns.reserve(atoms.size());
    const std::size_t choices_needed = std::size_t{kMaxCandidates} * 2 * atoms.size();
    if (choices_room_ < choices_needed) {
        choices_ = std::make_unique_for_overwrite<uint8_t[]>(choices_needed);
        choices_room_ = choices_needed;
    }
    {
        // The columns as ColumnBuilder groups them (notes within the window of a column's
        // first), without the staff's layout, which the search does not read.
        const std::size_t size = atoms.size();
        uint32_t tick = track.track.first_tick;  // of atoms[index]
        uint32_t silent_from = 0;                // when every note so far has ended
        for (std::size_t index = 0; index < size;) {
            const uint32_t first = static_cast<uint32_t>(index), start = tick;
            for (++index; index < size; ++index) {
                const uint32_t dt = atoms[index].dt;
                if (!joins_column(dt, tick, start, window)) break;
                tick += dt;
            }
            if (index < size) tick += atoms[index].dt;
            const uint32_t count = static_cast<uint32_t>(index) - first;
            const bool after_rest = !columns.empty() && start >= silent_from + track.division;
            columns.push_back(
                {first, count, start, 0, 0, 0, -1, -1, -1, false, after_rest, false, false});
            for (uint32_t i = 0; i < count; ++i) {
                // Without durations a note is taken to last a quarter note.
                const uint32_t length =
                    has_durations ? track.track.durations[first + i] : track.division;
                silent_from = std::max(silent_from, start + length);
            }
        }
    }
    choose_phrase_boxes(columns, track.division);
    choose_riff_grips(columns, track.division);
    choose_drones(columns);
    choose_hand_positions(columns);
    closed_voicings_ = plays_closed_voicings(columns);

    Beam beam;
    beam.count = 1;
    beam.states[0] = HandState{0, 0, 0, 0, -1, ~0ull, ~0ull, ~0ull, 0, {}, 0};
    // As many stretches as the run has threads, each of shortest_segment_ columns or more;
    // none while the run has a track for each thread still to take (a stretch's thread
    // starts with a cold finder, and the others are busy).
    std::size_t threads = threads_;
    if (pool_) {
        const std::size_t untaken =
            pool_->tracks.size() - std::min(pool_->tracks.size(), pool_->next.load());
        threads = untaken >= pool_->threads ? 1 : pool_->threads;
    }
    const std::size_t segments = std::min<std::size_t>(
        threads, std::max<std::size_t>(columns.size() / shortest_segment_, 1));
    if (segments > 1) {
        search_in_segments(columns, track, window, segments, beam);
    } else {
        SearchRun run{finder_, 0, window, false};
        search_columns(columns, 0, columns.size(), track, beam, run);
    }
    int best = 0;
    for (int j = 1; j < beam.count; ++j)
        if (beam.states[j].cost < beam.states[best].cost) best = j;
    trace_back(columns, beam.count > 0 ? beam.states[best].candidate : 0);
}

// Canonical form of a state after the column at `tick`, for telling two beams apart: what
// no later column can read is cleared (a string's end and last fret once its note has
// ended, but the fret of a riff's root string, whose pitch the next root is weighed
// against; that root once the riff is over). Two states of the same canonical form lead
// to the same ways.
void PlayableStrategy::canonicalize(HandState& state, uint32_t tick, bool in_riff) {
    if (!in_riff) state.riff_root = -1;
    for (int s = 0; s < kMaxStrings; ++s) {
        if (state.ring_end[s] > tick) continue;
        state.ring_end[s] = 0;
        if (s != state.riff_root) state.ring_fret |= uint64_t{0xFF} << (8 * s);
    }
    if (state.rings_until <= tick) state.rings_until = 0;
}

void PlayableStrategy::search_columns(std::vector<ColumnRecord>& columns, std::size_t begin,
                                      std::size_t end, const TrackNotes& track, Beam& beam,
                                      SearchRun& run) {
    // Each note's duration, or none (the notes then ring nowhere).
    const uint32_t* durations = track.track.durations.size() == track.track.atoms.size()
                                    ? track.track.durations.data()
                                    : nullptr;
    // The states after the column before and after this one, swapped at each column.
    Beam buffers[2];
    buffers[0] = beam;
    Beam* states = &buffers[0];
    Beam* next = &buffers[1];

    // In locals: the records are bytes, whose stores the compiler takes to touch `run`.
    std::size_t choices = run.choices;
    const uint32_t window = run.window;
    CandidateFinder& finder = run.finder;
    int16_t pitches[kMaxStrings + 1];
    uint32_t kept[kMaxStrings + 1];
    for (std::size_t index = begin; index < end; ++index) {
        ColumnRecord& record = columns[index];
        record.choice = static_cast<uint32_t>(choices);
        int n = prepare_column(record.first, record.count, pitches, kept);
        int found = 0;
        const Candidate* cands = nullptr;
        while (n > 0) {
            // A riff's chords are its movable grips, where they can be.
            if (record.closed_riff && n > 1) cands = finder.find(pitches, n, false, found, true);
            const bool closed_voicing = closed_voicings_ && n >= kChord;
            if (found == 0) cands = finder.find(pitches, n, false, found, false, closed_voicing);
            if (found == 0) cands = finder.find(pitches, n, true, found, false, closed_voicing);
            if (found > 0) break;
            n = give_up_note(record.first, pitches, kept, n);
        }
        record.candidates = static_cast<uint8_t>(found);
        record.kept = static_cast<uint8_t>(n);
        // A riff's first power chord is weighed against no root before it.
        if (record.riff_start)
            for (int j = 0; j < states->count; ++j) states->states[j].riff_root = -1;
        if (found > 0) {
            choices = step_column(record, cands, found, n, kept, durations, window, choices,
                                  *states, *next);
            std::swap(states, next);
        }
        const std::size_t done = index - begin;
        if (run.canonical)
            for (int j = 0; j < states->count; ++j)
                canonicalize(states->states[j], record.tick, record.closed_riff);
        if (done < run.save_count) run.saved[done] = *states;
        if (done < run.check_count && *states == run.check[done]) {
            run.met = true;
            break;
        }
    }
    beam = *states;
    run.choices = choices;
}

// One column of the search: the cheapest way into each of its `found` candidates from the
// states before it, the records trace_back reads (at `choices`; returns where the next
// column's go), and the states kept after it.
std::size_t PlayableStrategy::step_column(ColumnRecord& record, const Candidate* cands, int found,
                                          int n, const uint32_t* kept, const uint32_t* durations,
                                          uint32_t window, std::size_t choices, const Beam& before,
                                          Beam& after) const {
    const HandState* states = before.states;
    const int state_count = before.count;
    // What each state brings into this column, and the strings each way into it
    // would cut off. A free hand (at the start, after a rest) goes where it is needed
    // at no cost: it arrives from the nut.
    Arrival arrivals[kMaxCandidates];
    const uint32_t sounding_after = record.tick + window;
    for (int j = 0; j < state_count; ++j) {
        const HandState& state = states[j];
        uint64_t lanes_ringing = 0;
        if (state.rings_until > sounding_after)
            for (int s = 0; s < kMaxStrings; ++s)
                lanes_ringing |= uint64_t{state.ring_end[s] > sounding_after} << (8 * s + 7);
        arrivals[j] = Arrival{state.cost, record.after_rest ? 0 : state.hand, state.held,
                              state.ring_fret, lanes_ringing};
    }
    Step steps[kMaxCandidates];
    int32_t lowest_cost = INT32_MAX;
    if (n == 1)
        for (int c = 0; c < found; ++c) {
            steps[c] = step_into<true>(record, cands[c], n, arrivals, states, state_count);
            lowest_cost = std::min(lowest_cost, steps[c].cost);
        }
    else
        for (int c = 0; c < found; ++c) {
            steps[c] = step_into<false>(record, cands[c], n, arrivals, states, state_count);
            lowest_cost = std::min(lowest_cost, steps[c].cost);
        }
    // Each candidate has a record (trace_back finds it by the candidate's number): the
    // candidate before it on its cheapest way, then where its notes go. Only the ways
    // kept below write theirs: no path runs through the others.
    const std::size_t stride = 1 + static_cast<std::size_t>(n);
    uint8_t* const records = choices_.get() + record.choice;
    // Ways far costlier than the cheapest hardly ever win later: drop them, so that a
    // column is weighed against few. Only differences count: keep the totals small
    // however long the track.
    int next_count = 0;
    for (int c = 0; c < found; ++c) {
        const Step& step = steps[c];
        if (step.cost - lowest_cost > cost::kBeam) continue;
        const Candidate& cand = cands[c];
        const HandState& from = states[step.from];
        uint8_t* const out = records + stride * static_cast<std::size_t>(c);
        out[0] = static_cast<uint8_t>(from.candidate);
        for (int k = 0; k < n; ++k)
            out[1 + k] = pack(cand.note_string[k], cand.fret[cand.note_string[k]]);
        HandState& to = after.states[next_count++];
        to = from;
        to.cost = step.cost - lowest_cost;
        to.candidate = static_cast<int8_t>(c);
        if (step.hand != from.hand) to.held = ~0ull;
        to.hand = step.hand;
        if (n >= kFullChord) to.grip = cand.open ? 1 : 2;
        if (record.closed_riff && cand.power_grip) to.riff_root = cand.lowest_string;
        const uint64_t frets = cand.fret_lanes;
        if (n >= kChord) {
            to.shape = frets;
            to.shape_played = cand.played_lanes;
        }
        // The strings played now hold their frets (an open string holds none).
        const uint64_t played = (cand.played_lanes >> 7) * 0xFF;
        const uint64_t fretted = (cand.fretted_lanes >> 7) * 0xFF;
        to.held = (to.held & ~played) | (frets & fretted) | (played & ~fretted);
        to.ring_fret = (to.ring_fret & ~played) | (frets & played);
        for (int k = 0; k < n; ++k) {
            const uint32_t end = durations ? record.tick + durations[record.first + kept[k]] : 0;
            to.ring_end[cand.note_string[k]] = end;
            to.rings_until = std::max(to.rings_until, end);
        }
    }
    after.count = next_count;
    return choices + stride * static_cast<std::size_t>(found);
}

// The search over a track in `segments` stretches of columns at once, with the same
// result as one stretch after another. Every stretch but the first starts from a free
// hand, as a guess at the states its first column meets, and keeps the beams after its
// first columns. Then, stretch by stretch, the search runs again from the true states
// before it until its beam is the one the guess reached: from there on the stretch's ways
// are the true ones (most often within a few columns; when never, the stretch is searched
// again to its end).
void PlayableStrategy::search_in_segments(std::vector<ColumnRecord>& columns,
                                          const TrackNotes& track, uint32_t window,
                                          std::size_t segments, Beam& beam) {
    constexpr std::size_t kCheckedColumns = 32;
    Split split{*this, columns, track, window, 0, std::vector<Segment>(segments)};
    for (std::size_t k = 0; k < segments; ++k) {
        Segment& part = split.parts[k];
        part.begin = columns.size() * k / segments;
        part.end = columns.size() * (k + 1) / segments;
        // At most kMaxCandidates records of 1 + notes bytes a column.
        part.choices = std::size_t{kMaxCandidates} * (part.begin + columns[part.begin].first);
        part.beam = beam;
        if (k > 0) part.saved.resize(std::min(kCheckedColumns, part.end - part.begin));
    }
    if (pool_)
        search_in_pool(*pool_, split);
    else
        search_on_threads(split);
    for (const Segment& part : split.parts)
        if (part.failed) std::rethrow_exception(part.failed);

    // The true states before each stretch, and its ways again until they meet the guess.
    beam = split.parts[0].beam;
    for (std::size_t k = 1; k < segments; ++k) {
        Segment& part = split.parts[k];
        SearchRun run{finder_, part.choices, window, true};
        run.check = part.saved.data();
        run.check_count = part.saved.size();
        search_columns(columns, part.begin, part.end, track, beam, run);
        if (run.met) beam = part.beam;
    }
}

void PlayableStrategy::search_segment(std::vector<ColumnRecord>& columns, const TrackNotes& track,
                                      uint32_t window, Segment& part, CandidateFinder& finder) {
    SearchRun run{finder, part.choices, window, true};
    run.saved = part.saved.data();
    run.save_count = part.saved.size();
    search_columns(columns, part.begin, part.end, track, part.beam, run);
}

// The stretches searched by the run's threads that are free, this one among them.
void PlayableStrategy::search_in_pool(Ahead& ahead, Split& split) {
    while (split.order < ahead.tracks.size() &&
           &ahead.tracks[split.order].track != &split.track.track)
        ++split.order;
    {
        const std::lock_guard lock(ahead.mutex);
        auto at = std::find_if(ahead.splits.begin(), ahead.splits.end(),
                               [&](const Split* open) { return open->order > split.order; });
        ahead.splits.insert(at, &split);
    }
    ahead.changed.notify_all();
    for (;;) {
        Split* take = nullptr;
        std::size_t part = 0;
        {
            std::unique_lock lock(ahead.mutex);
            if (split.started < split.parts.size()) {
                take = &split;
                part = split.started++;
            } else {
                // Every stretch is taken: while the others' are searched, search another
                // track's.
                ahead.changed.wait(lock, [&] {
                    return split.done == split.started || ahead.take_stretch(take, part);
                });
                if (!take) {
                    ahead.splits.erase(std::find(ahead.splits.begin(), ahead.splits.end(), &split));
                    return;
                }
            }
        }
        search_stretch(ahead, *take, part, finder_);
    }
}

// The stretches on threads of their own, this one searching the first.
void PlayableStrategy::search_on_threads(Split& split) {
    // (Before the threads: the threads call it until the joiner below has joined them.)
    const auto search = [&](std::size_t k, CandidateFinder& finder) {
        try {
            search_segment(split.columns, split.track, split.window, split.parts[k], finder);
        } catch (...) {
            split.parts[k].failed = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(split.parts.size() - 1);
    // However this ends, no thread outlives the stretches it searches.
    struct Joiner {
        std::vector<std::thread>& threads;
        ~Joiner() {
            for (std::thread& thread : threads)
                if (thread.joinable()) thread.join();
        }
    } joiner{threads};
    std::size_t inline_from = split.parts.size();  // the stretches no thread could be had for
    for (std::size_t k = 1; k < split.parts.size(); ++k) {
        try {
            threads.emplace_back([&, k] {
                try {
                    CandidateFinder finder(tuning_);
                    search(k, finder);
                } catch (...) {
                    split.parts[k].failed = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            inline_from = k;
            break;
        }
    }
    search(0, finder_);
    for (std::size_t k = inline_from; k < split.parts.size(); ++k) search(k, finder_);
}

// Walks the chosen path from the last column back, writing each kept note's string and
// fret; the notes prepare_column gave up keep their reasons.
void PlayableStrategy::trace_back(const std::vector<ColumnRecord>& columns, int best) {
    // `best`: the last column's chosen candidate (not its state: the beam renumbers them).
    for (auto it = columns.rbegin(); it != columns.rend(); ++it) {
        const ColumnRecord& col = *it;
        if (col.candidates == 0) continue;
        const uint8_t* choice =
            choices_.get() + col.choice + static_cast<uint32_t>(best) * (1u + col.kept);
        const uint8_t* where = choice + 1;
        for (uint32_t i = 0; i < col.count; ++i) {
            NotePlacement& p = placed_[col.first + i];
            if (p.why != Unplaced::none) continue;
            const int string = packed_string(*where);
            const int fret = packed_fret(*where++);
            p.string = static_cast<int8_t>(string);
            p.fret = static_cast<int8_t>(fret);
            p.pitch = static_cast<int16_t>(tuning_.sounding_open(string) + fret);
        }
        best = choice[0];
    }
}

void PlayableStrategy::place(const Column& column, const atom_node*, PlacedColumn& out) {
    place_column(column, out);
}

void PlayableStrategy::place_columns(const Column* columns, std::size_t count, const atom_node*,
                                     PlacedColumn* out) {
    for (std::size_t i = 0; i < count; ++i) place_column(columns[i], out[i]);
}

// The notes come from the track begin_track() fingered, which is the one being placed.
inline void PlayableStrategy::place_column(const Column& column, PlacedColumn& out) const {
    const atom_node* atoms = track_->atoms.data() + column.first;
    TAB_NODE& cells = out.cells;
    std::fill(std::begin(cells.frets), std::end(cells.frets), int16_t{-1});
    cells.channel = -1;
    cells.special = column.count ? static_cast<int16_t>(atoms[column.count - 1].special) : 32;
    // Every note is written below: resize, not assign (the run reuses its columns).
    out.notes.resize(column.count);
    bool any = false;
    for (uint32_t i = 0; i < column.count; ++i) {
        const uint32_t index = column.first + i;
        NotePlacement& note = out.notes[i];
        if (index < placed_.size()) {
            note = placed_[index];
        } else {
            note = NotePlacement{-1, -1, Unplaced::no_string, atoms[i].note};
        }
        if (note.why != Unplaced::none) continue;
        any = true;
        cells.channel = atoms[i].channel;
        if (note.string < 6) cells.frets[note.string] = note.fret;
    }
    cells.info = any ? kNotes : kUnplaced;
}

}  // namespace fretloom
