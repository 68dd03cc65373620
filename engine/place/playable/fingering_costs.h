// What the playable fingering weighs, in one place: the costs of a column's fingering on
// its own (fingering_candidates.cpp) and of the hand's way from one column to the next
// (fingering_search.cpp), then the thresholds that tell the passages apart
// (passage_analysis.cpp, phrase_boxes.cpp) and bound the search. Whole numbers, so equal
// paths tie exactly and the fixed tie-breaks decide.
#pragma once

#include <cstddef>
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
// In a riff of closed power chords (fingering_search.cpp): a grip other than a closed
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
// players' fingerings (tools/fingering/fit_fingering.cpp, README "How the playable fingering's
// costs were fitted"). Each note costs what reaching it from the hand's five-fret window costs; a
// window costs its distance from where the instrument's players like to be; moving the window
// costs.
struct PositionCosts {
    // A note the window cannot reach at all (the search then shifts for it).
    int32_t unreachable = 48;
    // A note on an open string: on an acoustic guitar (GM 24, 25 or none), in a line and
    // in chords; on a jazz or electric guitar (26 to 31), in a line and in chords.
    int32_t open_acoustic_line = 0;
    int32_t open_acoustic_chord = 0;
    int32_t open_electric_line = 6;
    int32_t open_electric_chord = 0;
    // Per note and fret the window lies from home: an acoustic guitar's line and any
    // guitar's chords from home_acoustic, an electric or jazz guitar's line from
    // home_electric (the lowest fret of the window).
    int32_t from_home_acoustic_line = 1;
    int32_t from_home_acoustic_chord = 1;
    int32_t from_home_electric_line = 1;
    int32_t home_acoustic = 1;
    int32_t home_electric = 4;
    // A jazz guitar's melody note on the highest or lowest string.
    int32_t outer_string_jazz = 4;
    // A root fretted on a string above the two lowest: the lowest of two notes or more, or
    // any note in comping, below the third string's open pitch (grips are rooted on the low
    // strings).
    int32_t high_root = 16;
    // A comping root fretted past the window's second fret, up the neck: a grip is held
    // with its root under the index or the middle finger.
    int32_t root_above_index = 10;
    // A move of the window, and per fret it travels; after a rest, per fret only.
    int32_t shift = 0;
    int32_t shift_per_fret = 20;
    int32_t rest_shift_per_fret = 1;

    bool operator==(const PositionCosts&) const = default;
};

}  // namespace fretloom::cost

namespace fretloom::limit {

// Fretted notes of one column span at most this many frets (a stretched hand).
inline constexpr int kMaxSpan = 5;
// Columns of this many notes or more are chords: a silent string inside one costs, and its
// grip may be one players know or one moved along the neck. Two notes are a bass and a
// melody note as often as a chord.
inline constexpr int kChord = 3;
// Fingers a chord's fretted notes take at most (a barre is one): a cluster of many close
// notes on many strings stops there rather than trying every assignment.
inline constexpr int kMaxFingers = 4;

// A strum spreads a chord over up to about 60 ms; notes starting that close together are
// one column (strum_window: never as long as a 32nd note).
inline constexpr uint32_t kStrumMicros = 60000;
inline constexpr uint32_t kDefaultQuarterMicros = 500000;  // 120 beats a minute
// From kFullChord notes on, a chord shows whether its grip is open or closed (three
// strings may be an up strum or a power chord).
inline constexpr int kFullChord = 4;
// The strings a melody is played on: an open one among them, while the hand is up the
// neck and could fret the note where it is, breaks the line; the strings that drone.
inline constexpr int kTrebleStrings = 3;
// Semitones a riff's root moves at most to count as a step along the string.
inline constexpr int kRootStep = 2;
// A rest of this many quarter notes ends a phrase or a riff.
inline constexpr uint32_t kPhrasePauseQuarters = 2;
// The fewest single notes of a phrase given a box, the fewest power chords of a riff
// held in closed grips.
inline constexpr std::size_t kShortestPhrase = 4;
inline constexpr std::size_t kShortestRiff = 4;
// A drone: in columns of at most kMostDroneNotes notes (a bass, a melody note and two
// drones), for kShortestDrone columns or more.
inline constexpr uint32_t kMostDroneNotes = 4;
inline constexpr std::size_t kShortestDrone = 3;
// Closed voicings: a track with this many chords of three notes or more, three quarters
// of them without a doubled pitch class, a third of them of four pitch classes.
inline constexpr uint32_t kFewestVoicedChords = 8;
// A box left for fewer notes than this, and come back to, is not worth the move: the
// player reaches those notes from one box that holds the whole phrase.
inline constexpr std::size_t kShortestExcursion = 8;
inline constexpr std::size_t kShortestEnd = 4;
// The most frets a slide moves between two notes.
inline constexpr int kSlideStep = 4;
// Fingerings a column's search looks at, at most: a bound against pathological clusters.
inline constexpr int kMaxLeaves = 4096;
// The strings a thumb plays a bass on: open, they ring under a position up the neck.
inline constexpr int kBassStrings = 3;
// A passage is a line when no more than one column in this many is a chord, else comping.
inline constexpr std::size_t kColumnsPerChordInALine = 4;

}  // namespace fretloom::limit
