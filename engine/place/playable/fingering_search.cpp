#include "engine/place/playable/fingering_search.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "engine/place/playable/fingering_costs.h"
#include "engine/place/playable/passage_analysis.h"
#include "engine/place/playable/string_lanes.h"

namespace fretloom {

// The last chord of four notes or more: whether its grip had open strings.
enum class FingeringSearch::Grip : int8_t { none, open, closed };

// Where the search stands after a column, for one of its candidates: the cheapest way
// there and what the hand holds and leaves ringing at that point.
// The strings' frets are kept as string lanes (string_lanes.h).
struct FingeringSearch::HandState {
    int32_t cost;
    int8_t hand;            // fret of the index finger: the hand covers hand .. hand + 3; 0 free
    Grip grip;              // of the last chord of four notes or more
    int8_t candidate;       // which candidate of its column it stands for
    int8_t riff_root;       // string of the last power chord's root, -1 none yet
    uint64_t held;          // fret stopped on each string, -1 none
    uint64_t ring_fret;     // fret last played on each string, -1 none
    uint64_t shape;         // frets of the last chord, -1 silent strings
    uint64_t shape_played;  // the top bit of the lanes of the last chord's strings
    std::array<uint32_t, kMaxStrings> ring_end;  // tick each string's note sounds until
    uint32_t rings_until;                        // the latest of them
};

struct FingeringSearch::Step {
    int from;      // the state it comes from
    int32_t cost;  // the cheapest total so far
    int8_t hand;   // the hand's position after it
};

// What a state brings into the next column, in the few words the ways into it read.
struct FingeringSearch::Arrival {
    int32_t cost;
    int32_t hand;        // where the hand is; 0 after a rest, where it is free
    uint64_t held;       // as in HandState
    uint64_t ring_fret;  // as in HandState
    uint64_t ringing;    // the top bit of the lanes of the strings still sounding
};

// The states after a column, the search's beam.
struct FingeringSearch::Beam {
    HandState states[kMaxCandidates];
    int count = 0;
};

// The top bit of the lanes of the strings a thumb plays a bass on.
static uint64_t bass_string_lanes(const Tuning& tuning) {
    uint32_t strings = 0;
    for (int s = std::max(0, tuning.strings - limit::kBassStrings); s < tuning.strings; ++s)
        strings |= 1u << s;
    return lanes::of_strings(strings);
}

FingeringSearch::FingeringSearch(const Tuning& tuning, const cost::PositionCosts& positions)
    : tuning_(tuning),
      bass_lanes_(bass_string_lanes(tuning)),
      finder_(tuning),
      positions_(tuning, finder_.top_fret(), positions) {
    static_assert(sizeof(atom_node::note) == 1, "a key number indexes folded_keys_");
    for (std::size_t key = 0; key < folded_keys_.size(); ++key)
        folded_keys_[key] = finder_.fold_into_range(static_cast<int16_t>(key));
}

FingeringSearch::~FingeringSearch() = default;

std::vector<NotePlacement> FingeringSearch::finger(const TrackNotes& track) {
    track_ = &track.track;
    placed_.assign(track.track.atoms.size(), NotePlacement{});
    const auto& atoms = track.track.atoms;
    const uint32_t window = strum_window(track);

    // Both grow by every column; room for their most (every note a column of its own,
    // each with all its candidates) spares the copies of regrowing, and pages never
    // written cost no memory.
    columns_.reserve(atoms.size());
    const std::size_t choices_needed = std::size_t{kMaxCandidates} * 2 * atoms.size() +
                                       kTallyBytes * atoms.size() + sizeof(Candidate::packed);
    if (choices_room_ < choices_needed) {
        choices_.reset();
        choices_room_ = 0;
        choices_ = std::make_unique_for_overwrite<uint8_t[]>(choices_needed);
        choices_room_ = choices_needed;
    }
    // Each note's pitch in the neck's range, once for the search and every pass over the
    // notes (in the placements, which the search then completes: no room of its own).
    for (std::size_t i = 0; i < atoms.size(); ++i) placed_[i].pitch = folded_keys_[atoms[i].note];
    group_columns(track, window, keeps_columns_ ? &grouped_ : nullptr, columns_);
    PassageAnalysis passages(track.track, placed_, finder_, tuning_, positions_);
    passages.mark(columns_, track.division);
    closed_voicings_ = passages.plays_closed_voicings();

    Beam beam;
    beam.count = 1;
    beam.states[0] = HandState{0, 0, Grip::none, 0, -1, ~0ull, ~0ull, ~0ull, 0, {}, 0};
    std::size_t choices = 0;
    const std::size_t placed = search_columns(track, window, beam, choices);
    int best = 0;
    for (int j = 1; j < beam.count; ++j)
        if (beam.states[j].cost < beam.states[best].cost) best = j;
    trace_back(placed, columns_.size(), beam.count > 0 ? beam.states[best].candidate : 0, choices);
    track_ = nullptr;
    return std::move(placed_);
}

namespace {

// The fewest columns between two placements of a settled path.
constexpr std::size_t kSettledStretch = 64;

// What the hand's move from position `was` to `hand` costs, per 32 * was + hand (positions
// stay below 32, as frets do). The first positions are one: an open-position hand reaches
// frets 1 to 5 without a shift. A free hand (0) travels nowhere.
constexpr int kPositions = 32;
constexpr auto kTravelCost = [] {
    std::array<uint8_t, kPositions * kPositions> costs{};
    for (int was = 0; was < kPositions; ++was)
        for (int hand = 0; hand < kPositions; ++hand) {
            const bool at_nut = hand <= cost::kOpenPosition && was <= cost::kOpenPosition;
            // (Not std::abs: it is not constexpr before C++23 in every library.)
            const int travel = at_nut || was == 0 ? 0 : hand > was ? hand - was : was - hand;
            costs[kPositions * was + hand] = static_cast<uint8_t>(
                travel != 0 ? cost::kHandShift + cost::kHandShiftPerFret * travel : 0);
        }
    return costs;
}();
static_assert(kTopFretFromNut < kPositions);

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

int FingeringSearch::give_up_note(uint32_t first, int16_t* pitches, uint32_t* kept, int count) {
    const int drop = note_to_drop(pitches, count);
    placed_[first + kept[drop]].why = Unplaced::no_string;
    for (int k = drop; k + 1 < count; ++k) {
        pitches[k] = pitches[k + 1];
        kept[k] = kept[k + 1];
    }
    return count - 1;
}

int FingeringSearch::prepare_column(uint32_t first, uint32_t count, int16_t* pitches,
                                    uint32_t* kept) {
    const auto& atoms = track_->atoms;
    const int16_t lowest = finder_.lowest_pitch(), highest = finder_.highest_pitch();
    int n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        NotePlacement& p = placed_[first + i];
        const int16_t pitch = p.pitch;  // in the neck's range (finger)
        if (pitch < lowest || pitch > highest) {
            // A neck narrower than an octave leaves gaps no fold reaches.
            p.why = atoms[first + i].note < lowest ? Unplaced::too_low : Unplaced::too_high;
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

// What a column's passage adds to the cost of each of its candidates, read once a column:
// its box (the notes outside it cost), slide, drone and riff.
struct FingeringSearch::PassageTerms {
    PassageTerms(const ColumnRecord& record, uint64_t bass_lanes)
        : in_box(record.box >= 0),
          riff(record.closed_riff),
          slide(record.slide),
          drone(record.drone),
          // Frets stay below 32, so may the thresholds: the box's lowest fret and the
          // first past its reach, in every lane.
          below(static_cast<uint64_t>(std::clamp(int{record.box}, 0, 32)) * lanes::kOnes),
          past(static_cast<uint64_t>(std::clamp(record.box + limit::kMaxSpan, 0, 32)) *
               lanes::kOnes),
          // An open bass string rings under a position (the thumb's) where the passage
          // plays open strings at all: it may sit below the box.
          bass_below(record.open_in_box ? bass_lanes : 0) {}

    // What `cand` costs in this column on its own.
    int32_t own_cost(const Candidate& cand) const {
        if (riff) return cand.riff_cost;
        int32_t own = cand.cost;
        if (in_box) {
            // The notes below the box or past its reach, every string at once.
            const uint64_t frets = cand.fret_lanes | lanes::kHigh;
            const uint64_t from_box = (frets - below) & lanes::kHigh;
            const uint64_t beyond = (frets - past) & lanes::kHigh;
            const uint64_t open_bass = cand.played_lanes & ~cand.fretted_lanes & bass_below;
            const uint64_t out = (~from_box & ~open_bass) | beyond;
            own += cost::kOutOfBox * lanes::count(out & cand.played_lanes);
        }
        if (slide >= 0 && cand.first_string != slide) own += cost::kOutOfBox;
        if (drone >= 0 && cand.fret(drone) != 0) own += cost::kOutOfBox;
        return own;
    }

    bool in_box, riff;
    int8_t slide, drone;
    uint64_t below, past, bass_below;
};

// The cheapest way into one candidate of a column from the states after the column
// before (`arrivals`: what each brings; `states`: the rest of each, for chords): where it
// comes from, what it costs in all, where the hand ends up. `kWay`: what the candidate
// is, which leaves out the terms that cannot apply to it (a single note is no chord; an
// open string moves no hand and holds no fret).
template <FingeringSearch::Way kWay>
FingeringSearch::Step FingeringSearch::step_into(const ColumnRecord& record,
                                                 const PassageTerms& terms, const Candidate& cand,
                                                 int notes, const Arrival* arrivals,
                                                 const HandState* states, int state_count) const {
    const int32_t own = terms.own_cost(cand);
    // What the candidate brings, read once: the loop below runs for every state.
    const int root = cand.lowest_string;
    const uint64_t frets = cand.fret_lanes;
    const uint64_t fretted_lanes = cand.fretted_lanes, played_lanes = cand.played_lanes;
    // A melody note on an open treble string: the hand's positions past the open one from
    // which it could fret the note instead.
    const uint32_t fretted_from = cand.fretted_from;
    const Grip grip = cand.open ? Grip::open : Grip::closed;
    const bool riff_grip = cand.power_grip && record.closed_riff;
    const int32_t open_away = cost::kOpenAwayFromNut * cand.open_notes;
    // A single note's string: its lane's shift, and its fret.
    const int lane = 8 * cand.first_string;
    const uint64_t note_fret = static_cast<uint8_t>(cand.fret_lanes >> lane);
    // Where the hand goes when it moves: as little as it can, the index finger at most
    // on the lowest fret, so between hand_lo and hand_hi; a barre, or a grip wider than
    // four frets, puts it right there. In a phrase's box it goes from the box: the same
    // from every state, a range of one position.
    const bool fretted = kWay == Way::fretted_note || (kWay == Way::chord && cand.lo > 0);
    const int fretted_notes = cand.fretted;
    int hand_lo = cand.lowest_hand, hand_hi = cand.lo;
    if (record.box > 0) hand_lo = hand_hi = std::min(std::max(int{record.box}, hand_lo), hand_hi);
    const bool free_up = record.box <= 0 && cand.lo >= cost::kUpTheNeck && !record.closed_riff;
    const bool boxed = record.box > 0;  // hand_lo == hand_hi, and no hand is free up the neck
    int best_from = 0, best_hand = 0;
    int32_t best_cost = INT32_MAX;
    // Every state, in order (of equal ways the first wins): the states are few, and
    // weighing each costs less than a guess at which to skip.
    for (int j = 0; j < state_count; ++j) {
        const Arrival& from = arrivals[j];
        int32_t cost = from.cost + own;
        int held, cut;
        if constexpr (kWay != Way::chord) {
            held = kWay == Way::fretted_note && (from.held >> lane & 0xFF) == note_fret;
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
        int hand;
        if (kWay == Way::fretted_note && boxed) {
            // One position to go to: the fret the hand holds is replucked where it is,
            // any other takes the hand there.
            hand = held ? was : hand_hi;
            cost += held ? -cost::kHeldNote
                         : kTravelCost[kPositions * (was & (kPositions - 1)) + hand_hi];
        } else {
            const bool moves = fretted && held < fretted_notes;
            hand = !moves                ? was
                   : was == 0 && free_up ? hand_hi
                                         : std::min(std::max(was, hand_lo), hand_hi);
            if constexpr (kWay != Way::open_note) {
                cost +=
                    kTravelCost[kPositions * (was & (kPositions - 1)) + (hand & (kPositions - 1))];
                cost -= hand == was ? cost::kHeldNote * held : 0;
            }
        }
        if constexpr (kWay != Way::fretted_note)  // no open string in it otherwise
            if (hand >= cost::kUpTheNeck) cost += open_away;
        if constexpr (kWay == Way::open_note)  // only a single open note has any
            if (fretted_from >> was & 1) cost += cost::kOpenInReach;
        if constexpr (kWay == Way::chord) {  // a single note is no chord, nor a power grip
            const HandState& state = states[j];
            // (The strings' test first: without it the compiler works the moves out for
            // every chord, though the strings seldom match.) A riff's power chords move as
            // one grip already (its root's string costs).
            const int moved =
                notes >= limit::kChord && !riff_grip && state.shape_played == played_lanes
                    ? moved_shape(state.shape, state.shape_played, frets, cand)
                    : 0;
            cost -= cost::kShapeMoved * moved;
            if (notes >= limit::kFullChord && !moved && state.grip != Grip::none &&
                state.grip != grip)
                cost += cost::kGripChange;
            if (riff_grip && state.riff_root >= 0 && state.riff_root != root) {
                cost += cost::kRiffRootString;
                // A root a step from the last one slides along its string.
                const int last_root = tuning_.sounding_open(state.riff_root) +
                                      static_cast<int8_t>(state.ring_fret >> (8 * state.riff_root));
                const int root_pitch = tuning_.sounding_open(root) + cand.fret(root);
                if (std::abs(root_pitch - last_root) <= limit::kRootStep)
                    cost += cost::kRootStepOffString;
            }
        }
        // (Kept as three selections rather than a branch the data decides.)
        const bool better = cost < best_cost;
        best_from = better ? j : best_from;
        best_hand = better ? hand : best_hand;
        best_cost = better ? cost : best_cost;
    }
    return Step{best_from, best_cost, static_cast<int8_t>(best_hand)};
}

std::size_t FingeringSearch::search_columns(const TrackNotes& track, uint32_t window, Beam& beam,
                                            std::size_t& records_end) {
    // Each note's duration, or none (the notes then ring nowhere).
    const uint32_t* durations = track.track.durations.size() == track.track.atoms.size()
                                    ? track.track.durations.data()
                                    : nullptr;
    // The states after the column before and after this one, swapped at each column.
    Beam buffers[2];
    buffers[0] = beam;
    Beam* states = &buffers[0];
    Beam* next = &buffers[1];

    // In locals: the records are bytes, whose stores the compiler takes to touch members.
    std::size_t choices = 0;
    uint8_t* const records = choices_.get();
    CandidateFinder& finder = finder_;
    const std::vector<ColumnRecord>& columns = columns_;
    int16_t pitches[kMaxStrings + 1];
    uint32_t kept[kMaxStrings + 1];
    const int16_t lowest = finder.lowest_pitch(), highest = finder.highest_pitch();
    const std::size_t end = columns.size();
    std::size_t placed = 0;  // the columns before it have their notes placed
    for (std::size_t index = 0; index < end; ++index) {
        const ColumnRecord& record = columns[index];
        int n;
        int found = 0;
        const Candidate* cands = nullptr;
        // A single note in the neck's range (most columns) has nothing to prepare: it is
        // looked up at once, and only a note without a fingering goes the general way.
        if (record.count == 1 && placed_[record.first].pitch >= lowest &&
            placed_[record.first].pitch <= highest) {
            pitches[0] = placed_[record.first].pitch;
            kept[0] = 0;
            n = 1;
            cands = finder.find_single(pitches, found);
        } else {
            n = prepare_column(record.first, record.count, pitches, kept);
        }
        while (found == 0 && n > 0) {
            // A riff's chords are its movable grips, where they can be.
            if (record.closed_riff && n > 1) cands = finder.find(pitches, n, false, found, true);
            const bool closed_voicing = closed_voicings_ && n >= limit::kChord;
            if (found == 0) cands = finder.find(pitches, n, false, found, false, closed_voicing);
            if (found == 0) cands = finder.find(pitches, n, true, found, false, closed_voicing);
            if (found > 0) break;
            n = give_up_note(record.first, pitches, kept, n);
        }
        // A riff's first power chord is weighed against no root before it.
        if (record.riff_start)
            for (int j = 0; j < states->count; ++j) states->states[j].riff_root = -1;
        if (found > 0) {
            choices = step_column(record, cands, found, n, kept, durations, window, choices,
                                  *states, *next);
            std::swap(states, next);
        }
        // Behind the column's records, their tally: trace_back walks the records back.
        records[choices] = static_cast<uint8_t>(found);
        records[choices + 1] = static_cast<uint8_t>(n);
        choices += kTallyBytes;
        // A beam of one state: every way on goes through it, so the path up to here is
        // settled. Its notes are placed now, while the columns' records are still in the
        // cache (every so many columns: a placement costs a call), and the records' room
        // is used again.
        if (found > 0 && index + 1 - placed >= kSettledStretch && states->count == 1) {
            trace_back(placed, index + 1, states->states[0].candidate, choices);
            placed = index + 1;
            choices = 0;
        }
    }
    beam = *states;
    records_end = choices;
    return placed;
}

// One column of the search: the cheapest way into each of its `found` candidates from the
// states before it, the records trace_back reads (at `choices`; returns where the next
// column's go), and the states kept after it. (Inlined into the loop over the columns:
// the call's setup cost as much as weighing a column's states.)
[[gnu::always_inline]] inline std::size_t FingeringSearch::step_column(
    const ColumnRecord& record, const Candidate* cands, int found, int n, const uint32_t* kept,
    const uint32_t* durations, uint32_t window, std::size_t choices, const Beam& before,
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
    const PassageTerms terms(record, bass_lanes_);
    Step steps[kMaxCandidates];
    int32_t lowest_cost = INT32_MAX;
    // One state before the column (after a rest or a column of one candidate kept, the
    // commonest case) needs no loop over the states: the ways in are worked out with
    // the state count fixed at 1.
    const auto weigh = [&]<bool kOneState>(std::bool_constant<kOneState>) {
        const int count = kOneState ? 1 : state_count;
        if (n == 1)
            for (int c = 0; c < found; ++c) {
                steps[c] = cands[c].lo > 0
                               ? step_into<Way::fretted_note>(record, terms, cands[c], n, arrivals,
                                                              states, count)
                               : step_into<Way::open_note>(record, terms, cands[c], n, arrivals,
                                                           states, count);
                lowest_cost = std::min(lowest_cost, steps[c].cost);
            }
        else
            for (int c = 0; c < found; ++c) {
                steps[c] =
                    step_into<Way::chord>(record, terms, cands[c], n, arrivals, states, count);
                lowest_cost = std::min(lowest_cost, steps[c].cost);
            }
    };
    if (state_count == 1)
        weigh(std::true_type{});
    else
        weigh(std::false_type{});
    // When each note stops sounding, the same whichever string it is on.
    uint32_t ends[kMaxStrings];
    uint32_t latest_end = 0;
    for (int k = 0; k < n; ++k) {
        ends[k] = durations ? record.tick + durations[record.first + kept[k]] : 0;
        latest_end = std::max(latest_end, ends[k]);
    }
    // Each candidate has a record (trace_back finds it by the candidate's number): the
    // candidate before it on its cheapest way, then where its notes go. Only the ways
    // kept below write theirs: no path runs through the others. (The notes go in as
    // one word: what spills past a record is written over by the records and the tally
    // after it, and choices_ has room for the spill past the last.)
    const std::size_t stride = 1 + static_cast<std::size_t>(n);
    uint8_t* const records = choices_.get() + choices;
    // Ways far costlier than the cheapest hardly ever win later: drop them, so that a
    // column is weighed against few. Only differences count: keep the totals small
    // however long the track.
    // (Which ways are kept is listed first without a branch: whether one is kept is
    // anyone's guess, how many are far less so.)
    int kept_ways[kMaxCandidates];
    int next_count = 0;
    for (int c = 0; c < found; ++c) {
        kept_ways[next_count] = c;
        next_count += steps[c].cost - lowest_cost <= cost::kBeam;
    }
    for (int w = 0; w < next_count; ++w) {
        const int c = kept_ways[w];
        const Step& step = steps[c];
        const Candidate& cand = cands[c];
        const HandState& from = states[step.from];
        uint8_t* const out = records + stride * static_cast<std::size_t>(c);
        out[0] = static_cast<uint8_t>(from.candidate);
        std::memcpy(out + 1, cand.packed.data(), sizeof cand.packed);
        // The new state field by field, each stored once as wide as the next column reads
        // it: a whole copy patched afterwards would leave the next column's wide reads
        // waiting for the narrow stores over them.
        HandState& to = after.states[w];
        to.cost = step.cost - lowest_cost;
        to.hand = step.hand;
        to.grip = n >= limit::kFullChord ? (cand.open ? Grip::open : Grip::closed) : from.grip;
        to.candidate = static_cast<int8_t>(c);
        to.riff_root = record.closed_riff && cand.power_grip ? cand.lowest_string : from.riff_root;
        // A hand that moved holds nothing of what it held (a mask, not a branch: whether
        // it moved is anyone's guess).
        const uint64_t still_held = from.held | (uint64_t{0} - (step.hand != from.hand));
        const uint64_t frets = cand.fret_lanes;
        const bool chord = n >= limit::kChord;
        to.shape = chord ? frets : from.shape;
        to.shape_played = chord ? cand.played_lanes : from.shape_played;
        // The strings played now hold their frets (an open string holds none).
        const uint64_t played_bytes = cand.played_bytes();
        to.held = (still_held & ~played_bytes) | cand.held_after;
        to.ring_fret = (from.ring_fret & ~played_bytes) | (frets & played_bytes);
        to.ring_end = from.ring_end;
        for (int k = 0; k < n; ++k) to.ring_end[packed_string(cand.packed[k])] = ends[k];
        to.rings_until = std::max(from.rings_until, latest_end);
    }
    after.count = next_count;
    return choices + stride * static_cast<std::size_t>(found);
}

// Walks the chosen path back from column `end` - 1 to `begin`, writing each kept note's
// string and fret; the notes prepare_column gave up keep their reasons.
void FingeringSearch::trace_back(std::size_t begin, std::size_t end, int best,
                                 std::size_t records_end) {
    // `best`: the chosen candidate (not its state: the beam renumbers them). (In locals:
    // the placements' byte stores would otherwise reload the members.)
    const ColumnRecord* const columns = columns_.data();
    const uint8_t* const choices = choices_.get();
    NotePlacement* const placed = placed_.data();
    std::size_t at = records_end;
    for (std::size_t index = end; index-- > begin;) {
        const ColumnRecord& col = columns[index];
        at -= kTallyBytes;
        const uint32_t candidates = choices[at], stride = 1u + choices[at + 1];
        if (candidates == 0) continue;
        at -= std::size_t{stride} * candidates;
        const uint8_t* choice = choices + at + static_cast<uint32_t>(best) * stride;
        const uint8_t* where = choice + 1;
        for (uint32_t i = 0; i < col.count; ++i) {
            NotePlacement& p = placed[col.first + i];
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

}  // namespace fretloom
