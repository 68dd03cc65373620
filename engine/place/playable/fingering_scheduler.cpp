#include "engine/place/playable/fingering_scheduler.h"

#include <algorithm>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

namespace fretloom {

FingeringScheduler::FingeringScheduler(const Tuning& tuning, const TrackNotes* tracks,
                                       std::size_t count, unsigned threads,
                                       BeforeTrack before_track,
                                       const cost::PositionCosts& positions)
    : tuning_(tuning),
      positions_(positions),
      tracks_(tracks, tracks + count),
      before_track_(std::move(before_track)),
      slots_(count) {
    const std::size_t wanted =
        std::min<std::size_t>(threads > 0 ? threads - 1 : 0, count > 0 ? count - 1 : 0);
    try {
        workers_.reserve(wanted);
        for (std::size_t w = 0; w < wanted; ++w) {
            {
                const std::lock_guard lock(mutex_);
                ++running_;
            }
            try {
                workers_.emplace_back([this] { work(); });
            } catch (...) {
                const std::lock_guard lock(mutex_);
                --running_;
                throw;
            }
        }
    } catch (const std::system_error&) {
        // No more threads to be had: the run's thread fingers what the others leave.
    } catch (const std::bad_alloc&) {
    }
}

FingeringScheduler::~FingeringScheduler() { stop_workers(); }

void FingeringScheduler::stop_workers() {
    {
        const std::lock_guard lock(mutex_);
        over_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_)
        if (worker.joinable()) worker.join();
}

std::size_t FingeringScheduler::workers_running() {
    const std::lock_guard lock(mutex_);
    return running_;
}

bool FingeringScheduler::claim_next(std::size_t& index) {
    for (; next_ < slots_.size(); ++next_)
        if (slots_[next_].state == State::open) {
            index = next_++;
            slots_[index].state = State::taken;
            return true;
        }
    return false;
}

bool FingeringScheduler::finger_into_slot(std::size_t index, FingeringSearch& search, bool worker) {
    std::vector<NotePlacement> placed;
    std::exception_ptr failed;
    try {
        if (before_track_) before_track_(index, worker);
        placed = search.finger(tracks_[index]);
    } catch (const std::bad_alloc&) {
        {
            const std::lock_guard lock(mutex_);
            slots_[index].state = State::open;
        }
        changed_.notify_all();
        return false;
    } catch (...) {
        failed = std::current_exception();
    }
    {
        const std::lock_guard lock(mutex_);
        Slot& slot = slots_[index];
        slot.placed = std::move(placed);
        slot.failed = failed;
        slot.state = State::done;
    }
    changed_.notify_all();
    return true;
}

void FingeringScheduler::work() {
    // However the worker ends, the run learns it has one thread less.
    struct Leaving {
        FingeringScheduler& scheduler;
        ~Leaving() {
            {
                const std::lock_guard lock(scheduler.mutex_);
                --scheduler.running_;
            }
            scheduler.changed_.notify_all();
        }
    } leaving{*this};
    try {
        FingeringSearch search(tuning_, positions_);
        search.keep_columns(false);  // the run's thread writes the track, from its own
        for (;;) {
            std::size_t index = 0;
            {
                const std::lock_guard lock(mutex_);
                if (over_ || !claim_next(index)) return;
            }
            // Out of memory: the track is handed back and this thread stops, so that what
            // it held is free for the threads left.
            if (!finger_into_slot(index, search, true)) return;
        }
    } catch (const std::bad_alloc&) {
        // No room for a searcher of its own: the others finger the tracks.
    }
}

std::vector<NotePlacement> FingeringScheduler::take(std::size_t index, FingeringSearch& own) {
    for (;;) {
        std::optional<std::size_t> ahead;  // a later track to finger meanwhile
        {
            std::unique_lock lock(mutex_);
            Slot& slot = slots_[index];
            if (slot.state == State::done) {
                if (slot.failed) std::rethrow_exception(slot.failed);
                return std::move(slot.placed);
            }
            if (slot.state == State::open) {
                slot.state = State::taken;
                break;
            }
            std::size_t later = 0;
            if (claim_next(later)) {
                ahead = later;
            } else {
                changed_.wait(lock, [&] { return slot.state != State::taken; });
                continue;
            }
        }
        // Meanwhile: a track handed back is open again for whoever comes to it.
        finger_into_slot(*ahead, own, false);
    }
    // This thread's own (the slot stays taken: no worker comes to it). Out of memory, it
    // stops the workers, whose searchers then free what they hold, and tries once more.
    const auto finger_here = [&] {
        if (before_track_) before_track_(index, false);
        return own.finger(tracks_[index]);
    };
    try {
        return finger_here();
    } catch (const std::bad_alloc&) {
    }
    stop_workers();
    return finger_here();
}

}  // namespace fretloom
