// The notes of one track grouped in time: each column is a run of notes that start
// together (or within a strum window), with its tick and its bar.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/arrange/music_db.h"

namespace fretloom {

struct Column {
    uint32_t first = 0;  // index of the column's first note in the track's atoms
    uint32_t count = 0;  // its notes, atoms[first .. first + count)
    uint32_t tick = 0;   // absolute tick of its first note (from the track's start)
    uint32_t bar = 0;    // 0-based measure of four quarter notes; 0 when division is 0
    uint32_t span = 0;   // ticks from its first note to its last (0 but in a strum window)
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

}  // namespace fretloom
