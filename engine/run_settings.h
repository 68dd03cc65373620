// The settings one conversion reads. Owned by the front end; a run never changes them.
#pragma once

#include <cstdint>
#include <vector>

namespace fretloom {

// The two programs built on the engine differ in a handful of texts.
enum class Program { tabcmd, tab };

// `automatic`: the classic fingering for the report, the playable one for every other
// format (what a run gets when no fingering is chosen).
enum class Fingering : int8_t { classic, playable, automatic };
enum class OutputFormat : int8_t { report, ascii, json, musicxml };

// The numbers from `first` to `last`, both included: a list on the command line is kept as
// its ranges, so "1-32767" costs no more than "1".
struct NumberRange {
    int16_t first = 0;
    int16_t last = 0;

    NumberRange() = default;
    // One number alone (implicit, so that a list of single numbers reads as one).
    NumberRange(int16_t number)
        : first(number), last(number) {}  // NOLINT(google-explicit-constructor)
    NumberRange(int16_t from, int16_t to) : first(from), last(to) {}

    bool operator==(const NumberRange&) const = default;
};

struct RunSettings {
    int16_t debug = 0;            // trace lines in the output
    int16_t adjust = 0;           // transposition advice block
    int16_t raw = 0;              // no information block, no track headers
    int16_t version = 0;          // write only the version line
    int16_t doprint = 1;          // information block and tablature
    int16_t fit_fret = 0;         // fold out-of-range notes by octaves
    int16_t override = 0;         // read on past header/event checks
    int16_t show_channel = 0;     // channel row under each staff
    int16_t show_special = 0;     // special-letter row under each staff
    int16_t show_chord = 0;       // chord rows and the chord summary
    int16_t tuning = 0;           // 0 standard, 1 drop D, 2 open G, 3 D modal
    int16_t tab_line_count = 26;  // columns per staff line
    int16_t transpose = 0;        // frets subtracted from every open string
    int16_t wait_line = 0;        // wait for a line on standard input after each staff

    // Opt-in settings beyond the documented fourteen; their defaults change nothing.
    Fingering fingering = Fingering::automatic;
    OutputFormat format = OutputFormat::report;
    std::vector<int16_t> open_strings;  // --tuning: open pitches low to high; empty: `tuning`
    int16_t capo = 0;                   // playable fingering: frets counted from the capo
    std::vector<NumberRange> tracks;    // track numbers as the report counts them; empty: all
    uint16_t channels = 0;              // bit c for MIDI channel c+1; 0: all
    bool no_drums = false;              // leave out every note on channel 10
    bool split_channels = false;        // one track block per channel of a track
    int16_t width = 80;                 // ASCII tab: longest row
    int16_t threads = 0;  // playable fingering's threads; 0 one per processor, up to 8

    bool rhythm = false;  // ASCII tab: a line of note values under each staff

    bool operator==(const RunSettings&) const = default;
};

// The fingering a run uses: the one chosen, or for `automatic` the one of the format.
inline Fingering fingering_in_force(const RunSettings& s) {
    if (s.fingering != Fingering::automatic) return s.fingering;
    return s.format == OutputFormat::report ? Fingering::classic : Fingering::playable;
}
}  // namespace fretloom
