// The playable fingering: strings at their real pitches, strums taken as chords, and each
// track fingered as a whole, the way a guitarist would play it.
//
// begin_track() groups the track's notes into columns (a strum window wide) and finds the
// cheapest way through all of them (a Viterbi search over each column's few cheapest
// fingerings): the hand's span and travel, low positions and open strings, known chord
// grips, staying in a position, notes left ringing. place() then hands out each column's
// part of the result. Tracks are fingered independently: given more than one thread,
// prepare_tracks() has worker threads finger the later tracks while the run writes the
// earlier ones; the result is the same as one after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/place/placement.h"
#include "engine/place/playable/fingering_candidates.h"
#include "engine/place/playable/fingering_costs.h"

namespace fretloom {

// The open strings of the playable mode at their sounding pitches: `tuning` 0 standard
// (E2 A2 D3 G3 B3 E4), 1 drop D, 2 open G, 3 D modal (the report's tunings an octave lower;
// any other value standard), or `open_low_to_high` when it is not empty (4 to 8 pitches,
// lowest string first; more than 8 keep the first 8). Then `transpose` is subtracted from
// every string, as the report's transposition does; `capo` is kept as given.
Tuning playable_tuning(int16_t tuning, const std::vector<int16_t>& open_low_to_high, int16_t capo,
                       int16_t transpose);

// The processors this process may run on (at least 1).
unsigned processors_available();
// The threads the playable fingering uses unless the settings say otherwise: one per
// processor, at most kDefaultThreads (each thread keeps a finder's answers, some MB on a
// large file, and more seldom pays on the files of today).
inline constexpr unsigned kDefaultThreads = 8;
unsigned default_threads();

class PlayableStrategy final : public PlacementStrategy {
public:
    // Tracks of fewer columns than this are searched in one stretch (a stretch costs a
    // thread and a guess that may have to be searched again).
    static constexpr std::size_t kShortestSegment = 8192;

    // `threads`: how many threads the fingering may use, the run's own among them: tracks
    // fingered at once, or stretches of one track searched at once where there are more
    // threads than tracks. `shortest_segment`: the fewest columns of such a stretch.
    // `positions`: what the hand's positions cost (the fitted table unless a fit tries
    // others).
    explicit PlayableStrategy(const Tuning& tuning, unsigned threads = 1,
                              std::size_t shortest_segment = kShortestSegment,
                              const cost::PositionCosts& positions = {});
    ~PlayableStrategy() override;

    const Tuning& tuning() const override { return tuning_; }
    uint32_t column_window(const TrackNotes& track) const override;
    void prepare_tracks(const TrackNotes* tracks, std::size_t count) override;
    void begin_track(const TrackNotes& track) override;
    void place(const Column& column, const atom_node* atoms, PlacedColumn& out) override;
    void place_columns(const Column* columns, std::size_t count, const atom_node* atoms,
                       PlacedColumn* out) override;

private:
    struct ColumnRecord;
    struct HandState;
    struct Step;
    struct Arrival;
    struct Beam;
    struct SearchRun;
    struct Segment;
    struct Split;
    struct Ahead;

    // Ends the run's work ahead: its threads are joined.
    void close_ahead();
    // Searches stretch `part` of `split` with `finder` (the calling thread's) for the
    // track's owner.
    static void search_stretch(Ahead& ahead, Split& split, std::size_t part,
                               CandidateFinder& finder);

    // A worker thread's part: it fingers tracks of `ahead` with an engine of its own until
    // every track is taken or the run is over.
    void work_ahead(Ahead& ahead) const;
    // Fingers one track into placed_.
    void finger(const TrackNotes& track);
    // Fingers the next track of `ahead` nobody has taken into its slot; false when every
    // track is taken.
    bool finger_one_ahead(Ahead& ahead);

    // The notes of one column as they can be played: each note's pitch after folding it
    // into the neck's range, and which notes no string can take. Returns the notes kept.
    int prepare_column(uint32_t first, uint32_t count, int16_t* pitches, uint32_t* kept);
    // Takes one of `count` kept notes out of the search (no string for it); returns the
    // notes left.
    int give_up_note(uint32_t first, int16_t* pitches, uint32_t* kept, int count);
    template <bool kSingle>
    Step step_into(const ColumnRecord& record, const Candidate& cand, int notes,
                   const Arrival* arrivals, const HandState* states, int state_count) const;
    void choose_phrase_boxes(std::vector<ColumnRecord>& columns, uint32_t division) const;
    void choose_riff_grips(std::vector<ColumnRecord>& columns, uint32_t division);
    void choose_drones(std::vector<ColumnRecord>& columns) const;
    void choose_hand_positions(std::vector<ColumnRecord>& columns) const;
    bool plays_closed_voicings(const std::vector<ColumnRecord>& columns) const;
    static int32_t riff_grip_cost(const Candidate& cand, int notes);
    void finger_track(const TrackNotes& track);
    // The search over columns [begin, end) from the states in `beam`, which it leaves
    // holding the states after the last column run.
    void search_columns(std::vector<ColumnRecord>& columns, std::size_t begin, std::size_t end,
                        const TrackNotes& track, Beam& beam, SearchRun& run);
    std::size_t step_column(ColumnRecord& record, const Candidate* cands, int found, int notes,
                            const uint32_t* kept, const uint32_t* durations, uint32_t window,
                            std::size_t choices, const Beam& before, Beam& after) const;
    void search_in_segments(std::vector<ColumnRecord>& columns, const TrackNotes& track,
                            uint32_t window, std::size_t segments, Beam& beam);
    void search_segment(std::vector<ColumnRecord>& columns, const TrackNotes& track,
                        uint32_t window, Segment& part, CandidateFinder& finder);
    void search_in_pool(Ahead& ahead, Split& split);
    void search_on_threads(Split& split);
    static void canonicalize(HandState& state, uint32_t tick, bool in_riff);
    void place_column(const Column& column, PlacedColumn& out) const;
    void trace_back(const std::vector<ColumnRecord>& columns, int best);

    const Tuning tuning_;
    CandidateFinder finder_;
    std::vector<NotePlacement> placed_;  // per note of the current track
    // Per column: its candidates, as trace_back reads them; room for a track's most, not
    // initialised (finger_track writes what is read).
    std::unique_ptr<uint8_t[]> choices_;
    std::size_t choices_room_ = 0;
    const track_node* track_ = nullptr;
    bool closed_voicings_ = false;  // the current track's chords are jazz voicings
    const unsigned threads_;
    const std::size_t shortest_segment_;
    const cost::PositionCosts position_costs_;
    std::unique_ptr<Ahead> ahead_;  // the tracks being fingered ahead, if any
    Ahead* pool_ = nullptr;         // the run's, whose free threads search stretches
};

}  // namespace fretloom
