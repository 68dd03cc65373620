#include "engine/place/playable/playable_fingering.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

#include "engine/place/playable/fingering_scheduler.h"
#include "engine/place/playable/fingering_search.h"
#include "engine/place/playable/passage_analysis.h"

namespace fretloom {

Tuning playable_tuning(int16_t tuning, const std::vector<int16_t>& open_low_to_high, int16_t capo,
                       int16_t transpose) {
    std::vector<int16_t> low_to_high = open_low_to_high;
    if (low_to_high.empty()) {
        // The report's tuning an octave down, where a guitar sounds it: E2 A2 D3 G3 B3 E4
        // in standard tuning.
        const NoteVect report = tuned_note_vect(tuning, 0);
        for (auto it = report.rbegin(); it != report.rend(); ++it)
            low_to_high.push_back(static_cast<int16_t>(*it - 12));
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

PlayableStrategy::PlayableStrategy(const Tuning& tuning, unsigned threads,
                                   const cost::PositionCosts& positions)
    : tuning_(tuning),
      threads_(std::max(threads, 1u)),
      positions_(positions),
      own_(std::make_unique<FingeringSearch>(tuning, positions)) {}

PlayableStrategy::~PlayableStrategy() = default;

void PlayableStrategy::set_before_track(BeforeTrack before_track) {
    before_track_ = std::move(before_track);
}

uint32_t PlayableStrategy::column_window(const TrackNotes& track) const {
    return strum_window(track);
}

void PlayableStrategy::prepare_tracks(const TrackNotes* tracks, std::size_t count) {
    scheduler_.reset();
    cursor_ = 0;
    own_->keep_columns(true);
    if (threads_ < 2 || count < 2) return;
    try {
        scheduler_ = std::make_unique<FingeringScheduler>(tuning_, tracks, count, threads_,
                                                          before_track_, positions_);
    } catch (const std::bad_alloc&) {
        // No room to share the tracks out: the run's thread fingers them one by one.
    }
    // With workers fingering ahead, the run's peak is while every thread holds a track:
    // the run's thread keeps no columns on top of it (the run groups each track again).
    if (scheduler_) own_->keep_columns(false);
}

void PlayableStrategy::begin_track(const TrackNotes& track) {
    track_ = &track.track;
    if (scheduler_ && cursor_ < scheduler_->size() &&
        &scheduler_->track(cursor_).track == &track.track) {
        const std::size_t index = cursor_++;
        const bool last = cursor_ == scheduler_->size();
        placed_ = scheduler_->take(index, *own_);
        if (last) scheduler_.reset();
        return;
    }
    own_->recycle(std::move(placed_));
    placed_ = own_->finger(track);
}

const TrackColumns* PlayableStrategy::track_columns() const { return &own_->columns(); }

const NotePlacement* PlayableStrategy::note_placements() const {
    // (A fingering short of the track's notes leaves the rest to place_column's own way.)
    return track_ && placed_.size() == track_->atoms.size() ? placed_.data() : nullptr;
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
    out.mark = Unplaced::none;
    // Most columns are small and fingered whole: a copy of fixed length, whatever their
    // number of notes, the entries past the column's left in the list's room.
    constexpr std::size_t kCopied = 8;
    if (column.count <= kCopied && column.first + kCopied <= placed_.size()) {
        out.notes.resize_for_overwrite(kCopied);
        std::memcpy(out.notes.data(), placed_.data() + column.first,
                    kCopied * sizeof(NotePlacement));
        out.notes.resize_for_overwrite(column.count);
        return;
    }
    const atom_node* atoms = track_->atoms.data() + column.first;
    out.notes.resize_for_overwrite(column.count);  // every entry is written below
    for (uint32_t i = 0; i < column.count; ++i) {
        const uint32_t index = column.first + i;
        out.notes[i] = index < placed_.size()
                           ? placed_[index]
                           : NotePlacement{-1, -1, Unplaced::no_string, atoms[i].note};
    }
}

}  // namespace fretloom
