// The bars of a piece, from its time signatures (none: 4/4 throughout), and written time:
// positions and lengths counted in units of 1/192 of a whole note, fine enough for every
// value down to a 64th and for triplets down to a 32nd's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/arrange/music_db.h"

namespace fretloom {

// A written position or length.
using Units = uint64_t;
inline constexpr Units kUnitsPerWhole = 192;
inline constexpr Units kUnitsPerQuarter = kUnitsPerWhole / 4;
// A position or length as a double: exact, the same as double(units), and cheaper (written
// positions stay far below 2^63, where a signed conversion does it in one step).
inline double as_double(Units units) { return static_cast<double>(static_cast<int64_t>(units)); }
// The whole units of a position that is not negative (its floor), the same way round.
inline Units whole_units(double position) {
    return static_cast<Units>(static_cast<int64_t>(position));
}

struct Bar {
    uint64_t index = 0;     // counted from 0
    uint32_t tick = 0;      // the first tick of the bar
    uint32_t end_tick = 0;  // one past its last
    Units unit = 0;         // written position of its start
    Units units = 0;        // written length (shorter than the meter says where a new time
                            // signature cuts it short)
    uint8_t numerator = 4;
    uint8_t denominator = 4;
    bool new_meter = false;  // the first bar, or the first under a new time signature
};

// The file's time signatures as the bars follow them: one at tick 0 (4/4 when the file
// sets none there), then each later change, a change at the tick of the one before it
// replacing it.
std::vector<TimeSignatureEvent> meter_changes(const std::vector<TimeSignatureEvent>& file);

// Bars are worked out from the meter's changes when asked for, never stored one by one (a
// file may leave a long silence).
class Meter {
public:
    // `division`: ticks per quarter note, as ticks_per_quarter gives it. One bar to start.
    Meter(const std::vector<TimeSignatureEvent>& file, uint32_t division);

    uint32_t division() const { return division_; }
    const std::vector<TimeSignatureEvent>& changes() const { return changes_; }
    // Adds bars (of the meter in force there) until they hold `unit`, or until `unit` is
    // where the last bar ends.
    void cover(Units unit);
    uint64_t bar_count() const { return bar_count_; }
    Bar bar(uint64_t index) const;
    // The bar holding a written position or a tick (past the last bar: where it would be).
    uint64_t bar_at_unit(Units unit) const;
    // The index and written span of the bar holding `unit`: bar(bar_at_unit(unit))'s index,
    // unit and units, without the ticks that bar() also works out.
    struct BarSpan {
        uint64_t index;
        Units unit;
        Units units;
    };
    BarSpan bar_span_at(Units unit) const;
    uint64_t bar_at_tick(uint32_t tick) const;
    // The first bar after `index` under another time signature (none: the largest index).
    uint64_t next_meter_bar(uint64_t index) const;
    // The written position of a tick, not rounded, and the tick of a position (rounded down).
    double units_at(uint32_t tick) const { return tick * (double(kUnitsPerQuarter) / division_); }
    uint32_t tick_at_unit(Units unit) const;

private:
    // A run of bars under one time signature.
    struct Segment {
        uint32_t tick;
        Units unit;
        uint8_t numerator;
        uint8_t denominator;
        uint64_t first_bar;
        Units bar_units() const { return numerator * kUnitsPerWhole / denominator; }
    };
    const Segment& segment_of_bar(uint64_t index) const;
    // The unit where segment `s` ends (the next one's start; none: never).
    Units segment_end(std::size_t s) const;

    uint32_t division_;
    std::vector<TimeSignatureEvent> changes_;
    std::vector<Segment> segments_;
    uint64_t bar_count_ = 1;
};

// Ticks per quarter note for written time: the header's division, or for a division in
// time-code frames the ticks of half a second (a quarter at 120 a minute); never 0.
uint32_t ticks_per_quarter(uint32_t division);

}  // namespace fretloom
