#include "engine/arrange/beat_grid.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fretloom {

namespace {

// For a beat divided in d (up to 48) where that makes a whole step: the step, and its
// inverse d / 48; a step of 0 for any other d.
struct WholeStep {
    Units step;
    double per_unit;
};
constexpr auto kWholeSteps = [] {
    std::array<WholeStep, kUnitsPerQuarter + 1> steps{};
    for (Units d = 1; d <= kUnitsPerQuarter; ++d)
        if (kUnitsPerQuarter % d == 0)
            steps[d] = {kUnitsPerQuarter / d, double(d) / kUnitsPerQuarter};
    return steps;
}();

// The point of a grid of whole steps nearest `offset` (from the beat's start, not
// negative), the earlier of two as near. k * step is whole and exact. The offset is within
// the beat, and offset * (d / 48) may differ from offset / step in the last place only,
// which moves the rounding only for an offset within the tie window below of a point
// halfway, where either way gives the earlier point.
inline Units whole_point(Units beat_start, Units beat_length, const WholeStep& whole,
                         double offset) {
    Units k = whole_units(offset * whole.per_unit + 0.5);  // (floor: not negative)
    if (k > 0 && std::fabs(offset - (as_double(k) - 0.5) * as_double(whole.step)) < 1e-9) k -= 1;
    return beat_start + std::min(k * whole.step, beat_length);
}

struct Division {
    int count;
    double cost;  // in squared units: what a finer grid must save to be chosen
};
// Simplest first: where two fit as well, the simpler is kept. (Each a whole step.)
constexpr Division kDivisions[] = {{1, 0}, {2, 4}, {4, 16}, {3, 14}, {8, 40}, {6, 36}, {12, 80}};

}  // namespace

BeatGrid::Beat BeatGrid::beat_of(double position, Cursor& cursor) const {
    const Units at = position <= 0 ? 0 : whole_units(position);
    // (A beat lies within one bar, so every position in it finds it.)
    const Beat& last = cursor.beat;
    if (at >= last.start && at - last.start < last.length) return last;
    Meter::BarSpan& bar = cursor.bar;
    if (at < bar.unit || at - bar.unit >= bar.units) bar = meter_.bar_span_at(at);
    const Units start = bar.unit + (at - bar.unit) / kUnitsPerQuarter * kUnitsPerQuarter;
    const Units bar_end = bar.unit + bar.units;
    cursor.beat = Beat{start, std::min(kUnitsPerQuarter, bar_end - start)};
    return cursor.beat;
}

Units BeatGrid::nearest(const Beat& beat, int divisions, double position) {
    const double offset = std::max(0.0, position - as_double(beat.start));
    if (divisions > 0 && static_cast<Units>(divisions) <= kUnitsPerQuarter &&
        kWholeSteps[static_cast<std::size_t>(divisions)].step)  // every division chosen
        return whole_point(beat.start, beat.length,
                           kWholeSteps[static_cast<std::size_t>(divisions)], offset);
    const double step = double(kUnitsPerQuarter) / divisions;
    double k = std::floor(offset / step + 0.5);
    // (A tie rounds up above; take the earlier point instead.)
    if (std::fabs(offset - (k - 0.5) * step) < 1e-9) k -= 1;
    return beat.start + std::min(static_cast<Units>(std::llround(k * step)), beat.length);
}

BeatGrid::BeatGrid(const Meter& meter, const std::vector<double>& onsets,
                   std::vector<Units>* snapped)
    : meter_(meter) {
    // In order (as a track's onsets are unless its clock wrapped), each beat's onsets are
    // together, and the points of the grid chosen for it are each onset's snap().
    const bool in_order = std::is_sorted(onsets.begin(), onsets.end());
    if (snapped) snapped->resize(onsets.size());
    std::vector<Units> points;  // the nearest points on the grid being tried
    std::vector<Units> best_points;
    std::vector<double> offsets;  // of the beat's onsets from its start, as nearest() has them
    std::size_t i = 0;
    while (i < onsets.size()) {
        const Beat beat = beat_of(onsets[i], onset_);
        std::size_t j = i;
        while (j < onsets.size() && onsets[j] < as_double(beat.start + beat.length)) ++j;
        if (j == i) j = i + 1;  // (an onset past a beat's end by rounding)
        points.resize(j - i);
        offsets.resize(j - i);
        for (std::size_t k = i; k < j; ++k)
            offsets[k - i] = std::max(0.0, onsets[k] - as_double(beat.start));
        int best = 1;
        double best_cost = 0;
        bool first = true;
        for (const Division& d : kDivisions) {
            // A sum of squares only grows: once it reaches the best, this grid has lost.
            if (!first && d.cost >= best_cost) continue;
            double cost = d.cost;
            const WholeStep& whole = kWholeSteps[static_cast<std::size_t>(d.count)];
            double square = 0;  // the miss of the onset before, squared
            for (std::size_t k = i; k < j && (first || cost < best_cost); ++k) {
                // (A chord's notes share their onset, and so its point.)
                if (k > i && onsets[k] == onsets[k - 1]) {
                    points[k - i] = points[k - i - 1];
                } else {
                    points[k - i] = whole_point(beat.start, beat.length, whole, offsets[k - i]);
                    const double miss = onsets[k] - as_double(points[k - i]);
                    square = miss * miss;
                }
                cost += square;
            }
            if (first || cost < best_cost) {
                best = d.count;
                best_cost = cost;
                first = false;
                points.swap(best_points);
                points.resize(j - i);
            }
        }
        chosen_.emplace_back(beat.start, best);
        if (snapped && in_order)
            std::copy(best_points.begin(), best_points.begin() + (j - i),
                      snapped->begin() + static_cast<std::ptrdiff_t>(i));
        i = j;
    }
    // (Onsets out of order, where a track's clock wrapped, leave beats out of order: the
    // first choice for a beat counts.)
    auto earlier = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(chosen_.begin(), chosen_.end(), earlier))
        std::stable_sort(chosen_.begin(), chosen_.end(), earlier);
    chosen_.erase(std::unique(chosen_.begin(), chosen_.end(),
                              [](const auto& a, const auto& b) { return a.first == b.first; }),
                  chosen_.end());
    if (snapped && !in_order)
        for (std::size_t k = 0; k < onsets.size(); ++k) (*snapped)[k] = snap(onsets[k]);
}

int BeatGrid::divisions(Units beat_start) const { return divisions(beat_start, onset_); }

int BeatGrid::divisions(Units beat_start, Cursor& cursor) const {
    // The entry found last, or one of its neighbours (the next first: the walks go
    // forward), before a search.
    for (const std::size_t c : {cursor.chosen, cursor.chosen + 1, cursor.chosen - 1})
        if (c < chosen_.size() && chosen_[c].first == beat_start) {
            cursor.chosen = c;
            return chosen_[c].second;
        }
    auto it = std::lower_bound(chosen_.begin(), chosen_.end(), beat_start,
                               [](const std::pair<Units, int>& c, Units s) { return c.first < s; });
    if (it == chosen_.end() || it->first != beat_start) return 0;
    cursor.chosen = static_cast<std::size_t>(it - chosen_.begin());
    return it->second;
}

Units BeatGrid::snap(double position, int divisions_without_onsets) const {
    const Beat beat = beat_of(position, onset_);
    const int d = divisions(beat.start, onset_);
    return nearest(beat, d ? d : divisions_without_onsets, position);
}

Units BeatGrid::step(Units position, int divisions_without_onsets) const {
    const Beat beat = beat_of(as_double(position), onset_);
    const int d = divisions(beat.start, onset_);
    return kUnitsPerQuarter / static_cast<Units>(d ? d : divisions_without_onsets);
}

}  // namespace fretloom

namespace fretloom {

int BeatGrid::end_divisions(const Beat& beat, Cursor& cursor) const {
    const int d = divisions(beat.start, cursor);
    return d >= 3 ? d : 4;
}

Units BeatGrid::snap_end(double position) const {
    const Beat beat = beat_of(position, end_);
    return nearest(beat, end_divisions(beat, end_), position);
}

Units BeatGrid::end_step(Units position) const {
    const Beat beat = beat_of(as_double(position), onset_);
    return kUnitsPerQuarter / static_cast<Units>(end_divisions(beat, onset_));
}

}  // namespace fretloom
