/*
 * Lays time signature events out as segments, then works out bars from them on demand. The
 * constructor passes the events through meter_changes and gives each segment its tick, its rounded
 * unit and its first bar number; the lookups binary-search one of these three and divide by the
 * bar length. This relies on events in tick order, a first segment at zero in all three, and all
 * three rising strictly after it.
 */
#include "engine/arrange/meter.h"

#include <algorithm>
#include <limits>

namespace fretloom {

std::vector<TimeSignatureEvent> meter_changes(const std::vector<TimeSignatureEvent>& file) {
    std::vector<TimeSignatureEvent> changes{{0, 4, 4}};
    for (const TimeSignatureEvent& e : file) {
        TimeSignatureEvent& last = changes.back();
        if (e.tick == last.tick)
            last = e;
        else if (e.numerator != last.numerator || e.denominator != last.denominator)
            changes.push_back(e);
    }
    // (A change at a tick that replaced the one before may now repeat the one before that.)
    std::vector<TimeSignatureEvent> out;
    // Two changes at one tick can cancel out: 4/4, then 3/4 and 4/4 both at tick 480, leave 4/4
    // twice in a row, and this pass drops the second.
    for (const TimeSignatureEvent& e : changes)
        if (out.empty() || e.numerator != out.back().numerator ||
            e.denominator != out.back().denominator)
            out.push_back(e);
    return out;
}

uint32_t ticks_per_quarter(uint32_t division) {
    if (static_cast<int16_t>(division) < 0) {
        // The high byte is minus the frames a second: 0xE728 means 25 frames of 40 ticks, 1000
        // ticks a second, so 500 a quarter.
        const int frames = -static_cast<int8_t>(division >> 8 & 0xFF);
        const uint32_t per_second = static_cast<uint32_t>(frames == 29 ? 30 : frames);
        return std::max<uint32_t>(1, per_second * (division & 0xFF) / 2);
    }
    return std::max<uint32_t>(1, division);
}

Meter::Meter(const std::vector<TimeSignatureEvent>& file, uint32_t division)
    : division_(std::max<uint32_t>(division, 1)), changes_(meter_changes(file)) {
    for (const TimeSignatureEvent& c : changes_) {
        const Units unit = (uint64_t{c.tick} * kUnitsPerQuarter + division_ / 2) / division_;
        if (!segments_.empty()) {
            Segment& last = segments_.back();
            if (unit <= last.unit) {  // too close to the one before to hold a bar of it
                // The segment keeps its tick and unit and takes only the new signature, so units
                // stay strictly rising and each earlier segment holds at least one bar.
                last.numerator = c.numerator;
                last.denominator = c.denominator;
                continue;
            }
            const Units length = last.bar_units();
            // Rounded up so that a bar cut short still counts: 4/4 from unit 0 with a change at
            // unit 480 gives (480 + 191) / 192 = 3 bars, the third 96 units long.
            const uint64_t bars = (unit - last.unit + length - 1) / length;
            segments_.push_back({c.tick, unit, c.numerator, c.denominator, last.first_bar + bars});
            continue;
        }
        segments_.push_back({c.tick, unit, c.numerator, c.denominator, 0});
    }
}

const Meter::Segment& Meter::segment_of_bar(uint64_t index) const {
    auto it = std::upper_bound(segments_.begin(), segments_.end(), index,
                               [](uint64_t i, const Segment& s) { return i < s.first_bar; });
    return *(it - 1);
}

Units Meter::segment_end(std::size_t s) const {
    return s + 1 < segments_.size() ? segments_[s + 1].unit : std::numeric_limits<Units>::max();
}

Bar Meter::bar(uint64_t index) const {
    const Segment& seg = segment_of_bar(index);
    const auto s = static_cast<std::size_t>(&seg - segments_.data());
    const uint64_t k = index - seg.first_bar;
    const Units length = seg.bar_units();
    Bar bar;
    bar.index = index;
    bar.unit = seg.unit + k * length;
    const Units end = std::min(bar.unit + length, segment_end(s));
    bar.units = end - bar.unit;
    bar.numerator = seg.numerator;
    bar.denominator = seg.denominator;
    bar.new_meter = k == 0;
    bar.tick = k == 0 ? seg.tick : tick_at_unit(bar.unit);
    // A change that ends the bar supplies its own tick, because converting its rounded unit back
    // could leave a gap or an overlap with the next bar.
    bar.end_tick = end == segment_end(s) ? segments_[s + 1].tick : tick_at_unit(end);
    return bar;
}

uint64_t Meter::next_meter_bar(uint64_t index) const {
    auto it = std::upper_bound(segments_.begin(), segments_.end(), index,
                               [](uint64_t i, const Segment& s) { return i < s.first_bar; });
    return it == segments_.end() ? std::numeric_limits<uint64_t>::max() : it->first_bar;
}

uint64_t Meter::bar_at_unit(Units unit) const {
    auto it = std::upper_bound(segments_.begin(), segments_.end(), unit,
                               [](Units u, const Segment& s) { return u < s.unit; });
    if (it == segments_.begin()) return 0;
    const Segment& seg = *(it - 1);
    return seg.first_bar + (unit - seg.unit) / seg.bar_units();
}

Meter::BarSpan Meter::bar_span_at(Units unit) const {
    auto it = std::upper_bound(segments_.begin(), segments_.end(), unit,
                               [](Units u, const Segment& s) { return u < s.unit; });
    // (The first segment starts at unit 0.)
    const auto s = static_cast<std::size_t>(it - segments_.begin()) - 1;
    const Segment& seg = segments_[s];
    const Units length = seg.bar_units();
    const uint64_t k = (unit - seg.unit) / length;
    const Units start = seg.unit + k * length;
    const Units end = std::min(start + length, segment_end(s));
    return {seg.first_bar + k, start, end - start};
}

uint64_t Meter::bar_at_tick(uint32_t tick) const {
    auto it = std::upper_bound(segments_.begin(), segments_.end(), tick,
                               [](uint32_t t, const Segment& s) { return t < s.tick; });
    const Segment& seg = *(it - 1);  // the first segment starts at tick 0
    const uint64_t per_bar_times_den = uint64_t{division_} * 4 * seg.numerator;
    // This divides ticks, while first_bar came from rounded units, so the result can overrun the
    // segment: at 480 ticks a quarter, a change at tick 1924 rounds to unit 192, bar 1, yet tick
    // 1922 of the 4/4 before it also gives 1 and must be pulled back to 0.
    uint64_t index =
        seg.first_bar + uint64_t{tick - seg.tick} * seg.denominator / per_bar_times_den;
    // A bar cut short by the next time signature ends where that one starts.
    if (it != segments_.end() && index >= it->first_bar) index = it->first_bar - 1;
    return index;
}

uint32_t Meter::tick_at_unit(Units unit) const {
    auto it = std::upper_bound(segments_.begin(), segments_.end(), unit,
                               [](Units u, const Segment& s) { return u < s.unit; });
    const Segment& seg = it == segments_.begin() ? segments_.front() : *(it - 1);
    const Units from = unit > seg.unit ? unit - seg.unit : 0;
    const uint64_t tick = seg.tick + from * division_ / kUnitsPerQuarter;
    return static_cast<uint32_t>(std::min<uint64_t>(tick, std::numeric_limits<uint32_t>::max()));
}

void Meter::cover(Units unit) {
    const uint64_t index = bar_at_unit(unit);
    // A unit right at a bar's start needs no bar after it: in 4/4, unit 384 needs 2 bars and unit
    // 385 needs 3. Unit 0 still needs one.
    const uint64_t needed = index > 0 && bar(index).unit == unit ? index : index + 1;
    bar_count_ = std::max(bar_count_, needed);
}

}  // namespace fretloom
