// The playable fingering: strings at their real pitches, strums taken as chords, and each
// track fingered as a whole, the way a guitarist would play it.
//
// begin_track() fingers the whole track (fingering_search.h: the passages analysed, then
// the cheapest way through all of its columns); place() then hands out each column's part
// of the result. Given more than one thread, prepare_tracks() has a scheduler's workers
// finger later tracks, each whole, while the run writes the earlier ones
// (fingering_scheduler.h); the result is the one of a single thread, track by track.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/place/placement.h"
#include "engine/place/playable/fingering_costs.h"
#include "engine/place/playable/fingering_scheduler.h"

namespace fretloom {

class FingeringSearch;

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
// processor, at most kDefaultThreads (each thread keeps a searcher, some MB on a large
// file, and more seldom pays on the files of today).
inline constexpr unsigned kDefaultThreads = 8;
unsigned default_threads();

class PlayableStrategy final : public PlacementStrategy {
public:
    using BeforeTrack = FingeringScheduler::BeforeTrack;

    // `threads`: how many threads the fingering may use, the run's own among them: tracks
    // fingered at once. `positions`: what the hand's positions cost (the fitted table
    // unless a fit tries others).
    explicit PlayableStrategy(const Tuning& tuning, unsigned threads = 1,
                              const cost::PositionCosts& positions = {});
    ~PlayableStrategy() override;

    // For tests: called before each track of a run of several threads is fingered
    // (FingeringScheduler::BeforeTrack); set before prepare_tracks().
    void set_before_track(BeforeTrack before_track);

    const Tuning& tuning() const override { return tuning_; }
    uint32_t column_window(const TrackNotes& track) const override;
    void prepare_tracks(const TrackNotes* tracks, std::size_t count) override;
    void begin_track(const TrackNotes& track) override;
    // The columns the run's thread kept when it fingered the tracks alone. With workers
    // fingering ahead it keeps none (sparing their memory at the run's peak, when every
    // thread holds a track), and the run groups each track itself.
    const TrackColumns* track_columns() const override;
    const NotePlacement* note_placements() const override;
    void place(const Column& column, const atom_node* atoms, PlacedColumn& out) override;
    void place_columns(const Column* columns, std::size_t count, const atom_node* atoms,
                       PlacedColumn* out) override;

private:
    void place_column(const Column& column, PlacedColumn& out) const;

    const Tuning tuning_;
    const unsigned threads_;
    const cost::PositionCosts positions_;
    std::unique_ptr<FingeringSearch> own_;           // the run's thread's searcher
    std::unique_ptr<FingeringScheduler> scheduler_;  // the run's tracks, when threads share them
    std::size_t cursor_ = 0;                         // the next of them begin_track() expects
    BeforeTrack before_track_;
    const track_node* track_ = nullptr;  // the track being placed
    std::vector<NotePlacement> placed_;  // per note of it
};

}  // namespace fretloom
