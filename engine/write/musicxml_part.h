// A track's notes laid out as MusicXML measures: chords in at most two voices (a second
// where notes overlap, as a bass under a melody), rests filling every measure of a voice
// that plays in it, values tied across bar lines and where no single symbol writes a
// length, and what stands over the staff at its moment.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/arrange/meter.h"
#include "engine/write/musicxml_notation.h"

namespace fretloom::musicxml {

// A note of the track in written time (units, 48 a quarter note).
struct PartNote {
    Units onset = 0;
    Units end = 0;  // after onset
    ChordNote note;
};

// A measure of the piece in written time.
struct PartBar {
    Units start = 0;
    Units length = 0;
    TimeSignature meter;
    KeySignature key;
    uint64_t number = 0;  // counted from 1; 0: its place in the part
};

// A mark at a written position (its place in the measure is the layout's to find).
struct TimedMark {
    Units at = 0;
    Mark mark;
};

struct VoiceChord;
struct TupletMarks;
class SpareVoices;

// Where a part's layout stands at the start of a measure: the next chord of each voice and
// the next mark to place.
struct LayoutPosition {
    std::array<std::size_t, kVoices> chord{};
    std::size_t mark = 0;
};

// A part's notes in voices, to be laid out measure by measure from any measure on: the
// bars can be walked cheaply (skip) and stretches of them laid out apart, on other threads
// (MeasureLayout), each from the position the walk found.
class PartVoices {
public:
    // `notes` in order of onset. A note still sounding on a string when the next note on
    // that string starts is cut there, in `notes` too: a string sounds one note at a time,
    // and readers take two notes on one string at once for a mistake of the fingering and
    // move one.
    // With `spare`, the voices take their storage from it and give it back when destroyed.
    explicit PartVoices(std::vector<PartNote>& notes, SpareVoices* spare = nullptr);
    ~PartVoices();
    PartVoices(const PartVoices&) = delete;
    PartVoices& operator=(const PartVoices&) = delete;

    // Moves `at` past `bar` (the part's last when `last`) exactly as laying it out would;
    // returns the chords passed (a measure of the work).
    std::size_t skip(const PartBar& bar, bool last, const std::vector<TimedMark>& marks,
                     LayoutPosition& at) const;

    struct Voices;

private:
    friend class MeasureLayout;
    // Puts `notes` (cut where the next on the string starts) into voices_.
    void assign(std::vector<PartNote>& notes);

    std::unique_ptr<Voices> voices_;
    SpareVoices* const spare_;
};

// The storage of parts' voices kept for the parts after them, on any thread (a part's
// voices are done with where its last stretch is made): a part's voices take megabytes,
// which fresh from the system would cost a page fault every few kilobytes. Two parts'
// voices at most are about at once, the one being written and the next: a third waits
// until one of them is destroyed (which bounds the memory when the parts are made faster
// than written).
class SpareVoices {
public:
    SpareVoices();
    ~SpareVoices();
    SpareVoices(const SpareVoices&) = delete;
    SpareVoices& operator=(const SpareVoices&) = delete;

private:
    friend class PartVoices;
    static constexpr int kLent = 2;
    std::unique_ptr<PartVoices::Voices> take();  // kept storage, or new
    void put(std::unique_ptr<PartVoices::Voices> storage) noexcept;

    std::mutex mutex_;
    std::condition_variable returned_;
    int lent_ = 0;
    std::array<std::unique_ptr<PartVoices::Voices>, kLent> storage_;
};

// Lays out consecutive measures of a part from a position.
class MeasureLayout {
public:
    MeasureLayout(const PartVoices& voices, uint32_t divisions_per_unit, LayoutPosition at)
        : voices_(voices), scale_(divisions_per_unit), at_(at) {}

    // `bar` (the part's bar `index`, its last when `last`; `previous` the one before it,
    // null for the first) into `m`, with `marks` in order of position; `setup` goes into
    // the first measure.
    void lay_out(const PartBar& bar, const PartBar* previous, uint64_t index, bool last,
                 const std::vector<TimedMark>& marks, const PartSetup& setup, Measure& m);

private:
    // The events of voice `v` in `bar`, into `m`.
    void fill_voice(int v, const PartBar& bar, Measure& m);
    // [at, at + length) of `chord` (null: a rest) as tied values.
    void add_values(Measure& m, int v, const PartBar& bar, Units at, Units length,
                    const VoiceChord* chord, uint8_t tie, TupletMarks& tuplets);

    const PartVoices& voices_;
    const uint32_t scale_;
    LayoutPosition at_;
    std::vector<Units> values_;  // add_values' pieces, kept for their room
};

// Lays out one part: `notes` in order of onset (cut as PartVoices does), `marks` in order
// of position, over the bars 0 .. bar_count - 1 that `bar` gives; `divisions_per_unit`
// turns written units into the part's divisions. Calls `emit` with each measure in turn
// (the first with `setup`).
void lay_out_part(std::vector<PartNote>& notes, const std::vector<TimedMark>& marks,
                  uint64_t bar_count, const std::function<PartBar(uint64_t)>& bar,
                  uint32_t divisions_per_unit, const PartSetup& setup,
                  const std::function<void(const Measure&)>& emit);

}  // namespace fretloom::musicxml
