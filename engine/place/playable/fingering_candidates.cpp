#include "engine/place/playable/fingering_candidates.h"

#include <algorithm>

#include "engine/place/playable/fingering_costs.h"
#include "engine/place/playable/string_lanes.h"

namespace fretloom {

CandidateFinder::CandidateFinder(const Tuning& tuning)
    : tuning_(tuning),
      shapes_(tuning),
      top_fret_(std::max(0, kTopFretFromNut - tuning.capo)),
      slots_(kRemembered + kPitches, Slot{kNoKey, 0, kNoAnswer}),
      answers_(std::make_unique_for_overwrite<Answer[]>(kRemembered + kPitches)),
      recent_(kRemembered / 2) {
    lowest_ = highest_ = tuning.sounding_open(0);
    for (int s = 0; s < tuning.strings; ++s) {
        lowest_ = std::min(lowest_, tuning.sounding_open(s));
        highest_ = std::max(highest_, static_cast<int16_t>(tuning.sounding_open(s) + top_fret_));
    }
    for (int pitch = 0; pitch < kPitches; ++pitch)
        positions_[pitch] = reaching_positions(static_cast<int16_t>(pitch));
}

uint32_t CandidateFinder::positions(int16_t pitch) const {
    return pitch >= 0 && pitch < kPitches ? positions_[pitch] : reaching_positions(pitch);
}

uint32_t CandidateFinder::reaching_positions(int16_t pitch) const {
    uint32_t mask = 0;
    for (int s = 0; s < tuning_.strings; ++s) {
        const int fret = pitch - tuning_.sounding_open(s);
        if (fret < 0 || fret > top_fret_) continue;
        if (fret == 0) {
            mask |= 3u;
            continue;
        }
        for (int p = std::max(1, fret - limit::kMaxSpan + 1); p <= fret; ++p) mask |= 1u << p;
    }
    return mask;
}

int16_t CandidateFinder::fold_into_range(int16_t pitch) const {
    while (pitch < lowest_) pitch = static_cast<int16_t>(pitch + 12);
    while (pitch > highest_) pitch = static_cast<int16_t>(pitch - 12);
    return pitch;
}

// A column not remembered: its fingerings searched for, into slot `at`.
void CandidateFinder::answer(std::size_t at, uint64_t key, const int16_t* pitches, int count,
                             bool octaves, bool closed_power, bool closed_voicing) {
    count_ = count;
    pitches_ = pitches;
    octaves_ = octaves;
    closed_power_ = closed_power;
    closed_voicing_ = closed_voicing;
    leaves_ = 0;
    Slot& slot = slots_[at];
    if (slot.answer == kNoAnswer) slot.answer = answers_used_++;
    out_ = answers_[slot.answer].data();
    found_ = 0;
    current_.fret.fill(-1);
    current_.note_string.fill(-1);
    current_.lo = current_.hi = -1;
    current_.strings = 0;
    shift_.fill(0);
    if (count_ > 0) search(0, 0);
    slot.key = key;
    slot.found = found_;
}

// `floor`: what the notes placed so far cost at least, whatever the others do; a branch
// that cannot get under the dearest fingering kept is not followed.
void CandidateFinder::search(int note, int32_t floor) {
    if (note == count_) {
        if (++leaves_ > limit::kMaxLeaves) return;
        bool barre = false;
        const int32_t cost = cost_of_current(barre);
        if (cost >= 0) keep(cost, barre);
        return;
    }
    if (leaves_ > limit::kMaxLeaves) return;
    static constexpr int8_t kNoShift[] = {0};
    static constexpr int8_t kShifts[] = {0, -1, 1};
    const int8_t* shifts = octaves_ ? kShifts : kNoShift;
    const int shift_count = octaves_ ? 3 : 1;
    const int8_t lo = current_.lo, hi = current_.hi;
    const int32_t bonus = count_ >= limit::kChord ? cost::kKnownShape : 0;
    // A closed grip's position is counted once, at its lowest fret (cost_of_current): a
    // fret alone says nothing of what the grip costs, so only the fretted note counts.
    const int32_t per_fret = closed_voicing_ && count_ >= limit::kChord ? 0 : cost::kPerFret;
    for (int k = 0; k < shift_count; ++k) {
        const int pitch = pitches_[note] + 12 * shifts[k];
        if (pitch < lowest_ || pitch > highest_) continue;
        shift_[note] = shifts[k];
        const int32_t shifted_floor = floor + (shifts[k] != 0 ? cost::kOctaveMove : 0);
        for (int s = 0; s < tuning_.strings; ++s) {
            if (current_.strings & (1u << s)) continue;
            const int fret = pitch - tuning_.sounding_open(s);
            if (fret < 0 || fret > top_fret_ || (fret == 0 && closed_power_)) continue;
            const int32_t branch_floor =
                shifted_floor + (fret > 0 ? per_fret * fret + cost::kPerFrettedNote : 0);
            if (!worth_keeping(std::max<int32_t>(branch_floor - bonus, 0))) continue;
            if (fret > 0) {
                const int new_lo = lo < 0 ? fret : std::min<int>(lo, fret);
                const int new_hi = std::max<int>(hi, fret);
                if (new_hi - new_lo > limit::kMaxSpan) continue;
                current_.lo = static_cast<int8_t>(new_lo);
                current_.hi = static_cast<int8_t>(new_hi);
            }
            current_.fret[s] = static_cast<int8_t>(fret);
            current_.note_string[note] = static_cast<int8_t>(s);
            current_.strings = static_cast<uint8_t>(current_.strings | (1u << s));
            search(note + 1, branch_floor);
            current_.strings = static_cast<uint8_t>(current_.strings & ~(1u << s));
            current_.fret[s] = -1;
            current_.note_string[note] = -1;
            current_.lo = lo;
            current_.hi = hi;
        }
    }
    shift_[note] = 0;
}

// The cost of the fingering in `current_` on its own; -1 when a hand cannot make it or it
// is dearer than every fingering kept.
int32_t CandidateFinder::cost_of_current(bool& barre) const {
    const Fingering& c = current_;
    int32_t cost = 0;
    int fretted = 0, at_lo = 0, open = 0;
    int32_t fret_cost = 0;            // of the frets alone
    int first_lo = -1, last_lo = -1;  // strings of the lowest fret, for a barre
    int top = -1, bottom = -1;        // strings played, highest and lowest
    for (int s = 0; s < tuning_.strings; ++s) {
        const int fret = c.fret[s];
        if (fret < 0) continue;
        if (top < 0) top = s;
        bottom = s;
        if (fret == 0) {
            ++open;
            continue;
        }
        ++fretted;
        fret_cost += cost::kPerFret * fret;
        cost += cost::kPerFrettedNote;
        if (fret == c.lo) {
            ++at_lo;
            if (first_lo < 0) first_lo = s;
            last_lo = s;
        }
    }
    // One finger can bar the lowest fret when every string under the barre is stopped
    // (an open or a silent string there makes it separate fingers).
    barre = at_lo > 1;
    for (int s = first_lo + 1; barre && s < last_lo; ++s) barre = c.fret[s] > 0;
    const int fingers = barre ? 1 + fretted - at_lo : fretted;
    if (fingers > limit::kMaxFingers) return -1;
    if (closed_power_ && !shapes_.power_chord(c.fret, tuning_.strings)) return -1;

    if (fretted > 0) {
        const int span = c.hi - c.lo;
        if (span == 4) cost += cost::kSpanOfFour;
        if (span == 5) cost += cost::kSpanOfFive;
    }
    // A closed grip is as easy up the neck as near the nut: in a track voiced in closed
    // grips a chord's position counts once, lightly, at its lowest fret, and an open
    // string costs more; elsewhere every fret counts.
    if (closed_voicing_ && count_ >= limit::kChord)
        cost +=
            cost::kClosedGripPerFret * std::max<int>(c.lo, 0) + cost::kOpenInClosedVoicing * open;
    else
        cost += fret_cost;
    if (count_ >= limit::kChord) {
        const int skipped = (bottom - top + 1) - count_;
        cost += (closed_voicing_ ? cost::kSkippedInClosedGrip : cost::kSkippedString) * skipped;
    }
    for (int i = 0; i < count_; ++i) {
        if (shift_[i] != 0) cost += cost::kOctaveMove;
        const int pi = pitches_[i] + 12 * shift_[i];
        for (int j = i + 1; j < count_; ++j) {
            const int pj = pitches_[j] + 12 * shift_[j];
            // String numbers grow downwards in pitch: the higher note must sit on the
            // lower-numbered string.
            if ((pi < pj) != (c.note_string[i] > c.note_string[j]) && pi != pj)
                cost += cost::kCrossedStrings;
        }
    }
    // Every cost above is at least zero; the shape's bonus comes off last, and only when
    // the fingering could be kept with it (looking the grip up is the dearest part).
    const int32_t bonus = count_ >= limit::kChord ? cost::kKnownShape : 0;
    if (!worth_keeping(std::max<int32_t>(cost - bonus, 0))) return -1;
    if (bonus && shapes_.fits(c.fret, tuning_.strings)) cost -= bonus;
    return std::max<int32_t>(cost, 0);
}

// What a grip costs on its own in a riff of closed power chords. The hand holds one grip
// and moves it as a whole: its position counts once, at its lowest fret, and lightly (a
// closed grip is as easy at the 7th fret as at the 2nd); an open string, or a chord other
// than a power chord, costs more.
int32_t CandidateFinder::riff_grip_cost(const Candidate& cand) const {
    if (cand.open || (count_ > 1 && !cand.power_grip)) return cand.cost + cost::kOffTheRiffGrip;
    int32_t frets = 0;
    for (int k = 0; k < count_; ++k) frets += current_.fret[current_.note_string[k]];
    return cand.cost - cost::kPerFret * frets + cost::kRiffPerFret * cand.lo;
}

bool CandidateFinder::worth_keeping(int32_t cost) const {
    return found_ < kMaxCandidates || cost < out_[found_ - 1].cost;
}

// Inserts `current_` among the cheapest found so far; an equal cost goes after the ones
// found before it, so the search order breaks ties.
void CandidateFinder::keep(int32_t cost, bool barre) {
    if (found_ == kMaxCandidates && cost >= out_[found_ - 1].cost) return;
    int at = found_ < kMaxCandidates ? found_ : kMaxCandidates - 1;
    while (at > 0 && out_[at - 1].cost > cost) {
        out_[at] = out_[at - 1];
        --at;
    }
    const Fingering& f = current_;
    Candidate& c = out_[at];
    c.cost = cost;
    c.lo = f.lo;
    uint32_t fretted = 0;
    for (int s = 0; s < tuning_.strings; ++s) fretted |= (f.fret[s] > 0 ? 1u : 0u) << s;
    c.fretted = static_cast<int8_t>(__builtin_popcount(fretted));
    c.open_notes = static_cast<int8_t>(__builtin_popcount(f.strings & ~fretted));
    c.open = c.open_notes > 0;
    c.power_grip = count_ >= 2 && count_ <= 3 && shapes_.power_chord(f.fret, tuning_.strings);
    c.played_lanes = lanes::of_strings(f.strings);
    c.fretted_lanes = lanes::of_strings(fretted);
    c.fret_lanes = lanes::word(f.fret);
    c.lowest_hand =
        static_cast<int8_t>(f.hi - f.lo <= 3 && !barre ? std::max(1, f.hi - 3) : int{f.lo});
    c.lowest_string = static_cast<int8_t>(31 - __builtin_clz(f.strings | 1u));
    c.first_string = f.note_string[0];
    c.packed.fill(0);
    for (int k = 0; k < count_; ++k) {
        const int s = f.note_string[k];
        c.packed[k] = pack_note(s, f.fret[s]);
    }
    const uint64_t fretted_bytes = (c.fretted_lanes >> 7) * 0xFF;
    c.held_after = (c.fret_lanes & fretted_bytes) | (c.played_bytes() & ~fretted_bytes);
    const int first_string = f.note_string[0];
    c.fretted_from =
        count_ == 1 && c.open && first_string < limit::kTrebleStrings
            ? positions(tuning_.sounding_open(first_string)) & ~0u << (cost::kOpenPosition + 1)
            : 0;
    c.riff_cost = riff_grip_cost(c);
    if (found_ < kMaxCandidates) ++found_;
}

}  // namespace fretloom
