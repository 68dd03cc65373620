// What the playable fingering weighs, in one place: the costs of a column's fingering on
// its own (fingering_candidates.cpp) and of the hand's way from one column to the next
// (playable_fingering.cpp). Whole numbers, so equal paths tie exactly and the fixed
// tie-breaks decide.
#pragma once

#include <cstdint>

namespace fretloom::cost {

// A column on its own.
inline constexpr int32_t kPerFret = 2;          // each fret of a fretted note: low positions win
inline constexpr int32_t kPerFrettedNote = 2;   // an open string is cheaper than any fret
inline constexpr int32_t kSpanOfFour = 6;       // a stretch over five frets (1 to 5)
inline constexpr int32_t kSpanOfFive = 16;      // over six frets, the widest allowed
inline constexpr int32_t kSkippedString = 6;    // a silent string inside a chord of 3 notes or more
inline constexpr int32_t kCrossedStrings = 12;  // a lower note on a higher string than a higher one
inline constexpr int32_t kKnownShape = 8;       // taken off for a grip players know
inline constexpr int32_t kOctaveMove = 40;  // a note moved by an octave to make a column playable
inline constexpr int32_t kOutOfBox = 40;    // a note of a phrase outside the phrase's position
// In a track voiced with closed grips (jazz, bossa nova, funk): an open string in a
// chord, the grip's position (once, per fret of its lowest note: such players move up
// the neck freely), and a silent string inside the grip (a hole a player's grip avoids).
inline constexpr int32_t kOpenInClosedVoicing = 24;
inline constexpr int32_t kClosedGripPerFret = 1;
inline constexpr int32_t kSkippedInClosedGrip = 12;
// A lead line's boxes (phrase_boxes.cpp): each note's box position per fret, and a move
// of the box, once and per fret it travels.
inline constexpr int32_t kBoxPerFret = 1;
inline constexpr int32_t kBoxMove = 16;
inline constexpr int32_t kBoxMovePerFret = 1;
// In a riff of closed power chords (playable_fingering.cpp): a grip other than a closed
// power chord, the grip's position (once, per fret of its lowest note), and the root
// going to another string.
inline constexpr int32_t kOffTheRiffGrip = 40;
inline constexpr int32_t kRiffPerFret = 2;
inline constexpr int32_t kRiffRootString = 12;
inline constexpr int32_t kRootStepOffString = 24;  // and more when the root moves but a step

// From one column to the next.
inline constexpr int32_t kHandShift = 6;         // the hand leaves its position at all
inline constexpr int32_t kHandShiftPerFret = 4;  // and for each fret it travels
inline constexpr int32_t kOpenAwayFromNut = 6;   // an open string while the hand is up the neck
// A single note on an open treble string while the hand, up the neck, could fret it in
// place: a lead line or a melody in position stays fretted. Dearer than any fretted note.
inline constexpr int32_t kOpenInReach = 48;
inline constexpr int32_t kRingingString = 12;  // a note cut off by the next one on its string
inline constexpr int32_t kHeldNote = 3;        // taken off for a fret the hand already holds
inline constexpr int32_t kGripChange = 24;     // an open chord after a closed one, or back
inline constexpr int32_t kShapeMoved = 8;      // taken off per note of a grip moved as a whole

// The search keeps only the ways into a column that cost at most this much more than the
// cheapest.
inline constexpr int32_t kBeam = 40;

// The hand is "up the neck" from this position (index finger's fret) on; positions up to
// kOpenPosition are the one open position.
inline constexpr int kUpTheNeck = 5;
inline constexpr int kOpenPosition = 2;

// Where the hand sits for a passage (hand_position.h), in the units above: fitted on
// players' fingerings (tools/fit_fingering, README "How the costs were fitted"). Each
// note costs what reaching it from the hand's five-fret window costs; a window costs its
// distance from where the instrument's players like to be; moving the window costs.
struct PositionCosts {
    // A note the window cannot reach at all (the search then shifts for it).
    int32_t unreachable = 48;
    // A note on an open string: on an acoustic guitar (GM 24, 25 or none), in a line and
    // in chords; on a jazz or electric guitar (26 to 31), in a line and in chords.
    int32_t open_acoustic_line = 0;
    int32_t open_acoustic_chord = 0;
    int32_t open_electric_line = 6;
    int32_t open_electric_chord = 0;
    // Per note and fret the window lies from the instrument's home position.
    int32_t from_home_acoustic_line = 1;
    int32_t from_home_acoustic_chord = 1;
    int32_t from_home_electric = 1;
    int32_t home_acoustic = 1;  // the window's lowest fret
    int32_t home_electric = 4;
    // A jazz guitar's melody note on the highest or lowest string.
    int32_t outer_string_jazz = 4;
    // A chord's lowest note fretted on a string above the two lowest: comping grips are
    // rooted on the low strings.
    int32_t high_root = 8;
    // A move of the window, and per fret it travels; after a rest, per fret only.
    int32_t shift = 0;
    int32_t shift_per_fret = 20;
    int32_t rest_shift_per_fret = 1;
};

}  // namespace fretloom::cost
