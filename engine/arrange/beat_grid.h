// The grid a track's written positions are rounded to, chosen beat by beat from its onsets:
// each quarter-note beat of a bar (counted from the bar line; a bar's last beat may be
// shorter) is divided into 1, 2, 3, 4, 6, 8 or 12, whichever fits the onsets in it best for
// the fewest divisions. Played music lands a few milliseconds off its grid; a finer grid
// is only taken where the onsets are clearly on it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/arrange/meter.h"

namespace fretloom {

class BeatGrid {
public:
    // `onsets`: written positions, not rounded, in ascending order. Where `snapped` is
    // given, it receives each onset's snap(), found on the way.
    BeatGrid(const Meter& meter, const std::vector<double>& onsets,
             std::vector<Units>* snapped = nullptr);

    // The nearest point of the grid of the beat that holds `position` (the beat's end is
    // one of its points; of two as near, the earlier). A beat without onsets is divided
    // into `divisions_without_onsets`.
    Units snap(double position, int divisions_without_onsets = 2) const;
    // The length of one division of the beat that holds `position`.
    Units step(Units position, int divisions_without_onsets = 2) const;
    // The same for where a note ends: its beat's grid where that divides it into at least
    // three, else into sixteenths (a short note on a beat of its own keeps its length).
    Units snap_end(double position) const;
    Units end_step(Units position) const;
    // How the beat starting at `beat_start` is divided (0: it holds no onset).
    int divisions(Units beat_start) const;

private:
    struct Beat {
        Units start;
        Units length;
    };
    // What a walk along the notes asked last: its beat, the beat's bar and the entry of
    // chosen_ found. Onsets and ends keep one each, as a note's end lies mostly in another
    // beat than its onset. (A grid belongs to one thread.)
    struct Cursor {
        Beat beat{0, 0};
        Meter::BarSpan bar{0, 0, 0};
        std::size_t chosen = 0;
    };
    Beat beat_of(double position, Cursor& cursor) const;
    int divisions(Units beat_start, Cursor& cursor) const;
    int end_divisions(const Beat& beat, Cursor& cursor) const;
    static Units nearest(const Beat& beat, int divisions, double position);

    const Meter& meter_;
    std::vector<std::pair<Units, int>> chosen_;  // beat start, divisions; in order
    mutable Cursor onset_;
    mutable Cursor end_;
};

}  // namespace fretloom
