// A track's notes laid out as MusicXML measures: chords in at most two voices (a second
// where notes overlap, as a bass under a melody), rests filling every measure of a voice
// that plays in it, values split at bar lines and where no single written value fits,
// tied, and what stands over the staff at its moment.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/write/musicxml_notation.h"

namespace fretloom::musicxml {

// A note of the track, its times already on the written grid (ticks from the start).
struct PartNote {
    uint32_t onset = 0;
    uint32_t end = 0;  // after onset
    ChordNote note;
};

// A measure of the file: where it starts and how long it is, in ticks.
struct Bar {
    uint32_t start = 0;
    uint32_t length = 0;
    Meter meter;
    KeySignature key;
};

// A mark at an absolute tick (its position in the measure is the writer's to find).
struct TimedMark {
    uint32_t tick = 0;
    Mark mark;
};

// Splits `length` ticks at `position` (ticks into the measure) into written values for
// `division` ticks per quarter note, longest first where the position allows; every
// piece's length is exact, and one that no value fits is written with the nearest type.
struct WrittenPiece {
    uint32_t length = 0;
    int8_t type = 0;
    uint8_t dots = 0;
    bool triplet = false;
};
void split_into_values(uint32_t position, uint32_t length, uint32_t division,
                       std::vector<WrittenPiece>& out);

// Lays out one part: `notes` in order of onset, `marks` in order of tick. Calls
// `emit` with each measure in turn, every bar of `bars` (the first with `setup`).
void lay_out_part(const std::vector<PartNote>& notes, const std::vector<TimedMark>& marks,
                  const std::vector<Bar>& bars, const PartSetup& setup,
                  const std::function<void(const Measure&)>& emit);

}  // namespace fretloom::musicxml
