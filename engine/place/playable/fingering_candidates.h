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

struct Candidate {
    std::array<int8_t, kMaxStrings> fret;         // per string, 0 the highest; -1 not played
    std::array<int8_t, kMaxStrings> note_string;  // the string of each note searched for
    int8_t lo;          // lowest fretted fret, -1 when every note is an open string
    int8_t hi;          // highest fretted fret, -1 likewise
    uint8_t strings;    // bit s set: string s played
    bool barre;         // more than one note on the lowest fret: one finger lies across
    int8_t fretted;     // notes on a fret (not open strings)
    bool open;          // some note is an open string
    int8_t open_notes;  // notes on open strings
    bool power_grip;    // a power chord on neighbouring strings (hand_shapes.h)
    int32_t cost;       // what the fingering costs on its own
    // The same as string lanes (string_lanes.h), for the search's transitions: the top
    // bit of the lane of each string played, and of each string stopped on a fret.
    uint64_t played_lanes;
    uint64_t fretted_lanes;
    uint64_t fret_lanes;  // `fret` as string lanes
    // Worked out once here rather than at every way into it: the lowest position of the
    // index finger for it (no lower than fret hi - 3; a barre or a stretch puts it on lo),
    // and its lowest-sounding string (a power chord's root).
    int8_t lowest_hand;
    int8_t lowest_string;
    // For the search's ways into it, which read them for every column it is met in: each
    // note's string and fret packed in a byte (pack_note, in note order), the
    // top bit of the lanes of its open strings among the bass strings, the positions past
    // the open one from which a single note on an open treble string could be fretted
    // instead (0 for any other column), and what it costs in a riff of closed power chords.
    std::array<uint8_t, kMaxStrings> packed;
    // Every byte of the lanes of the strings played; what the strings played hold after
    // it (the frets of the fretted ones, -1 for the open ones, 0 elsewhere).
    uint64_t played_bytes;
    uint64_t held_after;
    uint64_t open_bass_lanes;
    uint32_t fretted_from;
    int32_t riff_cost;
};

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
    // A remembered answer. Its key is kept apart (keys_), so that a new finder zeroes only
    // the keys: the answers are written before they are read, and pages of them never
    // used cost nothing.
    struct Remembered {
        int found;
        Candidate candidates[kMaxCandidates];
    };
    static constexpr int kRememberedBits = 12;
    static constexpr std::size_t kRemembered = std::size_t{1} << kRememberedBits;
    static constexpr int kPitches = 128;
    // No key is all ones (its top bit is always clear): a slot never asked for is told
    // from every column, even one of no notes.
    static constexpr uint64_t kNoKey = ~uint64_t{0};

    std::size_t chord_slot(uint64_t key);
    void answer(std::size_t at, uint64_t key, const int16_t* pitches, int count, bool octaves,
                bool closed_power, bool closed_voicing);
    uint32_t reaching_positions(int16_t pitch) const;
    void search(int note, int32_t floor);
    void keep(int32_t cost, bool barre);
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
    Candidate current_{};
    std::array<int8_t, kMaxStrings> shift_{};  // octave moves of each note (-1, 0, 1)
    Candidate* out_ = nullptr;
    int found_ = 0;
    // The slots: kRemembered for chords, two ways a hash (chord_slot), then one per MIDI
    // pitch for single notes.
    std::vector<uint64_t> keys_;                  // the notes asked for; kNoKey nothing yet
    std::unique_ptr<Remembered[]> remembered_;    // not initialised: see Remembered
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
    if (keys_[at] != key) answer(at, key, pitches, count, octaves, closed_power, closed_voicing);
    found = remembered_[at].found;
    return remembered_[at].candidates;
}

// Two slots a hash: two chords that share one take turns there rather than pushing each
// other out at every change (the search for a chord costs as much as thousands of
// lookups). A new chord takes the slot used less recently.
inline std::size_t CandidateFinder::chord_slot(uint64_t key) {
    const std::size_t set = (key * 0x9E3779B97F4A7C15ull) >> (64 - kRememberedBits + 1);
    const uint64_t* pair = &keys_[2 * set];
    int way = pair[0] == key ? 0 : pair[1] == key ? 1 : 1 - recent_[set];
    recent_[set] = static_cast<uint8_t>(way);
    return 2 * set + static_cast<std::size_t>(way);
}

}  // namespace fretloom
