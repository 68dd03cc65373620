// The ways one column's notes can be fingered: each note on its own string, the fretted
// notes within one hand, each way with what it costs on its own (the cost of getting there
// from the previous column is the playable strategy's). Only the cheapest few are kept, so
// the search over a whole track stays linear in its notes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/place/playable/fingering_costs.h"
#include "engine/place/playable/hand_shapes.h"
#include "engine/tuning.h"

namespace fretloom {

inline constexpr int kMaxCandidates = 6;
// The highest fret a note may use, counted from the nut (the capo takes frets away).
inline constexpr int kTopFretFromNut = 21;

// A note's string and fret in one byte, as the search records its choices.
constexpr uint8_t pack_note(int string, int fret) {
    return static_cast<uint8_t>(string << 5 | fret);
}
constexpr int packed_string(uint8_t b) { return b >> 5; }
constexpr int packed_fret(uint8_t b) { return b & 31; }
static_assert(kTopFretFromNut < 32 && kMaxStrings <= 8);

// A fingering of a column as the search weighs it, in one cache line: the search reads a
// column's few candidates at every column they are met in.
struct alignas(64) Candidate {
    // As string lanes (string_lanes.h): each string's fret (-1 not played), the top bit of
    // the lane of each string played, and of each string stopped on a fret; what the
    // strings played hold after it (the frets of the fretted ones, -1 for the open ones,
    // 0 elsewhere).
    uint64_t fret_lanes;
    uint64_t played_lanes;
    uint64_t fretted_lanes;
    uint64_t held_after;
    // Each note's string and fret packed in a byte (pack_note), in note order.
    std::array<uint8_t, kMaxStrings> packed;
    int32_t cost;       // what the fingering costs on its own
    int32_t riff_cost;  // what it costs in a riff of closed power chords
    // The hand positions past the open one from which a single note on an open treble
    // string could be fretted instead (0 for any other column).
    uint32_t fretted_from;
    int8_t lo;  // lowest fretted fret, -1 when every note is an open string
    // The lowest position of the index finger for it (no lower than the highest fret - 3;
    // a barre or a stretch puts it on lo), and its lowest-sounding string (a power
    // chord's root).
    int8_t lowest_hand;
    int8_t lowest_string;
    int8_t fretted;       // notes on a fret (not open strings)
    int8_t open_notes;    // notes on open strings
    bool open;            // some note is an open string
    bool power_grip;      // a power chord on neighbouring strings (hand_shapes.h)
    int8_t first_string;  // the first note's string

    // The fret on `string`, -1 not played.
    int fret(int string) const { return static_cast<int8_t>(fret_lanes >> (8 * string)); }
    // Every byte of the lanes of the strings played.
    uint64_t played_bytes() const { return (played_lanes >> 7) * 0xFF; }
};
static_assert(sizeof(Candidate) == 64);

class CandidateFinder {
public:
    explicit CandidateFinder(const Tuning& tuning);

    // The cheapest fingerings (at most kMaxCandidates, cheapest first; equal costs in a
    // fixed order) of `count` notes (count <= the tuning's strings) at `pitches`, all in
    // the neck's range. With `octaves`, a note may also move an octave up or down, at a
    // cost, where that is what makes the column playable. Sets `found` to how many there
    // are; they stay valid until the next call. Columns repeat (a chord comes back, a
    // melody returns to its notes), so recent answers are kept. With `closed_power`, only
    // power chords without an open string count (a riff's movable grips); with
    // `closed_voicing` (a track voiced in closed grips), a chord's position counts once at
    // its lowest fret, and an open string or a silent one inside it costs more.
    const Candidate* find(const int16_t* pitches, int count, bool octaves, int& found,
                          bool closed_power = false, bool closed_voicing = false);
    // find() of one note without octaves (the commonest column), its slot read directly.
    const Candidate* find_single(const int16_t* pitch, int& found);

    // The hand positions (bit p: the index finger at fret p, the hand reaching p .. p + 4)
    // from which a pitch can be played; open strings count at positions 0 and 1.
    uint32_t positions(int16_t pitch) const;
    // A pitch moved by octaves into the neck's range (as near as it gets, for a neck
    // narrower than an octave).
    int16_t fold_into_range(int16_t pitch) const;

    // The fret range a note can use (from the capo).
    int top_fret() const { return top_fret_; }
    int16_t lowest_pitch() const { return lowest_; }
    int16_t highest_pitch() const { return highest_; }
    const HandShapes& shapes() const { return shapes_; }

private:
    // A slot of remembered answers: the notes asked for (kNoKey nothing yet), how many
    // candidates they have, and where the candidates are. The candidates of the slots in
    // use lie side by side in the order the slots were first used (a chord's slot is one
    // of thousands, most never used: spread out, the few used would each take pages and
    // cache lines of their own).
    struct Slot {
        uint64_t key;
        int32_t found;
        uint32_t answer;
    };
    using Answer = std::array<Candidate, kMaxCandidates>;
    // The search in progress: per string the fret it plays (-1 none), per note its string,
    // the fretted notes' lowest and highest frets (-1 none yet), and the strings taken.
    struct Fingering {
        std::array<int8_t, kMaxStrings> fret;
        std::array<int8_t, kMaxStrings> note_string;
        int8_t lo;
        int8_t hi;
        uint8_t strings;
    };
    static constexpr int kRememberedBits = 12;
    static constexpr std::size_t kRemembered = std::size_t{1} << kRememberedBits;
    static constexpr int kPitches = 128;
    // No key is all ones (its top bit is always clear): a slot never asked for is told
    // from every column, even one of no notes.
    static constexpr uint64_t kNoKey = ~uint64_t{0};
    static constexpr uint32_t kNoAnswer = ~uint32_t{0};

    std::size_t chord_slot(uint64_t key);
    void answer(std::size_t at, uint64_t key, const int16_t* pitches, int count, bool octaves,
                bool closed_power, bool closed_voicing);
    uint32_t reaching_positions(int16_t pitch) const;
    void search(int note, int32_t floor);
    void keep(int32_t cost, bool barre);
    int32_t riff_grip_cost(const Candidate& cand) const;
    int32_t cost_of_current(bool& barre) const;
    // Whether a fingering of this cost would enter the cheapest few found so far.
    bool worth_keeping(int32_t cost) const;

    const Tuning tuning_;
    const HandShapes shapes_;
    const int top_fret_;
    int16_t lowest_ = 0;   // lowest sounding pitch of the neck
    int16_t highest_ = 0;  // highest

    // The search in progress.
    const int16_t* pitches_ = nullptr;
    int count_ = 0;
    bool octaves_ = false;
    bool closed_power_ = false;
    bool closed_voicing_ = false;
    int leaves_ = 0;  // fingerings looked at, bounded against pathological clusters
    Fingering current_{};
    std::array<int8_t, kMaxStrings> shift_{};  // octave moves of each note (-1, 0, 1)
    Candidate* out_ = nullptr;
    int found_ = 0;
    // The slots: kRemembered for chords, two ways a hash (chord_slot), then one per MIDI
    // pitch for single notes.
    std::vector<Slot> slots_;
    // Room for every slot's answer, not initialised: written before it is read, and pages
    // never used cost nothing.
    std::unique_ptr<Answer[]> answers_;
    uint32_t answers_used_ = 0;
    std::vector<uint8_t> recent_;                 // per pair of chord slots: the way used last
    std::array<uint32_t, kPitches> positions_{};  // positions() of every MIDI pitch
};

// Inline: most columns are remembered, and the lookup is a few instructions.
inline const Candidate* CandidateFinder::find(const int16_t* pitches, int count, bool octaves,
                                              int& found, bool closed_power, bool closed_voicing) {
    count = std::min(count, static_cast<int>(tuning_.strings));
    // Up to 8 pitches of 7 bits, the count and the three flags make the key.
    uint64_t key = static_cast<uint64_t>(count) << 3 | (closed_voicing ? 4 : 0) |
                   (octaves ? 2 : 0) | (closed_power ? 1 : 0);
    for (int i = 0; i < count; ++i) key = key << 7 | static_cast<uint64_t>(pitches[i] & 127);
    // A single note, the commonest column, has a slot of its own: no hash, and the
    // chords never push it out.
    const bool single = count == 1 && !octaves && !closed_power && !closed_voicing &&
                        pitches[0] >= 0 && pitches[0] < kPitches;
    const std::size_t at =
        single ? kRemembered + static_cast<std::size_t>(pitches[0]) : chord_slot(key);
    const Slot& slot = slots_[at];
    if (slot.key != key) answer(at, key, pitches, count, octaves, closed_power, closed_voicing);
    found = slot.found;
    return answers_[slot.answer].data();
}

inline const Candidate* CandidateFinder::find_single(const int16_t* pitch, int& found) {
    // The key and slot find() gives one note without flags.
    if (*pitch < 0 || *pitch >= kPitches || tuning_.strings < 1)
        return find(pitch, 1, false, found);
    const uint64_t key = uint64_t{1} << 10 | static_cast<uint64_t>(*pitch);
    const std::size_t at = kRemembered + static_cast<std::size_t>(*pitch);
    const Slot& slot = slots_[at];
    if (slot.key != key) answer(at, key, pitch, 1, false, false, false);
    found = slot.found;
    return answers_[slot.answer].data();
}

// Two slots a hash: two chords that share one take turns there rather than pushing each
// other out at every change (the search for a chord costs as much as thousands of
// lookups). A new chord takes the slot used less recently.
inline std::size_t CandidateFinder::chord_slot(uint64_t key) {
    const std::size_t set = (key * 0x9E3779B97F4A7C15ull) >> (64 - kRememberedBits + 1);
    const Slot* pair = &slots_[2 * set];
    int way = pair[0].key == key ? 0 : pair[1].key == key ? 1 : 1 - recent_[set];
    recent_[set] = static_cast<uint8_t>(way);
    return 2 * set + static_cast<std::size_t>(way);
}

}  // namespace fretloom
