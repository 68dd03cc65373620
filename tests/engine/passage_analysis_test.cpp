/*
 * Checks the marks PassageAnalysis::mark() writes on a track's columns, and its answer on closed
 * voicings, against a slower reference kept here. The reference makes one pass per kind of mark,
 * then fills the columns left over from the hand plan. Both sides get copies of the same columns
 * and the same folded pitches, so a difference can come only from the marking. The first test runs
 * long and short random tracks of mixed passages through several tunings, the second many short
 * chord tracks near the voicing rule's limits. Fixed seeds make a failure repeat.
 */
#include "engine/place/playable/passage_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/place/playable/phrase_boxes.h"
#include "engine/place/playable/playable_fingering.h"

namespace fretloom::test {
namespace {

// The marks worked out the plain way, one pass over the columns for each kind, as the
// rules read: the walk that does them all at once must give the same.
class PlainMarks {
public:
    // Keeps references to all three arguments, so the track, the folded placements and the tuning
    // must outlive this object.
    PlainMarks(const track_node& track, const std::vector<NotePlacement>& folded,
               const Tuning& tuning)
        : track_(track),
          folded_(folded),
          tuning_(tuning),
          finder_(tuning),
          positions_(tuning, finder_.top_fret(), cost::PositionCosts{}) {}

    // The order matters: the three passes claim their columns first, and the hand plan is made
    // from the columns with those marks on them.
    void mark(std::vector<ColumnRecord>& columns, uint32_t division) {
        phrases(columns, division);
        riffs(columns, division);
        drones(columns);
        const HandPlan& plan = positions_.plan(columns, folded_, guitar_kind(track_.program));
        for (std::size_t c = 0; c < columns.size(); ++c) {
            ColumnRecord& col = columns[c];
            // The hand plan fills only columns no pass has claimed. A riff column may have neither
            // box nor slide, which is why closed_riff is tested too.
            if (col.box >= 0 || col.slide >= 0 || col.drone >= 0 || col.closed_riff) continue;
            col.box = plan.window[c];
            col.open_in_box = plan.open_free[c] != 0;
        }
    }

    // Counts chords of three notes or more, those with no pitch class twice, and of these the ones
    // with four classes or more. With 8 chords, 6 must be undoubled (6 * 4 >= 8 * 3) and 3 must
    // have four classes (3 * 3 >= 8, where 2 * 3 falls short). Only first and count are read, so
    // the columns need not be marked.
    bool closed_voicings(const std::vector<ColumnRecord>& columns) const {
        uint32_t chords = 0, undoubled = 0, sevenths = 0;
        for (const ColumnRecord& col : columns) {
            if (col.count < 3) continue;
            ++chords;
            uint32_t classes = 0;
            bool doubled = false;
            for (uint32_t i = 0; i < col.count; ++i) {
                // One bit per pitch class: 40, 44, 50 and 54 set bits 4, 8, 2 and 6, four classes.
                // 40 and 52 both give bit 4, which is a doubling.
                const uint32_t bit = 1u << (track_.atoms[col.first + i].note % 12);
                doubled |= (classes & bit) != 0;
                classes |= bit;
            }
            if (doubled) continue;
            ++undoubled;
            sevenths += std::popcount(classes) >= 4;
        }
        return chords >= limit::kFewestVoicedChords && undoubled * 4 >= chords * 3 &&
               sevenths * 3 >= chords;
    }

private:
    int16_t pitch(uint32_t note) const { return folded_[note].pitch; }

    // A phrase is a run of single-note columns, ended by a chord or by a gap longer than the
    // pause. It is planned only if it is long enough and some position is common to all its notes.
    void phrases(std::vector<ColumnRecord>& columns, uint32_t division) {
        const uint32_t pause = limit::kPhrasePauseQuarters * division;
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
                // The first column is not compared with the one before it. That keeps the index
                // valid at column 0 and lets the loop take at least one column, so start moves on
                // each time.
                if (end > start && columns[end].tick - columns[end - 1].tick > pause) break;
                common &= finder_.positions(pitch(columns[end].first));
            }
            // A mask of 0 means no position reaches every note. A phrase that also fits one of the
            // two lowest positions is left unmarked here, for the later passes and the hand plan.
            if (end - start >= limit::kShortestPhrase && common != 0 && (common & 3u) == 0) {
                std::vector<int16_t> pitches;
                for (std::size_t c = start; c < end; ++c)
                    pitches.push_back(pitch(columns[c].first));
                // The plan counts from the phrase's first column, hence the c - start below.
                const PhrasePlan& plan = planner.plan(pitches, common);
                for (std::size_t c = start; c < end; ++c) {
                    columns[c].box = plan.box[c - start];
                    columns[c].slide = plan.slide[c - start];
                }
            }
            start = end;
        }
    }

    enum class Chord { other, power_open, power_closed };
    // Tells a power chord by its intervals: a root and the note 7 above it, with the octave at 12
    // if there are three notes. The notes may come in any order: 52, 40, 47 sorts to 40, 47, 52,
    // with steps of 7 and 12 from the root. The searches still get the pitches in column order.
    Chord chord_of(const ColumnRecord& column) {
        if (column.count < 2 || column.count > 3) return Chord::other;
        int16_t pitches[3] = {};
        for (uint32_t i = 0; i < column.count; ++i) {
            pitches[i] = pitch(column.first + i);
            if (pitches[i] < finder_.lowest_pitch() || pitches[i] > finder_.highest_pitch())
                return Chord::other;
        }
        std::vector<int16_t> sorted(pitches, pitches + column.count);
        std::sort(sorted.begin(), sorted.end());
        if (sorted[1] - sorted[0] != 7 || (column.count == 3 && sorted[2] - sorted[0] != 12))
            return Chord::other;
        int found = 0;
        // An open power grip wins over a closed one, so the second search is made only when the
        // first offers none.
        const Candidate* cands =
            finder_.find(pitches, static_cast<int>(column.count), false, found);
        for (int c = 0; c < found; ++c)
            if (cands[c].power_grip && cands[c].open) return Chord::power_open;
        finder_.find(pitches, static_cast<int>(column.count), false, found, true);
        return found > 0 ? Chord::power_closed : Chord::other;
    }

    // A riff runs over power chords and the single notes among them until a pause or another kind
    // of chord. It is marked only if it has enough power chords and at least one is closed. Single
    // notes do not count towards the length but are marked along with the rest, and riff_start may
    // fall on one.
    void riffs(std::vector<ColumnRecord>& columns, uint32_t division) {
        const uint32_t pause = limit::kPhrasePauseQuarters * division;
        std::size_t start = 0, chords = 0;
        bool closed = false;
        // Marks start up to but not including end, then begins again at next. After a pause both
        // are the same column, which opens the next riff; a chord of another kind is stepped over
        // with c + 1.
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
            // This comes before the single-note test, so a single note after a pause ends the riff
            // as well. With c > start, column 0 is never compared with one before it.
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
        // Ends a riff still running at the last column. With no columns, closed is false and
        // nothing is touched.
        end_riff(columns.size(), columns.size());
    }

    // For each treble string, finds runs of columns in which its open pitch keeps sounding while
    // the notes change. A column equal to the one before it breaks the run and starts a new one of
    // length 1.
    void drones(std::vector<ColumnRecord>& columns) const {
        const int strings = std::min<int>(limit::kTrebleStrings, tuning_.strings);
        std::array<std::size_t, limit::kTrebleStrings> run_start{}, run_length{};
        std::array<uint64_t, limit::kTrebleStrings> last_digest{};
        uint64_t open_pitches[2] = {0, 0};
        for (int s = 0; s < strings; ++s) {
            const int16_t open = tuning_.sounding_open(s);
            // A set of the pitches 0 to 127 in two words: an open string at 64 is bit 0 of the
            // second word.
            if (open >= 0 && open < 128) open_pitches[open >> 6] |= uint64_t{1} << (open & 63);
        }
        // One turn past the last column, where small is false and no string drones, closes the
        // runs that reach the end of the track.
        for (std::size_t c = 0; c <= columns.size(); ++c) {
            uint32_t drones = 0;
            uint64_t digest = 0;
            const bool small = c < columns.size() && columns[c].count >= 2 &&
                               columns[c].count <= limit::kMostDroneNotes;
            bool any_open = false;
            for (uint32_t i = 0; small && i < columns[c].count; ++i) {
                const int16_t p = pitch(columns[c].first + i);
                // The masks keep the index and the shift in range for a pitch outside 0 to 127. A
                // false hit there does no harm, since the loop below compares the pitches exactly.
                any_open |= (open_pitches[p >> 6 & 1] >> (p & 63) & 1) != 0;
            }
            if (any_open) {
                int16_t top = INT16_MIN;
                uint32_t seen = 0, twice = 0;
                for (uint32_t i = 0; i < columns[c].count; ++i) {
                    const int16_t p = pitch(columns[c].first + i);
                    // The digest depends on the order of the notes: 64, 67 gives 8451 and 67, 64
                    // gives 8841, so the same pitches in another order count as a change.
                    digest = digest * 131 + static_cast<uint64_t>(p);
                    top = std::max(top, p);
                    for (int s = 0; s < strings; ++s)
                        if (p == tuning_.sounding_open(s)) {
                            // The repeat is tested before the string is marked as seen; the other
                            // way round, a single note would count as two.
                            twice |= seen & 1u << s;
                            seen |= 1u << s;
                        }
                }
                // An open string drones under a higher note or when it sounds twice. With an open
                // 64, the notes 64 and 67 qualify, but 59 and 64 do not.
                for (int s = 0; s < strings; ++s)
                    if ((seen >> s & 1) && (top > tuning_.sounding_open(s) || (twice >> s & 1)))
                        drones |= 1u << s;
            }
            for (int s = 0; s < strings; ++s) {
                if (drones >> s & 1 && run_length[s] > 0 && digest != last_digest[s]) {
                    ++run_length[s];
                } else {
                    if (run_length[s] >= limit::kShortestDrone)
                        for (std::size_t k = run_start[s]; k < run_start[s] + run_length[s]; ++k)
                            columns[k].drone = std::max(columns[k].drone, static_cast<int8_t>(s));
                    run_length[s] = 0;
                    if (drones >> s & 1) run_start[s] = c, run_length[s] = 1;
                }
                last_digest[s] = digest;
            }
        }
    }

    const track_node& track_;
    const std::vector<NotePlacement>& folded_;
    const Tuning& tuning_;
    // Must stay declared before positions_, whose construction asks this finder for the top fret.
    CandidateFinder finder_;
    HandPositionPlanner positions_;
};

// A random track of passages of each kind the marks look for: lines high and low, riffs
// of power chords (open and closed grips, some notes in another order), a melody beside
// an open treble string, jazz voicings, chords of up to seven notes; pauses between some
// columns, and notes outside the neck's range (folded in). `jazz`: mostly voicings.
struct RandomTrack {
    track_node track;
    std::vector<ColumnRecord> columns;
};

RandomTrack random_track(std::mt19937& random, const Tuning& tuning, std::size_t length,
                         bool jazz) {
    RandomTrack out;
    out.track.program = static_cast<int16_t>(random() % 2 ? 25 : 29);
    const auto any = [&](int lo, int hi) {
        // Both ends are included.
        return lo + static_cast<int>(random() % (hi - lo + 1));
    };
    std::vector<std::vector<int>> notes;
    while (notes.size() < length) {
        // In jazz tracks three passages in four are voicings and the rest lines. Otherwise the six
        // values are equally likely, and 4 and 5 both lead to the default case.
        const int style = jazz ? (any(0, 3) == 0 ? 0 : 3) : any(0, 5), run = any(2, 24);
        // An octave above one of the first three open strings; style 2 takes the 12 off again to
        // get the open pitch itself.
        const int treble = tuning.sounding_open(any(0, std::min(2, tuning.strings - 1))) + 12;
        for (int k = 0; k < run; ++k) {
            std::vector<int> column;
            switch (style) {
            case 0:  // a line, up the neck or at the nut
                column = {any(0, 1) ? any(64, 84) : any(40, 64)};
                break;
            case 1: {  // a riff: power chords and single roots
                const int root = any(38, 52);
                if (any(0, 2) == 0)
                    column = {root};
                else if (any(0, 1))
                    column = {root, root + 7};
                else
                    column = {root + 12, root, root + 7};
                break;
            }
            case 2:  // a melody beside an open string, now and then on it or twice
                column = {treble - 12, any(0, 4) == 0 ? treble - 12 : any(50, 80)};
                if (any(0, 2) == 0) column.push_back(any(38, 50));
                break;
            case 3: {  // closed voicings and doubled ones
                const int root = any(40, 60);
                column = {root, root + 4, root + 10};
                if (any(0, 1)) column.push_back(root + 14);
                if (any(0, jazz ? 9 : 3) == 0) column.push_back(root + 12);
                break;
            }
            default: {  // anything, now and then out of MIDI's range once folded
                const int size = any(1, 7);
                for (int i = 0; i < size; ++i) column.push_back(any(0, 127));
                break;
            }
            }
            notes.push_back(column);
        }
    }
    // Passages are added whole and may overshoot, so the last one is cut to the length asked for.
    notes.resize(length);
    uint32_t tick = 0;
    for (const std::vector<int>& column : notes) {
        const bool pause = random() % 9 == 0;
        // At the division of 480 used by the test, a pause is longer than two quarters and any
        // other gap at most two.
        tick += pause ? static_cast<uint32_t>(any(961, 3000)) : static_cast<uint32_t>(any(1, 960));
        const uint32_t first = static_cast<uint32_t>(out.track.atoms.size());
        for (const int key : column)
            out.track.atoms.push_back({0, static_cast<uint8_t>(key), 0, ' '});
        out.columns.push_back({first, static_cast<uint32_t>(column.size()), tick, -1, -1, -1, false,
                               pause && random() % 2 == 0, false, false});
    }
    return out;
}

// The one walk marks every column as the plain passes do, and tells closed voicings
// alike: over random tracks in several tunings (a bass's four strings, a seven-string, a
// tuning whose notes fold below MIDI's pitches), long and very short.
TEST(PassageAnalysis, OneWalkMarksAsThePlainPasses) {
    const Tuning tunings[] = {
        playable_tuning(0, {}, 0, 0),
        playable_tuning(1, {}, 2, 0),
        playable_tuning(0, {28, 33, 38, 43}, 0, 0),
        playable_tuning(0, {35, 40, 45, 50, 55, 59, 64}, 0, 0),
        playable_tuning(0, {}, 0, 60),
    };
    std::mt19937 random(11);
    // Slides, drones, riffs; tracks in closed voicings and others.
    std::array<std::size_t, 5> seen{};
    for (const Tuning& tuning : tunings) {
        for (int round = 0; round < 24; ++round) {
            // One round in four has 1 to 6 columns, for the ends of the walk; the others have 200
            // to 1699.
            const std::size_t length = round % 4 == 0 ? 1 + random() % 6 : 200 + random() % 1500;
            const RandomTrack made = random_track(random, tuning, length, round % 3 == 1);
            CandidateFinder finder(tuning);
            std::vector<NotePlacement> folded(made.track.atoms.size());
            for (std::size_t i = 0; i < folded.size(); ++i)
                folded[i].pitch = finder.fold_into_range(made.track.atoms[i].note);
            HandPositionPlanner positions(tuning, finder.top_fret(), cost::PositionCosts{});
            // Each side marks its own copy, since marks already on a column steer the later
            // passes.
            std::vector<ColumnRecord> walked = made.columns, plain = made.columns;
            PassageAnalysis passages(made.track, folded, finder, tuning, positions);
            passages.mark(walked, 480);
            PlainMarks reference(made.track, folded, tuning);
            reference.mark(plain, 480);
            ASSERT_EQ(passages.plays_closed_voicings(), reference.closed_voicings(plain))
                << "round " << round;
            for (std::size_t c = 0; c < plain.size(); ++c) {
                const ColumnRecord &a = walked[c], &b = plain[c];
                ASSERT_TRUE(a.box == b.box && a.slide == b.slide && a.drone == b.drone &&
                            a.closed_riff == b.closed_riff && a.riff_start == b.riff_start &&
                            a.open_in_box == b.open_in_box)
                    << "round " << round << ", column " << c << " of " << plain.size();
                seen[0] += b.slide >= 0;
                seen[1] += b.drone >= 0;
                seen[2] += b.riff_start;
            }
            ++seen[reference.closed_voicings(plain) ? 3 : 4];
        }
    }
    // The tracks have every kind of mark, and tracks voiced both ways.
    for (const std::size_t marks : seen) EXPECT_GT(marks, 0u);
}

// Closed voicings are told alike where it is close: short tracks of chords of two to
// seven notes, some doubling a pitch class (some an octave apart), about as many of
// them voiced closed as the rule asks.
TEST(PassageAnalysis, ClosedVoicingsToldAsThePlainCount) {
    const Tuning standard = playable_tuning(0, {}, 0, 0);
    CandidateFinder finder(standard);
    HandPositionPlanner positions(standard, finder.top_fret(), cost::PositionCosts{});
    std::mt19937 random(5);
    std::array<std::size_t, 2> told{};  // tracks told voiced closed, and not
    for (int round = 0; round < 3000; ++round) {
        track_node track;
        std::vector<ColumnRecord> columns;
        // doubling is the chance in eighths that a chord repeats a class. At 2, about three chords
        // in four stay undoubled, right at the rule's limit.
        const uint32_t chords = 6 + random() % 12, doubling = random() % 4;  // in 8 chords
        for (uint32_t c = 0; c < chords; ++c) {
            const uint32_t first = static_cast<uint32_t>(track.atoms.size());
            const uint32_t count = random() % 4 == 0 ? 2 + random() % 6 : 3 + random() % 2;
            std::array<int, 12> classes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
            std::shuffle(classes.begin(), classes.end(), random);
            // The shuffled classes are all different, so this copy is the chord's only doubling.
            // The random octave below then puts the two notes in unison or 12 apart.
            if (random() % 8 < doubling) classes[count - 1] = classes[0];
            const int root = 40 + static_cast<int>(random() % 20);
            for (uint32_t i = 0; i < count; ++i) {
                const int key = root + classes[i] + (random() % 2 == 0 ? 12 : 0);
                track.atoms.push_back({0, static_cast<uint8_t>(key), 0, ' '});
            }
            columns.push_back({first, count, 480 * c, -1, -1, -1, false, false, false, false});
        }
        std::vector<NotePlacement> folded(track.atoms.size());
        for (std::size_t i = 0; i < folded.size(); ++i)
            folded[i].pitch = finder.fold_into_range(track.atoms[i].note);
        PassageAnalysis passages(track, folded, finder, standard, positions);
        std::vector<ColumnRecord> walked = columns;
        passages.mark(walked, 480);
        const bool plain = PlainMarks(track, folded, standard).closed_voicings(columns);
        ASSERT_EQ(passages.plays_closed_voicings(), plain) << "round " << round;
        ++told[plain ? 0 : 1];
    }
    // Both answers must turn up often, or the agreement above would show little.
    EXPECT_GT(told[0], 100u);
    EXPECT_GT(told[1], 100u);
}

}  // namespace
}  // namespace fretloom::test
