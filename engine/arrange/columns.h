// The notes of one track grouped in time: each column is a run of notes that start
// together (or within a strum window), with its tick and its bar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/arrange/music_db.h"

namespace fretloom {

struct Column {
    uint32_t first = 0;  // index of the column's first note in the track's atoms
    uint32_t count = 0;  // its notes, atoms[first .. first + count)
    uint32_t tick = 0;   // absolute tick of its first note (from the track's start)
    uint32_t bar = 0;    // 0-based measure of four quarter notes; 0 when division is 0
    uint32_t span = 0;   // ticks from its first note to its last (0 but in a strum window)

    bool operator==(const Column&) const = default;
};

// Whether a note `dt` ticks after the one at `tick` joins the column that starts at
// `column_tick`: a note stored with a delta time of 0 always does (the documented report,
// a window of 0 ticks); a wider window also takes notes starting within `window` ticks of
// the column's first note.
inline bool joins_column(uint32_t dt, uint32_t tick, uint32_t column_tick, uint32_t window) {
    return dt == 0 || (window != 0 && tick + dt - column_tick <= window);
}

// tick / divisor for any 32-bit tick, by a multiplication (a division per column cost more
// than the rest of a column's grouping); 0 for a divisor of 0. Exact for every divisor
// but 1: the reciprocal, rounded up to 64 bits, carries enough bits for 32-bit ticks.
class TickDivider {
public:
    explicit TickDivider(uint32_t divisor)
        : reciprocal_(divisor > 1 ? UINT64_MAX / divisor + 1 : 0), divisor_(divisor) {}
    uint32_t operator()(uint32_t tick) const {
        if (divisor_ == 1) [[unlikely]]
            return tick;
        return static_cast<uint32_t>((static_cast<Wide>(reciprocal_) * tick) >> 64);
    }

private:
    __extension__ typedef unsigned __int128 Wide;  // (the compilers' own 128-bit type)
    uint64_t reciprocal_;
    uint32_t divisor_;
};

// Walks a track's atoms column by column, grouping them as joins_column says. The one
// place notes are grouped: the run and every strategy take their columns from it.
class ColumnBuilder {
public:
    ColumnBuilder(const track_node& track, uint32_t division, uint32_t window = 0)
        : track_(track),
          measure_(4u * division),
          bar_of_(measure_),
          window_(window),
          tick_(track.first_tick) {}

    // The next column, false after the last.
    bool next(Column& column) { return next(&column, 1) == 1; }
    // The next columns, up to `max` of them; how many (0 after the last).
    std::size_t next(Column* columns, std::size_t max);

private:
    const track_node& track_;
    const uint32_t measure_;  // 4 quarter notes; 0 when the file gives 0 ticks per quarter
    const TickDivider bar_of_;
    const uint32_t window_;
    std::size_t index_ = 0;
    uint32_t tick_ = 0;  // absolute tick of atoms[index_]
};

// A track's columns grouped once and kept, for a strategy that groups a track before the
// run writes it: the run then takes these instead of grouping the track again. They are
// ColumnBuilder's columns, all of them, in order; grouped_as() tells whether they are the
// ones a ColumnBuilder over that track, division and window would give, which holds while
// the track's notes are not changed (the run never changes a track after reading it).
class TrackColumns {
public:
    // Hands every column of `track` to on_batch(const Column*, std::size_t), batch by
    // batch, as ColumnBuilder groups them, keeping none.
    template <class OnBatch>
    static void walk(const track_node& track, uint32_t division, uint32_t window,
                     OnBatch&& on_batch) {
        ColumnBuilder builder(track, division, window);
        constexpr std::size_t kBatch = 256;
        Column batch[kBatch];
        while (std::size_t got = builder.next(batch, kBatch))
            on_batch(static_cast<const Column*>(batch), got);
    }
    // Groups `track` anew and keeps its columns (what was kept before is dropped, its room
    // kept), handing each batch to on_batch as walk() does, while it is fresh.
    template <class OnBatch>
    void group(const track_node& track, uint32_t division, uint32_t window, OnBatch&& on_batch) {
        track_ = nullptr;  // (not the track's until every column is in)
        columns_.clear();
        // Room for the most (every note a column of its own): no copies of regrowing, and
        // the pages never written cost no memory.
        columns_.reserve(track.atoms.size());
        walk(track, division, window, [&](const Column* batch, std::size_t got) {
            columns_.insert(columns_.end(), batch, batch + got);
            on_batch(batch, got);
        });
        track_ = &track;
        atoms_ = track.atoms.data();
        notes_ = track.atoms.size();
        first_tick_ = track.first_tick;
        division_ = division;
        window_ = window;
    }
    void group(const track_node& track, uint32_t division, uint32_t window) {
        group(track, division, window, [](const Column*, std::size_t) {});
    }
    bool grouped_as(const track_node& track, uint32_t division, uint32_t window) const {
        return track_ == &track && atoms_ == track.atoms.data() && notes_ == track.atoms.size() &&
               first_tick_ == track.first_tick && division_ == division && window_ == window;
    }
    // Whether the columns are the ones a fresh ColumnBuilder gives (for checks and tests).
    bool equal_to_fresh_grouping() const;

    const Column* data() const { return columns_.data(); }
    std::size_t size() const { return columns_.size(); }
    const Column& operator[](std::size_t i) const { return columns_[i]; }

private:
    const track_node* track_ = nullptr;
    const atom_node* atoms_ = nullptr;
    std::size_t notes_ = 0;
    uint32_t first_tick_ = 0;
    uint32_t division_ = 0;
    uint32_t window_ = 0;
    std::vector<Column> columns_;
};

}  // namespace fretloom
