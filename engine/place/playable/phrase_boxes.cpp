#include "engine/place/playable/phrase_boxes.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/place/playable/fingering_costs.h"
#include "engine/place/playable/window_lanes.h"

namespace fretloom {

namespace {

bool in_box(int fret, int box) { return fret >= box && fret < box + limit::kMaxSpan; }

}  // namespace

PhrasePlanner::PhrasePlanner(const CandidateFinder& finder, const Tuning& tuning)
    : finder_(finder), tuning_(tuning) {
    for (int pitch = 0; pitch < kPitches; ++pitch)
        reach_table_[pitch] = reach_from_nut(static_cast<int16_t>(pitch));
}

// The lowest fret of `pitch` in each box from the nut up, and the boxes that hold it.
PhrasePlanner::Reach PhrasePlanner::reach_from_nut(int16_t pitch) const {
    Reach r;
    r.frets.fill(-1);
    for (int s = 0; s < tuning_.strings; ++s) {
        const int fret = fret_on(pitch, s);
        if (fret < 0) continue;
        for (int p = std::max(0, fret - limit::kMaxSpan + 1); p <= fret; ++p)
            if (r.frets[p] < 0 || fret < r.frets[p]) r.frets[p] = static_cast<int8_t>(fret);
    }
    r.boxes = 0;
    for (int p = 0; p < kBoxPositions; ++p) r.boxes |= uint32_t{r.frets[p] >= 0} << p;
    return r;
}

const PhrasePlanner::Reach& PhrasePlanner::reach_of(int16_t pitch) {
    if (pitch >= 0 && pitch < kPitches) return reach_table_[pitch];
    other_reach_ = reach_from_nut(pitch);
    return other_reach_;
}

// The fret of `pitch` on string `s`, -1 where the string cannot fret it.
int PhrasePlanner::fret_on(int16_t pitch, int s) const {
    const int fret = pitch - tuning_.sounding_open(s);
    return fret >= 1 && fret <= finder_.top_fret() ? fret : -1;
}

// The slide between the box of note `last` and the next box, from note `last + 1` on: a
// monotone run along one string, from a note of it in the first box to one in the second.
// Marks the notes between those two with the string; the highest string wins a tie of
// equally short slides.
void PhrasePlanner::plan_slide(const std::vector<int16_t>& pitches, std::size_t last) {
    PhrasePlan& plan = plan_;
    const int from_box = plan.box[last], to_box = plan.box[last + 1];
    const int direction = to_box > from_box ? 1 : -1;
    const auto steps_on = [&](std::size_t i) {  // from note i to i + 1, in the move's way
        const int step = (pitches[i + 1] - pitches[i]) * direction;
        return step > 0 && step <= limit::kSlideStep;
    };
    std::size_t best_from = 0, best_to = 0;
    int best_string = -1;
    for (int s = 0; s < tuning_.strings; ++s) {
        // Back from `last` to a note on s in the first box, on to one in the second.
        std::size_t a = last + 1;
        for (std::size_t i = last + 1; i-- > 0;) {
            const int fret = fret_on(pitches[i], s);
            if (fret < 0) break;
            if (in_box(fret, from_box) && plan.box[i] == from_box) {
                a = i;
                break;
            }
            if (i == 0 || !steps_on(i - 1)) break;
        }
        if (a > last) continue;
        std::size_t b = last;
        for (std::size_t i = last + 1; i < pitches.size(); ++i) {
            const int fret = fret_on(pitches[i], s);
            if (fret < 0) break;
            if (in_box(fret, to_box) && plan.box[i] == to_box) {
                b = i;
                break;
            }
            if (i + 1 == pitches.size() || !steps_on(i)) break;
        }
        if (b <= last) continue;
        bool slides = true;  // every step of it moves the finger a few frets the same way
        for (std::size_t i = a; i < b && slides; ++i) slides = steps_on(i);
        if (slides && (best_string < 0 || b - a < best_to - best_from)) {
            best_string = s;
            best_from = a;
            best_to = b;
        }
    }
    if (best_string < 0) return;
    for (std::size_t i = best_from; i <= best_to; ++i) {
        plan.slide[i] = static_cast<int8_t>(best_string);
        if (i != best_from && i != best_to) plan.box[i] = -1;
    }
}

const PhrasePlan& PhrasePlanner::plan(const std::vector<int16_t>& pitches, uint32_t common) {
    const std::size_t n = pitches.size();
    PhrasePlan& plan = plan_;
    plan.slide.assign(n, -1);
    const int lowest_common = common != 0 ? __builtin_ctz(common) : cost::kUpTheNeck;
    const int floor = std::min(lowest_common, cost::kUpTheNeck);
    // Every note is at its lowest fret in the lowest box that holds them all, so a phrase
    // that has one from the floor up stays in it; so does one with too few notes below it
    // for a box of their own.
    const uint32_t below = (1u << lowest_common) - (1u << floor);
    std::size_t lower = 0;
    for (const int16_t pitch : pitches) lower += (finder_.positions(pitch) & below) != 0;
    if (lower < limit::kShortestEnd) {
        plan.box.assign(n, static_cast<int8_t>(lowest_common));
        return plan;
    }
    // Each note's lowest fret in each box from the floor up, and the boxes that hold it.
    std::vector<BoxFrets>& frets = frets_;
    frets.resize(n);
    reach_.resize(n);
    // (The frets below the floor are left: boxes() reads none below its lowest box.)
    for (std::size_t i = 0; i < n; ++i) {
        const Reach& r = reach_of(pitches[i]);
        frets[i] = r.frets;
        reach_[i] = r.boxes & ~((1u << floor) - 1);
    }
    boxes(frets, reach_, floor, finder_.top_fret());

    // The boxes' stretches of notes, [first, end) each.
    auto& stretches = stretches_;
    stretches.clear();
    for (std::size_t i = 0; i < n; ++i)
        if (i == 0 || plan.box[i] != plan.box[i - 1])
            stretches.emplace_back(i, i + 1);
        else
            stretches.back().second = i + 1;
    // Coming down, the hand lands in the lowest box that holds the rest of the line; the
    // notes before that, which kept the box higher, are the slide's.
    for (std::size_t k = 1; k < stretches.size(); ++k) {
        const auto [first, end] = stretches[k];
        if (end - first < 2 || plan.box[first] < 0 || plan.box[first] > plan.box[first - 1])
            continue;
        // The lowest box holding the notes from some j on (j past the stretch's first).
        uint32_t rest = ~0u;
        int lowest = plan.box[first];
        for (std::size_t j = end; j-- > first + 1;) {
            rest &= reach_[j];
            if (rest == 0) break;
            lowest = std::min(lowest, __builtin_ctz(rest));
        }
        if (lowest < plan.box[first])
            std::fill(plan.box.begin() + static_cast<long>(first),
                      plan.box.begin() + static_cast<long>(end), static_cast<int8_t>(lowest));
    }
    // A box taken for a few notes is not worth the move where one box holds the phrase:
    // a lick of its own in the middle, a figure at the start or the end.
    if (common != 0) {
        bool brief = false;
        for (std::size_t k = 0; k < stretches.size() && stretches.size() > 1; ++k) {
            const bool inside = k > 0 && k + 1 < stretches.size();
            const std::size_t notes = stretches[k].second - stretches[k].first;
            brief |= notes < (inside ? limit::kShortestExcursion : limit::kShortestEnd);
        }
        if (brief) std::fill(plan.box.begin(), plan.box.end(), static_cast<int8_t>(lowest_common));
    }
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (plan.box[i] >= 0 && plan.box[i + 1] >= 0 && plan.box[i] != plan.box[i + 1])
            plan_slide(pitches, i);
    return plan;
}

const std::vector<int8_t>& PhrasePlanner::boxes(const std::vector<BoxFrets>& frets,
                                                const std::vector<uint32_t>& reach, int lowest,
                                                int highest) {
    const std::size_t n = frets.size();
    from_.resize(n);
    const uint32_t in_range =
        (highest + 1 >= 32 ? ~0u : (1u << (highest + 1)) - 1) & ~((1u << lowest) - 1);
    int box = quick_boxes_ && highest < window_lanes::kLanes
                  ? quick_ways(frets, reach, lowest, highest, in_range)
                  : full_ways(frets, reach, lowest, highest, in_range);
    // Back through the notes from the cheapest last box.
    std::vector<int8_t>& boxes = plan_.box;
    boxes.assign(n, -1);
    for (std::size_t i = n; i-- > 0;) {
        if (from_[i][box] < 0) continue;  // a free note
        boxes[i] = static_cast<int8_t>(box);
        box = from_[i][box];
    }
    return boxes;
}

// cost[p]: the cheapest way through the notes so far ending in box p; from_[i][p] the box
// of the note before on it. The cheapest last box, the lowest of equal ones.
int PhrasePlanner::full_ways(const std::vector<BoxFrets>& frets, const std::vector<uint32_t>& reach,
                             int lowest, int highest, uint32_t in_range) {
    constexpr int32_t kNever = INT32_MAX / 4;
    std::vector<BoxFrets>& from = from_;
    std::array<int32_t, kBoxPositions> cost;
    cost.fill(kNever);
    std::fill(cost.begin() + lowest, cost.begin() + highest + 1, 0);
    // Past the boxes, kNever throughout, so that a note's costs replace the whole row.
    std::array<int32_t, kBoxPositions> moved;
    std::array<int8_t, kBoxPositions> moved_from;
    moved.fill(kNever);
    for (std::size_t i = 0; i < frets.size(); ++i) {
        from[i].fill(-1);
        if ((reach[i] & in_range) == 0) continue;  // a free note: the boxes carry over it
        // The cheapest box before, moved to p: the nearest best, by a pass each way.
        for (int p = lowest; p <= highest; ++p) {
            moved[p] = cost[p];
            moved_from[p] = static_cast<int8_t>(p);
            if (p > lowest && moved[p - 1] + cost::kBoxMovePerFret < moved[p]) {
                moved[p] = moved[p - 1] + cost::kBoxMovePerFret;
                moved_from[p] = moved_from[p - 1];
            }
        }
        for (int p = highest - 1; p >= lowest; --p)
            if (moved[p + 1] + cost::kBoxMovePerFret < moved[p]) {
                moved[p] = moved[p + 1] + cost::kBoxMovePerFret;
                moved_from[p] = moved_from[p + 1];
            }
        for (int p = lowest; p <= highest; ++p) {
            const int fret = frets[i][p];
            if (fret < 0) {
                moved[p] = kNever;  // this note's cost of box p, in place
                continue;
            }
            int32_t best = cost[p];
            int8_t came = static_cast<int8_t>(p);
            if (moved_from[p] != p && moved[p] + cost::kBoxMove < best) {
                best = moved[p] + cost::kBoxMove;
                came = moved_from[p];
            }
            moved[p] = best + cost::kBoxPerFret * fret;
            from[i][p] = came;
        }
        cost = moved;
    }
    return static_cast<int>(std::min_element(cost.begin(), cost.end()) - cost.begin());
}

// full_ways' costs, every box at once in the lanes of window_lanes.h, less their least
// after each note. From the least, a way in costs at most the width of the lanes in
// travel, a move and a fret more (kNear), so that a box the note cannot take is held at
// kFar: dearer than every way that counts, and every comparison with it comes out as
// with kNever. The way into p from below is the most of (pf * q - cost[q]) over q up to
// p, taken from p's travel (the nearest of equal ones: the key's low bits hold q); from
// above, the least of (moved[q] + pf * q) over q from p on, less p's, keeping the box the
// way below came from (which rises with q, so that the least key is the nearest too).
int PhrasePlanner::quick_ways(const std::vector<BoxFrets>& frets,
                              const std::vector<uint32_t>& reach, int lowest, int highest,
                              uint32_t in_range) {
    using namespace window_lanes;
    constexpr int16_t kNear = (kLanes - 1) * cost::kBoxMovePerFret + 2 * cost::kBoxMove +
                              cost::kBoxPerFret * kTopFretFromNut,
                      kFar = 4 * kNear;
    static_assert(kNear < kFar - 2 * kNear &&
                  (kFar + kLanes * cost::kBoxMovePerFret) * 32 + kIndexMask < INT16_MAX);
    using Bytes = int8_t __attribute__((vector_size(kPerVector)));
    static_assert(kPerVector == 8);
    Registers lane, inside, cost, travel;
    for (int k = 0; k < kVectors; ++k) {
        lane.v[k] = Vector{0, 1, 2, 3, 4, 5, 6, 7} + static_cast<int16_t>(k * kPerVector);
        inside.v[k] = (lane.v[k] >= static_cast<int16_t>(lowest)) &
                      (lane.v[k] <= static_cast<int16_t>(highest));
        cost.v[k] = kFar & ~inside.v[k];
        travel.v[k] = lane.v[k] * cost::kBoxMovePerFret;
    }
    const Vector index_mask = Vector{} + static_cast<int16_t>(kIndexMask);
    const Vector low_guard = Vector{} + int16_t{INT16_MIN}, high_guard = Vector{} + INT16_MAX;
    for (std::size_t i = 0; i < frets.size(); ++i) {
        from_[i].fill(-1);
        if ((reach[i] & in_range) == 0) continue;  // a free note: the boxes carry over it
        Registers below, above, next;
        for (int k = 0; k < kVectors; ++k) {
            const Vector key = ((travel.v[k] - cost.v[k]) << kIndexBits) | lane.v[k];
            below.v[k] = (key & inside.v[k]) | (low_guard & ~inside.v[k]);
        }
        scan<true>(below);
        for (int k = 0; k < kVectors; ++k) {
            const Vector way = travel.v[k] - (below.v[k] >> kIndexBits);
            const Vector key = ((way + travel.v[k]) << kIndexBits) | (below.v[k] & index_mask);
            above.v[k] = (key & inside.v[k]) | (high_guard & ~inside.v[k]);
        }
        scan<false>(above);
        for (int k = 0; k < kVectors; ++k) {
            const Vector moved = (above.v[k] >> kIndexBits) - travel.v[k] + cost::kBoxMove;
            const Vector moved_from = above.v[k] & index_mask;
            const Vector move = (moved_from != lane.v[k]) & (moved < cost.v[k]);
            const Vector best = cost.v[k] ^ ((moved ^ cost.v[k]) & move);
            const Vector came = lane.v[k] ^ ((moved_from ^ lane.v[k]) & move);
            Bytes fret_bytes;
            std::memcpy(&fret_bytes, frets[i].data() + k * kPerVector, sizeof fret_bytes);
            const Vector fret = __builtin_convertvector(fret_bytes, Vector);
            const Vector takes = (fret >= 0) & inside.v[k];
            next.v[k] = ((best + fret * cost::kBoxPerFret) & takes) | (kFar & ~takes);
            const Bytes from = __builtin_convertvector((came & takes) | ~takes, Bytes);
            std::memcpy(from_[i].data() + k * kPerVector, &from, sizeof from);
        }
        Vector least_cost = least(least(next.v[0], next.v[1]), next.v[2]);
        least_cost = least(least_cost, spread_least(least_cost));
        for (int k = 0; k < kVectors; ++k)
            cost.v[k] = least(next.v[k] - least_cost, Vector{} + kFar);
    }
    // The cheapest last box, the lowest of equal ones: the least of the keys of cost and box.
    Vector key[kVectors];
    for (int k = 0; k < kVectors; ++k) key[k] = (cost.v[k] << kIndexBits) | lane.v[k];
    return spread_least(least(least(key[0], key[1]), key[2]))[0] & kIndexMask;
}

}  // namespace fretloom
