#include "engine/place/playable/passage_analysis.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>

#include "engine/arrange/columns.h"
#include "engine/place/playable/fingering_costs.h"
#include "engine/place/playable/hand_position.h"
#include "engine/place/playable/phrase_boxes.h"

namespace fretloom {

uint32_t strum_window(const TrackNotes& track) {
    if (track.division < 8) return 0;
    uint32_t usec = track.tempo.usec_per_quarter_at(track.track.first_tick);
    if (usec == 0) usec = limit::kDefaultQuarterMicros;
    const uint64_t strum = static_cast<uint64_t>(limit::kStrumMicros) * track.division / usec;
    const uint32_t below_32nd = track.division / 8 - 1;
    return static_cast<uint32_t>(std::min<uint64_t>(strum, below_32nd));
}

namespace {

// Per count up to 4: all ones in the lanes of the first `count` of four.
constexpr uint32_t kFirstLanes[5][4] = {
    {0, 0, 0, 0}, {~0u, 0, 0, 0}, {~0u, ~0u, 0, 0}, {~0u, ~0u, ~0u, 0}, {~0u, ~0u, ~0u, ~0u}};

}  // namespace

void group_columns(const TrackNotes& track, uint32_t window, TrackColumns* kept,
                   std::vector<ColumnRecord>& columns) {
    const auto& atoms = track.track.atoms;
    const auto& durations = track.track.durations;
    const bool has_durations = durations.size() == atoms.size();
    columns.clear();
    uint32_t silent_from = 0;  // when every note so far has ended
    const auto record = [&](const Column* batch, std::size_t got) {
        for (std::size_t k = 0; k < got; ++k) {
            const uint32_t first = batch[k].first, count = batch[k].count, start = batch[k].tick;
            const bool after_rest = !columns.empty() && start >= silent_from + track.division;
            columns.push_back({first, count, start, -1, -1, -1, false, after_rest, false, false});
            // Without durations a note is taken to last a quarter note. A small column's
            // notes are taken four at once, those past it as lasting 0 (no branch on its
            // count, which the music changes from column to column); the longest of them
            // ends last unless the sum wraps.
            uint32_t until = start + track.division;  // the latest its notes sound until
            if (has_durations && count <= 4 && first + 4 <= durations.size()) [[likely]] {
                const uint32_t* length = durations.data() + first;
                const uint32_t* lane = kFirstLanes[count];
                const uint32_t longest =
                    std::max(std::max(length[0] & lane[0], length[1] & lane[1]),
                             std::max(length[2] & lane[2], length[3] & lane[3]));
                until = start + longest;
                if (until < start) [[unlikely]]
                    for (uint32_t i = 0; i < count; ++i) until = std::max(until, start + length[i]);
            } else if (has_durations) {
                until = 0;
                for (uint32_t i = 0; i < count; ++i)
                    until = std::max(until, start + durations[first + i]);
            }
            silent_from = std::max(silent_from, until);
        }
    };
    if (kept)
        kept->group(track.track, track.division, window, record);
    else
        TrackColumns::walk(track.track, track.division, window, record);
}

namespace {

// What the marks read of a column of two notes or more, worked out once for all of them.
struct ChordNotes {
    static constexpr uint32_t kLanes = 4;
    uint32_t count;
    bool pause_before;  // a pause since the column before
    // The pitches of its first kLanes notes; the lanes past its notes hold whatever
    // follows (each mark reads only lanes below `count`).
    int16_t pitch[kLanes];
    bool on_open_pitch;  // one of the first kLanes notes has a treble string's open pitch
    bool doubled;        // two of its notes have one pitch class
};
static_assert(limit::kMostDroneNotes <= ChordNotes::kLanes);

// A pitch's class, 0 for C: the pitch is the note moved by octaves, so it has the note's
// class, also below 0 (12 * 2731 lifts every 16-bit pitch above 0).
uint32_t pitch_class(int16_t pitch) { return static_cast<uint32_t>(pitch + 12 * 2731) % 12; }

// What a chord's pitches tell the marks, read from a table for the MIDI pitches.
class PitchFacts {
public:
    explicit PitchFacts(const Tuning& tuning) {
        for (int s = 0; s < std::min<int>(limit::kTrebleStrings, tuning.strings); ++s) {
            const int16_t open = tuning.sounding_open(s);
            if (open >= 0 && open < 128) open_pitches_[open >> 6] |= uint64_t{1} << (open & 63);
        }
        for (int pitch = 0; pitch < kPitches; ++pitch)
            table_[pitch] = facts_of(static_cast<int16_t>(pitch));
    }

    // What the notes (`placed`, the first kLanes of them in `notes.pitch`) tell, into
    // `notes`.
    void read(ChordNotes& notes, const NotePlacement* placed) const {
        const int16_t* p = notes.pitch;
        uint32_t f[ChordNotes::kLanes];
        if (((p[0] | p[1] | p[2] | p[3]) & ~(kPitches - 1)) == 0) [[likely]] {
            for (uint32_t i = 0; i < ChordNotes::kLanes; ++i) f[i] = table_[p[i]];
        } else {
            for (uint32_t i = 0; i < ChordNotes::kLanes; ++i) f[i] = facts_of(p[i]);
        }
        for (uint32_t i = 2; i < ChordNotes::kLanes; ++i) f[i] = i < notes.count ? f[i] : 0;
        const uint32_t c0 = f[0] & kClasses, c1 = f[1] & kClasses, c2 = f[2] & kClasses,
                       c3 = f[3] & kClasses;
        notes.on_open_pitch = ((f[0] | f[1] | f[2] | f[3]) & kOpen) != 0;
        notes.doubled = ((c0 & c1) | ((c0 | c1) & c2) | ((c0 | c1 | c2) & c3)) != 0;
        if (notes.count > ChordNotes::kLanes) [[unlikely]] {
            uint32_t classes = c0 | c1 | c2 | c3, doubled = 0;
            for (uint32_t i = ChordNotes::kLanes; i < notes.count; ++i) {
                const uint32_t bit = 1u << pitch_class(placed[i].pitch);
                doubled |= classes & bit;
                classes |= bit;
            }
            notes.doubled |= doubled != 0;
        }
    }

private:
    static constexpr int kPitches = 128;
    static constexpr uint32_t kClasses = 0xFFF, kOpen = 1u << 12;
    // Bit k (below 12): class k; kOpen: the treble strings' open pitches have the pitch
    // (a pitch outside MIDI's is tested as the one of its low bits).
    uint32_t facts_of(int16_t pitch) const {
        const bool open = open_pitches_[pitch >> 6 & 1] >> (pitch & 63) & 1;
        return 1u << pitch_class(pitch) | (open ? kOpen : 0);
    }

    uint64_t open_pitches_[2] = {0, 0};  // bit p: a treble string's open pitch (MIDI 0..127)
    std::array<uint32_t, kPitches> table_;
};

// Where a run of single notes, a phrase, is played when it cannot stay at the nut but
// some position reaches all of it: in boxes (phrase_boxes.h), the one box that holds it
// unless a lick of its own lies higher, and sliding along a string between them. Players
// keep such a phrase (a solo) in its box rather than dropping to open strings and
// climbing back; a phrase that fits at the nut stays there.
class Phrases {
public:
    Phrases(const CandidateFinder& finder, const Tuning& tuning,
            const std::vector<NotePlacement>& folded)
        : finder_(finder), folded_(folded), planner_(finder, tuning) {}

    // Column c, a single note of `pitch`, after a pause or not.
    void single(std::vector<ColumnRecord>& columns, std::size_t c, int16_t pitch, bool pause) {
        if (pause) [[unlikely]] {
            end(columns, c);
            start_ = c;
        }
        common_ &= finder_.positions(pitch);
    }
    // Column c, of more notes than one: the phrase before, if any, ends.
    void chord(std::vector<ColumnRecord>& columns, std::size_t c) {
        end(columns, c);
        start_ = c + 1;
    }
    void finish(std::vector<ColumnRecord>& columns) { end(columns, columns.size()); }

private:
    // The phrase before column `end` planned when it is long enough, some position
    // reaches all of it and the nut does not.
    void end(std::vector<ColumnRecord>& columns, std::size_t end) {
        if ((end - start_ >= limit::kShortestPhrase) & (common_ != 0) & ((common_ & 3u) == 0))
            [[unlikely]]
            plan(columns, end);
        common_ = ~0u;
    }
    void plan(std::vector<ColumnRecord>& columns, std::size_t end) {
        pitches_.clear();
        for (std::size_t c = start_; c < end; ++c)
            pitches_.push_back(folded_[columns[c].first].pitch);
        const PhrasePlan& plan = planner_.plan(pitches_, common_);
        for (std::size_t c = start_; c < end; ++c) {
            columns[c].box = plan.box[c - start_];
            columns[c].slide = plan.slide[c - start_];
        }
    }

    const CandidateFinder& finder_;
    const std::vector<NotePlacement>& folded_;
    PhrasePlanner planner_;
    std::vector<int16_t> pitches_;  // of the phrase being planned
    std::size_t start_ = 0;         // the phrase's first column
    uint32_t common_ = ~0u;         // the positions that reach every note of it so far
};

// How a riff of power chords is played: in one kind of grip. When some chord of it has
// no open grip (a B flat 5, a C5 from the A string), the player's hand holds the closed
// root-fifth grip and moves it along the neck, plays the riff's A5 or E5 closed too and
// its single notes (a palm-muted root) from the grip, rather than dropping to the open
// strings between; a riff whose every chord has an open grip (an open E5 chug) is left to
// the costs, which keep it at the nut. A riff: power chords, single notes between them, no
// other chord and no pause.
class Riffs {
public:
    explicit Riffs(CandidateFinder& finder) : finder_(finder) {}

    void single(std::vector<ColumnRecord>& columns, std::size_t c, bool pause) {
        if (pause) [[unlikely]]
            end(columns, c, c);
    }
    void chord(std::vector<ColumnRecord>& columns, std::size_t c, const ChordNotes& notes) {
        const Chord chord = chord_of(notes);
        if (notes.pause_before || chord == Chord::other)
            end(columns, c, c + (chord == Chord::other));
        chords_ += chord != Chord::other;
        closed_ |= chord == Chord::power_closed;
    }
    void finish(std::vector<ColumnRecord>& columns) {
        end(columns, columns.size(), columns.size());
    }

private:
    enum class Chord : uint8_t { other, power_open, power_closed };

    Chord chord_of(const ChordNotes& notes) {
        // A power chord is a root, its fifth and perhaps its octave within the neck's
        // range: other notes need no search for its grips (most chords are told apart
        // here).
        const bool three = notes.count == 3;
        const int a = notes.pitch[0], b = notes.pitch[1], d = three ? notes.pitch[2] : b;
        const int low = std::min({a, b, d}), high = std::max({a, b, d});
        const int middle = a + b + d - low - high;
        const bool in_range =
            int{low >= finder_.lowest_pitch()} & int{high <= finder_.highest_pitch()};
        const bool shape = three ? (middle - low == 7) & (high - low == 12) : high - low == 7;
        if (!((notes.count <= 3) & in_range & shape)) [[likely]]
            return Chord::other;
        // A riff comes back to its few chords: their grips are kept here, nearer than the
        // finder's answers.
        const uint64_t key = uint64_t{notes.count} << 48 | uint64_t{uint16_t(a)} << 32 |
                             uint64_t{uint16_t(b)} << 16 | uint16_t(three ? d : 0);
        Known& known = known_[(key * 0x9E3779B97F4A7C15ull) >> (64 - kKnownBits)];
        if (known.key != key) known = {key, grips_of(notes)};
        return known.chord;
    }
    // An open grip is among the cheapest where there is one.
    Chord grips_of(const ChordNotes& notes) {
        const int count = static_cast<int>(notes.count);
        int found = 0;
        const Candidate* cands = finder_.find(notes.pitch, count, false, found);
        for (int c = 0; c < found; ++c)
            if (cands[c].power_grip && cands[c].open) return Chord::power_open;
        finder_.find(notes.pitch, count, false, found, true);
        return found > 0 ? Chord::power_closed : Chord::other;
    }
    // The riff before column `end` marked when some of its power chords, enough of them,
    // have no open grip; the next one starts at `next`.
    void end(std::vector<ColumnRecord>& columns, std::size_t end, std::size_t next) {
        if (closed_ && chords_ >= limit::kShortestRiff) [[unlikely]] {
            for (std::size_t c = start_; c < end; ++c) columns[c].closed_riff = true;
            columns[start_].riff_start = true;
        }
        start_ = next;
        chords_ = 0;
        closed_ = false;
    }

    struct Known {
        uint64_t key;  // the count and the pitches in their order (0: none yet)
        Chord chord;
    };
    static constexpr int kKnownBits = 6;

    CandidateFinder& finder_;
    std::array<Known, std::size_t{1} << kKnownBits> known_{};
    std::size_t start_ = 0;   // the riff's first column
    std::size_t chords_ = 0;  // its power chords so far
    bool closed_ = false;     // some of them with no open grip
};

// Where an open treble string drones: its pitch sounds in each of a run of small columns
// while a melody moves beside it, a new note in every column. The player leaves the
// string open and plays the melody on the strings around it, up the neck if need be
// (the melody crossing under the open string rings like a harp), rather than fretting
// the drone's note with the melody's.
class Drones {
public:
    explicit Drones(const Tuning& tuning)
        : tuning_(tuning), strings_(std::min<int>(limit::kTrebleStrings, tuning.strings)) {}

    void single(std::vector<ColumnRecord>& columns, std::size_t c) {
        if (active_ != 0) [[unlikely]]
            step(columns, c, 0, 0);
    }
    void chord(std::vector<ColumnRecord>& columns, std::size_t c, const ChordNotes& notes) {
        // Most columns have no note on an open pitch: told at once.
        uint32_t drones = 0;
        uint64_t digest = 0;
        if (notes.on_open_pitch & (notes.count <= limit::kMostDroneNotes))
            drones = drones_of(notes, digest);
        if ((drones | active_) != 0) step(columns, c, drones, digest);
    }
    void finish(std::vector<ColumnRecord>& columns) {
        if (active_ != 0) step(columns, columns.size(), 0, 0);
    }

private:
    // The strings whose open pitch the column has with a melody note at or above it, and
    // a digest of its notes, to tell whether the melody moved.
    uint32_t drones_of(const ChordNotes& notes, uint64_t& digest) const {
        int16_t top = INT16_MIN;
        uint32_t seen = 0, twice = 0, drones = 0;
        for (uint32_t i = 0; i < notes.count; ++i) {
            const int16_t pitch = notes.pitch[i];
            digest = digest * 131 + static_cast<uint64_t>(pitch);
            top = std::max(top, pitch);
            for (int s = 0; s < strings_; ++s)
                if (pitch == tuning_.sounding_open(s)) {
                    twice |= seen & 1u << s;
                    seen |= 1u << s;
                }
        }
        for (int s = 0; s < strings_; ++s)
            if ((seen >> s & 1) && (top > tuning_.sounding_open(s) || (twice >> s & 1)))
                drones |= 1u << s;
        return drones;
    }
    // Column c with `drones` (none past the last column): each string's run goes on while
    // the melody moves, else ends, marked when long enough.
    void step(std::vector<ColumnRecord>& columns, std::size_t c, uint32_t drones, uint64_t digest) {
        for (int s = 0; s < strings_; ++s) {
            if (drones >> s & 1 && run_length_[s] > 0 && digest != last_digest_[s]) {
                ++run_length_[s];
            } else {
                if (run_length_[s] >= limit::kShortestDrone)
                    for (std::size_t k = run_start_[s]; k < run_start_[s] + run_length_[s]; ++k)
                        columns[k].drone = std::max(columns[k].drone, static_cast<int8_t>(s));
                run_length_[s] = 0;
                if (drones >> s & 1) run_start_[s] = c, run_length_[s] = 1;
            }
            last_digest_[s] = digest;
        }
        active_ = drones;
    }

    const Tuning& tuning_;
    const int strings_;
    std::array<std::size_t, limit::kTrebleStrings> run_start_{}, run_length_{};
    std::array<uint64_t, limit::kTrebleStrings> last_digest_{};
    uint32_t active_ = 0;  // the strings with a run going on
};

// Whether a track's chords are voiced as jazz and bossa nova players voice them: three or
// four notes, each pitch class once, many of them seventh chords. Such players hold
// closed grips (a shell, a drop-2 grip) up the neck even where the same notes lie on
// open strings; strummed open chords double their notes.
class Voicings {
public:
    void chord(const ChordNotes& notes) {
        // Undoubled, a chord has as many classes as notes: four or more, a seventh chord.
        const bool chord = notes.count >= 3, undoubled = chord & !notes.doubled;
        chords_ += chord;
        undoubled_ += undoubled;
        sevenths_ += undoubled & (notes.count >= 4);
    }
    bool closed() const {
        return chords_ >= limit::kFewestVoicedChords && undoubled_ * 4 >= chords_ * 3 &&
               sevenths_ * 3 >= chords_;
    }

private:
    uint32_t chords_ = 0, undoubled_ = 0, sevenths_ = 0;
};

}  // namespace

void PassageAnalysis::mark(std::vector<ColumnRecord>& columns, uint32_t division) {
    mark_passages(columns, division);
    choose_hand_positions(columns);
}

// The phrases, riffs, drones and voicings in one walk over the columns, each column's
// notes read once for all of them.
void PassageAnalysis::mark_passages(std::vector<ColumnRecord>& columns, uint32_t division) {
    const uint32_t pause = limit::kPhrasePauseQuarters * division;
    const PitchFacts facts(tuning_);
    Phrases phrases(finder_, tuning_, folded_);
    Riffs riffs(finder_);
    Drones drones(tuning_);
    Voicings voicings;
    const std::size_t notes_in_track = folded_.size();
    uint32_t last_tick = columns.empty() ? 0 : columns[0].tick;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const ColumnRecord& column = columns[c];
        const bool pause_before = column.tick - last_tick > pause;
        last_tick = column.tick;
        const NotePlacement* placed = folded_.data() + column.first;
        if (column.count == 1) {
            phrases.single(columns, c, placed[0].pitch, pause_before);
            riffs.single(columns, c, pause_before);
            drones.single(columns, c);
            continue;
        }
        ChordNotes notes;
        notes.count = column.count;
        notes.pause_before = pause_before;
        if (column.first + ChordNotes::kLanes <= notes_in_track) [[likely]] {
            for (uint32_t i = 0; i < ChordNotes::kLanes; ++i) notes.pitch[i] = placed[i].pitch;
        } else {
            for (uint32_t i = 0; i < ChordNotes::kLanes; ++i)
                notes.pitch[i] = i < column.count ? placed[i].pitch : int16_t{0};
        }
        facts.read(notes, placed);
        phrases.chord(columns, c);
        riffs.chord(columns, c, notes);
        drones.chord(columns, c, notes);
        voicings.chord(notes);
    }
    phrases.finish(columns);
    riffs.finish(columns);
    drones.finish(columns);
    closed_voicings_ = voicings.closed();
}

// The hand's position for the columns nothing above has placed: where the planner puts a
// passage up the neck, or keeps an electric line off the open strings, the column's notes
// are weighed as a phrase's box is.
void PassageAnalysis::choose_hand_positions(std::vector<ColumnRecord>& columns) const {
    const HandPlan& plan = positions_.plan(columns, folded_, guitar_kind(program_));
    for (std::size_t c = 0; c < columns.size(); ++c) {
        ColumnRecord& col = columns[c];
        // (Without a branch: which columns are marked follows the music.)
        const bool free = ((col.box & col.slide & col.drone) < 0) & !col.closed_riff;
        col.box = free ? plan.window[c] : col.box;
        col.open_in_box = free & (plan.open_free[c] != 0);
    }
}

}  // namespace fretloom
