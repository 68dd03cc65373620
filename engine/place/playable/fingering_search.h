// The search of the playable fingering: the cheapest way through a whole track's columns
// (a Viterbi search over each column's few cheapest fingerings, passage_analysis.h's marks
// among the costs): the hand's span and travel, low positions and open strings, known
// chord grips, staying in a position, notes left ringing.
//
// A searcher belongs to one thread at a time. What it gives for a track depends on the
// track alone, never on the tracks it searched before (its finder's remembered answers
// are the answers it would work out again).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/place/placement.h"
#include "engine/place/playable/fingering_candidates.h"
#include "engine/place/playable/fingering_costs.h"
#include "engine/place/playable/hand_position.h"
#include "engine/place/playable/passage_analysis.h"

namespace fretloom {

class FingeringSearch {
public:
    // `positions`: what the hand's positions cost (the fitted table unless a fit tries
    // others).
    explicit FingeringSearch(const Tuning& tuning, const cost::PositionCosts& positions = {});
    ~FingeringSearch();
    FingeringSearch(const FingeringSearch&) = delete;
    FingeringSearch& operator=(const FingeringSearch&) = delete;

    // Each note of `track`, in its order: its string, fret and sounding pitch, or why no
    // string takes it. Throws std::bad_alloc when memory runs out (the searcher stays
    // usable).
    std::vector<NotePlacement> finger(const TrackNotes& track);
    // Placements finger() gave before and the caller no longer needs: their room is used
    // for the next track's (a fresh one would be faulted in page by page again).
    void recycle(std::vector<NotePlacement>&& used) {
        if (used.capacity() > placed_.capacity()) placed_ = std::move(used);
    }
    // Whether finger() keeps the track's columns for columns() (it does unless told not
    // to: a worker's searcher, whose columns nobody reads, spares their memory).
    void keep_columns(bool keep) { keeps_columns_ = keep; }
    // The columns of the track finger() was given last, as the run groups them (notes
    // within strum_window() of a column's first), when it keeps them; check grouped_as().
    const TrackColumns& columns() const { return grouped_; }

private:
    enum class Grip : int8_t;
    struct HandState;
    struct Step;
    struct Arrival;
    struct Beam;

    // The notes of one column as they can be played: each note's pitch after folding it
    // into the neck's range, and which notes no string can take. Returns the notes kept.
    int prepare_column(uint32_t first, uint32_t count, int16_t* pitches, uint32_t* kept);
    // Takes one of `count` kept notes out of the search (no string for it); returns the
    // notes left.
    int give_up_note(uint32_t first, int16_t* pitches, uint32_t* kept, int count);
    struct PassageTerms;
    enum class Way : int8_t { open_note, fretted_note, chord };
    template <Way kWay>
    Step step_into(const ColumnRecord& record, const PassageTerms& terms, const Candidate& cand,
                   int notes, const Arrival* arrivals, const HandState* states,
                   int state_count) const;
    // The search over every column from the states in `beam`, which it leaves holding the
    // states after the last column. Returns the first column whose notes it has not placed
    // yet (trace_back places those from the best state after the last column), and in
    // `records_end` where their records end.
    std::size_t search_columns(const TrackNotes& track, uint32_t window, Beam& beam,
                               std::size_t& records_end);
    std::size_t step_column(const ColumnRecord& record, const Candidate* cands, int found,
                            int notes, const uint32_t* kept, const uint32_t* durations,
                            uint32_t window, std::size_t choices, const Beam& before,
                            Beam& after) const;
    // Places the notes of columns `begin` to `end` (not included) along the path that
    // chose candidate `best` in the column before `end`; their records end at
    // `records_end` in choices_.
    void trace_back(std::size_t begin, std::size_t end, int best, std::size_t records_end);

    const Tuning tuning_;
    const uint64_t bass_lanes_;  // the strings a thumb plays a bass on, as string lanes
    CandidateFinder finder_;
    std::array<int16_t, 256> folded_keys_;  // per key number: finder_.fold_into_range of it
    HandPositionPlanner positions_;         // kept from track to track: its tables and buffers
    const track_node* track_ = nullptr;     // the track being searched
    std::vector<NotePlacement> placed_;     // per note of it
    TrackColumns grouped_;                  // its columns
    std::vector<ColumnRecord> columns_;     // the search's record of each
    // Per column not placed yet: its candidates, as trace_back reads them, then their
    // tally (kTallyBytes: how many, and the notes each places); room for a track's most,
    // not initialised (finger writes what is read).
    static constexpr std::size_t kTallyBytes = 2;
    std::unique_ptr<uint8_t[]> choices_;
    std::size_t choices_room_ = 0;
    bool closed_voicings_ = false;  // the track's chords are jazz voicings
    bool keeps_columns_ = true;
};

}  // namespace fretloom
