// Who fingers which track of a run, and on which thread. The scheduler owns its worker
// threads; each worker owns its searcher and fingers whole tracks, one at a time, into the
// track's slot. The run's thread asks for the tracks in order: a track no worker has taken
// it fingers itself. A track is always searched whole by one searcher, and a searcher's
// result depends on the track alone, so the placements are the same for any number of
// threads, on any machine, in every run.
//
// A worker that runs out of memory hands its track back and stops: the run goes on with
// the threads left, the run's thread fingering what was handed back. Only when the run's
// thread cannot finger a track even with every worker stopped does the failure reach the
// run (std::bad_alloc, "Memory exhausted!").
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/place/playable/fingering_search.h"

namespace fretloom {

class FingeringScheduler {
public:
    // Called on the thread that is about to finger track `index`, before it starts; `worker`
    // tells a worker from the run's thread. Tests throw std::bad_alloc from it to stand for
    // a failed allocation; runs leave it empty.
    using BeforeTrack = std::function<void(std::size_t index, bool worker)>;

    // Starts up to `threads` - 1 workers (no more than there are tracks after the first) on
    // `tracks`, whose entries must outlive the scheduler (the array itself need not).
    // `positions`: the hand positions' costs every searcher fingers with.
    FingeringScheduler(const Tuning& tuning, const TrackNotes* tracks, std::size_t count,
                       unsigned threads, BeforeTrack before_track = {},
                       const cost::PositionCosts& positions = {});
    // Stops the workers (each ends the track it is on) and joins them.
    ~FingeringScheduler();
    FingeringScheduler(const FingeringScheduler&) = delete;
    FingeringScheduler& operator=(const FingeringScheduler&) = delete;

    std::size_t size() const { return tracks_.size(); }
    const TrackNotes& track(std::size_t index) const { return tracks_[index]; }

    // The placements of track `index`, asked for once per track, in order, from one thread:
    // a worker's when one has it, else fingered now with `own`. While a worker is still at
    // it, `own` fingers a later track nobody has taken.
    std::vector<NotePlacement> take(std::size_t index, FingeringSearch& own);

    // The workers still running (tests: a worker that failed has stopped).
    std::size_t workers_running();

private:
    enum class State { open, taken, done };
    struct Slot {
        State state = State::open;
        std::vector<NotePlacement> placed;
        std::exception_ptr failed;  // what fingering it threw, other than running out of memory
    };

    void work();
    // Fingers track `index`, taken by this thread, with `search` into its slot; false (the
    // track handed back, open again) when memory runs out.
    bool finger_into_slot(std::size_t index, FingeringSearch& search, bool worker);
    // Under mutex_: the first open track from next_ on, taken; false when there is none.
    bool claim_next(std::size_t& index);
    void stop_workers();

    const Tuning tuning_;
    const cost::PositionCosts positions_;
    const std::vector<TrackNotes> tracks_;
    const BeforeTrack before_track_;
    std::mutex mutex_;
    std::condition_variable changed_;  // a slot done or handed back
    // Under mutex_:
    std::vector<Slot> slots_;
    std::size_t next_ = 1;  // where workers look for a track (the run's thread takes the first)
    std::size_t running_ = 0;
    bool over_ = false;
    std::vector<std::thread> workers_;  // started and joined by the constructor's thread only
};

}  // namespace fretloom
