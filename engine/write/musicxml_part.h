// A track's notes laid out as MusicXML measures: chords in at most two voices (a second
// where notes overlap, as a bass under a melody), rests filling every measure of a voice
// that plays in it, values tied across bar lines and where no single symbol writes a
// length, and what stands over the staff at its moment.
#pragma once

#include <cstdint>
#include <functional>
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

// Lays out one part: `notes` in order of onset, `marks` in order of position, over the
// bars 0 .. bar_count - 1 that `bar` gives; `divisions_per_unit` turns written units into
// the part's divisions. Calls `emit` with each measure in turn (the first with `setup`).
// A note still sounding on a string when the next note on that string starts is cut
// there, in `notes` too: a string sounds one note at a time, and readers take two notes
// on one string at once for a mistake of the fingering and move one.
void lay_out_part(std::vector<PartNote>& notes, const std::vector<TimedMark>& marks,
                  uint64_t bar_count, const std::function<PartBar(uint64_t)>& bar,
                  uint32_t divisions_per_unit, const PartSetup& setup,
                  const std::function<void(const Measure&)>& emit);

}  // namespace fretloom::musicxml
