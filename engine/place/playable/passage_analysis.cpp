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

void group_columns(const TrackNotes& track, uint32_t window, TrackColumns* kept,
                   std::vector<ColumnRecord>& columns) {
    const auto& atoms = track.track.atoms;
    const bool has_durations = track.track.durations.size() == atoms.size();
    columns.clear();
    uint32_t silent_from = 0;  // when every note so far has ended
    const auto record = [&](const Column* batch, std::size_t got) {
        for (std::size_t k = 0; k < got; ++k) {
            const uint32_t first = batch[k].first, count = batch[k].count, start = batch[k].tick;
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
    };
    if (kept)
        kept->group(track.track, track.division, window, record);
    else
        TrackColumns::walk(track.track, track.division, window, record);
}

void PassageAnalysis::mark(std::vector<ColumnRecord>& columns, uint32_t division) {
    choose_phrase_boxes(columns, division);
    choose_riff_grips(columns, division);
    choose_drones(columns);
    choose_hand_positions(columns);
}

// The hand's position for the columns nothing above has placed: where the planner puts a
// passage up the neck, or keeps an electric line off the open strings, the column's notes
// are weighed as a phrase's box is.
void PassageAnalysis::choose_hand_positions(std::vector<ColumnRecord>& columns) const {
    const HandPlan& plan = positions_.plan(columns, folded_, guitar_kind(program_));
    for (std::size_t c = 0; c < columns.size(); ++c) {
        ColumnRecord& col = columns[c];
        if (col.box >= 0 || col.slide >= 0 || col.drone >= 0 || col.closed_riff) continue;
        col.box = plan.window[c];
        col.open_in_box = plan.open_free[c] != 0;
    }
}

// Where a run of single notes, a phrase, is played when it cannot stay at the nut but
// some position reaches all of it: in boxes (phrase_boxes.h), the one box that holds it
// unless a lick of its own lies higher, and sliding along a string between them. Players
// keep such a phrase (a solo) in its box rather than dropping to open strings and
// climbing back; a phrase that fits at the nut stays there.
void PassageAnalysis::choose_phrase_boxes(std::vector<ColumnRecord>& columns,
                                          uint32_t division) const {
    const uint32_t pause = limit::kPhrasePauseQuarters * division;
    std::vector<int16_t> pitches;  // of the phrase's notes
    PhrasePlanner planner(finder_, tuning_);
    std::size_t start = 0;
    while (start < columns.size()) {
        if (columns[start].count != 1) {
            ++start;
            continue;
        }
        uint32_t common = ~0u;
        std::size_t end = start;
        for (; end < columns.size() && columns[end].count == 1; ++end) {
            if (end > start && columns[end].tick - columns[end - 1].tick > pause) break;
            common &= finder_.positions(folded_pitch(columns[end].first));
        }
        if (end - start >= limit::kShortestPhrase && common != 0 && (common & 3u) == 0) {
            pitches.clear();
            for (std::size_t c = start; c < end; ++c)
                pitches.push_back(folded_pitch(columns[c].first));
            const PhrasePlan& plan = planner.plan(pitches, common);
            for (std::size_t c = start; c < end; ++c) {
                columns[c].box = plan.box[c - start];
                columns[c].slide = plan.slide[c - start];
            }
        }
        start = end;
    }
}

// How a riff of power chords is played: in one kind of grip. When some chord of it has
// no open grip (a B flat 5, a C5 from the A string), the player's hand holds the closed
// root-fifth grip and moves it along the neck, plays the riff's A5 or E5 closed too and
// its single notes (a palm-muted root) from the grip, rather than dropping to the open
// strings between; a riff whose every chord has an open grip (an open E5 chug) is left to
// the costs, which keep it at the nut.
void PassageAnalysis::choose_riff_grips(std::vector<ColumnRecord>& columns, uint32_t division) {
    enum class Chord { other, power_open, power_closed };
    const auto chord_of = [&](const ColumnRecord& column) {
        if (column.count < 2 || column.count > 3) return Chord::other;
        int16_t pitches[3];
        for (uint32_t i = 0; i < column.count; ++i) {
            pitches[i] = folded_pitch(column.first + i);
            if (pitches[i] < finder_.lowest_pitch() || pitches[i] > finder_.highest_pitch())
                return Chord::other;
        }
        // A power chord is a root, its fifth and perhaps its octave: other notes need no
        // search for its grips (most chords are told apart here).
        int16_t sorted[3] = {pitches[0], pitches[1], column.count == 3 ? pitches[2] : int16_t{0}};
        // (Sorted by hand: std::sort of three makes GCC warn of a bound it cannot see.)
        const auto in_order = [](int16_t& a, int16_t& b) {
            if (b < a) std::swap(a, b);
        };
        in_order(sorted[0], sorted[1]);
        if (column.count == 3) {
            in_order(sorted[1], sorted[2]);
            in_order(sorted[0], sorted[1]);
        }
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
    // A riff: power chords, single notes between them, no other chord and no pause.
    const uint32_t pause = limit::kPhrasePauseQuarters * division;
    std::size_t start = 0, chords = 0;
    bool closed = false;
    const auto end_riff = [&](std::size_t end, std::size_t next) {
        if (closed && chords >= limit::kShortestRiff) {
            for (std::size_t c = start; c < end; ++c) columns[c].closed_riff = true;
            columns[start].riff_start = true;
        }
        start = next;
        chords = 0;
        closed = false;
    };
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c > start && columns[c].tick - columns[c - 1].tick > pause) end_riff(c, c);
        if (columns[c].count == 1) continue;
        const Chord chord = chord_of(columns[c]);
        if (chord == Chord::other) {
            end_riff(c, c + 1);
            continue;
        }
        ++chords;
        closed |= chord == Chord::power_closed;
    }
    end_riff(columns.size(), columns.size());
}

// Where an open treble string drones: its pitch sounds in each of a run of small columns
// while a melody moves beside it, a new note in every column. The player leaves the
// string open and plays the melody on the strings around it, up the neck if need be
// (the melody crossing under the open string rings like a harp), rather than fretting
// the drone's note with the melody's.
void PassageAnalysis::choose_drones(std::vector<ColumnRecord>& columns) const {
    const int strings = std::min<int>(limit::kTrebleStrings, tuning_.strings);
    std::array<std::size_t, limit::kTrebleStrings> run_start{}, run_length{};
    std::array<uint64_t, limit::kTrebleStrings> last_digest{};
    uint32_t active = 0;                // the strings with a run going on
    uint64_t open_pitches[2] = {0, 0};  // bit p: a treble string's open pitch (MIDI 0..127)
    for (int s = 0; s < strings; ++s) {
        const int16_t open = tuning_.sounding_open(s);
        if (open >= 0 && open < 128) open_pitches[open >> 6] |= uint64_t{1} << (open & 63);
    }
    const auto end_run = [&](int s) {
        if (run_length[s] >= limit::kShortestDrone)
            for (std::size_t c = run_start[s]; c < run_start[s] + run_length[s]; ++c)
                columns[c].drone = std::max(columns[c].drone, static_cast<int8_t>(s));
        run_length[s] = 0;
    };
    for (std::size_t c = 0; c <= columns.size(); ++c) {
        // The strings whose open pitch the column has with a melody note at or above it,
        // and a digest of its notes, to tell whether the melody moved.
        uint32_t drones = 0;
        uint64_t digest = 0;
        const bool small = c < columns.size() && columns[c].count >= 2 &&
                           columns[c].count <= limit::kMostDroneNotes;
        bool any_open = false;  // most columns have no note on an open pitch: done at once
        for (uint32_t i = 0; small && i < columns[c].count && !any_open; ++i) {
            const int16_t pitch = folded_pitch(columns[c].first + i);
            any_open = open_pitches[pitch >> 6 & 1] >> (pitch & 63) & 1;
        }
        if (any_open) {
            int16_t top = INT16_MIN;
            uint32_t seen = 0, twice = 0;
            for (uint32_t i = 0; i < columns[c].count; ++i) {
                const int16_t pitch = folded_pitch(columns[c].first + i);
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
bool PassageAnalysis::plays_closed_voicings(const std::vector<ColumnRecord>& columns) const {
    const auto& atoms = atoms_;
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
    return chords >= limit::kFewestVoicedChords && undoubled * 4 >= chords * 3 &&
           sevenths * 3 >= chords;
}

}  // namespace fretloom
