/*
 * Applies one "--name=value" argument at a time to the run settings. The name is looked up in a
 * table that pairs it with a setter, and the setter checks the value and either stores it or
 * returns the text of an error. A setter sees only its own value, so rules that join several
 * options are kept apart: once all arguments are read, the caller asks check_long_options for
 * combinations that must stop the run and long_option_warnings for those that merely have no
 * effect.
 */
#include "long_options.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/pitch_names.h"

namespace fretloom::cli {

namespace {

using Outcome = LongOption::Outcome;

// A whole number of decimal digits and nothing else, up to `most`.
std::optional<int> parse_whole(std::string_view text, int most) {
    // Five digits at most keep the value under 100000, so the sum below cannot overflow before it
    // is compared with `most`. Leading zeros count as digits: "00012" is 12, but "000012" is
    // refused.
    if (text.empty() || text.size() > 5) return std::nullopt;
    int value = 0;
    for (char c : text) {
        // Signs and blanks are refused too, unlike in parse_number, which serves the short flags.
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > most) return std::nullopt;
    return value;
}

// Keeps empty parts, so "2,,4" gives "2", "" and "4", and a number parser can refuse the gap. The
// parts are views into `text` and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        std::size_t end = text.find(separator, start);
        // With no separator left, `end` is npos and the length is far too large; substr cuts it to
        // what remains.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        // After a trailing separator this equals the text's size, which find and substr accept,
        // and the last part comes out empty.
        start = end + 1;
    }
}

// "2,4-6": numbers and ranges from `lowest` to `highest`, in the order given, each kept as
// a range (never expanded: a long list of wide ranges costs its length, not its numbers).
std::optional<std::vector<NumberRange>> parse_number_list(std::string_view text, int lowest,
                                                          int highest) {
    std::vector<NumberRange> ranges;
    for (std::string_view item : split(text, ',')) {
        std::size_t dash = item.find('-');
        // Without a dash, substr takes the whole item, and the range starts and ends at the same
        // number: "2,4-6" becomes 2 to 2 and 4 to 6.
        auto first = parse_whole(item.substr(0, dash), highest);
        auto last =
            dash == std::string_view::npos ? first : parse_whole(item.substr(dash + 1), highest);
        // An open range such as "4-" fails on its empty half, "4-6-8" on the second dash, and
        // "6-4" because it runs backwards. One bad item refuses the whole list.
        if (!first || !last || *first < lowest || *last < *first) return std::nullopt;
        // The casts lose nothing as long as `highest` is at most 32767, which holds for both
        // callers.
        ranges.emplace_back(static_cast<int16_t>(*first), static_cast<int16_t>(*last));
    }
    return ranges;
}

std::string quoted(std::string_view value) { return "'" + std::string(value) + "'"; }

// One row of the option table: the name without its dashes, and a plain function pointer, which
// lets the table be constexpr. An option that takes no value has its setter called with an empty
// view.
struct Option {
    const char* name;
    bool takes_value;
    // Applies the value; an empty result, or what is wrong with it.
    std::string (*apply)(std::string_view value, RunSettings& s);
};

// Matches exactly, including case, and leaves the settings alone when the value is refused.
std::string set_fingering(std::string_view v, RunSettings& s) {
    if (v == "classic")
        s.fingering = Fingering::classic;
    else if (v == "playable")
        s.fingering = Fingering::playable;
    else
        return "--fingering must be classic or playable, not " + quoted(v) + ".";
    return {};
}

std::string set_format(std::string_view v, RunSettings& s) {
    if (v == "report")
        s.format = OutputFormat::report;
    else if (v == "ascii")
        s.format = OutputFormat::ascii;
    else if (v == "json")
        s.format = OutputFormat::json;
    else if (v == "musicxml")
        s.format = OutputFormat::musicxml;
    else
        return "--format must be report, ascii, json or musicxml, not " + quoted(v) + ".";
    return {};
}

std::string set_tuning(std::string_view v, RunSettings& s) {
    std::string_view bad;
    // On failure `bad` supplies the piece to quote, so the message points at one pitch and not at
    // the whole list.
    std::optional<std::vector<int16_t>> pitches = parse_pitches(v, &bad);
    if (!pitches) return quoted(bad) + " in --tuning is not a pitch: " + kPitchListAdvice;
    // Only the general limit is checked here. Whether the report can show this many strings
    // depends on --format, which may come later, so check_long_options decides that.
    if (pitches->size() < 4 || pitches->size() > 8)
        return "--tuning gives " + std::to_string(pitches->size()) +
               " pitches: it needs 4 to 8, one per string, low to high.";
    s.open_strings = std::move(*pitches);
    return {};
}

std::string set_capo(std::string_view v, RunSettings& s) {
    auto fret = parse_whole(v, 12);
    if (!fret) return "--capo must be a fret from 0 to 12, not " + quoted(v) + ".";
    s.capo = static_cast<int16_t>(*fret);
    return {};
}

std::string set_tracks(std::string_view v, RunSettings& s) {
    auto ranges = parse_number_list(v, 1, 32767);
    if (!ranges)
        return "--tracks must list track numbers from 1 as the report counts them, such as "
               "2,4-6, not " +
               quoted(v) + ".";
    // Replaces the list, so a second --tracks overrides the first and does not add to it.
    s.tracks = std::move(*ranges);
    return {};
}

std::string set_channels(std::string_view v, RunSettings& s) {
    auto ranges = parse_number_list(v, 1, 16);
    if (!ranges)
        return "--channels must list MIDI channels from 1 to 16, such as 1,3-4, not " + quoted(v) +
               ".";
    // Clears the mask first, so a repeated --channels also replaces the earlier one.
    s.channels = 0;
    for (const NumberRange& range : *ranges)
        for (int channel = range.first; channel <= range.last; ++channel)
            s.channels = static_cast<uint16_t>(s.channels | 1u << (channel - 1));
    return {};
}

std::string set_width(std::string_view v, RunSettings& s) {
    auto width = parse_whole(v, 10000);
    // parse_whole checks just the upper limit, so the lower one is tested here.
    if (!width || *width < 40)
        return "--width must be a number of characters from 40 to 10000, not " + quoted(v) + ".";
    s.width = static_cast<int16_t>(*width);
    return {};
}

std::string set_threads(std::string_view v, RunSettings& s) {
    auto threads = parse_whole(v, 256);
    if (!threads || *threads < 1)
        return "--threads must be a number of threads from 1 to 256, not " + quoted(v) + ".";
    s.threads = static_cast<int16_t>(*threads);
    return {};
}

// The value is ignored because apply_long_option has already refused one. No long option switches
// this back off.
std::string set_no_drums(std::string_view, RunSettings& s) {
    s.no_drums = true;
    return {};
}

std::string set_split_channels(std::string_view, RunSettings& s) {
    s.split_channels = true;
    return {};
}

std::string set_rhythm(std::string_view, RunSettings& s) {
    s.rhythm = true;
    return {};
}

// A new option needs a row here and its own lines in long_options_help, which is not built from
// this table. Lookup is by name, so the order of the rows does not matter.
constexpr Option kOptions[] = {
    {"fingering", true, set_fingering},
    {"tuning", true, set_tuning},
    {"capo", true, set_capo},
    {"tracks", true, set_tracks},
    {"channels", true, set_channels},
    {"no-drums", false, set_no_drums},
    {"split-channels", false, set_split_channels},
    {"format", true, set_format},
    {"width", true, set_width},
    {"threads", true, set_threads},
    {"rhythm", false, set_rhythm},
};

}  // namespace

// Expects `arg` to begin with two dashes, as the caller has checked, and skips them unseen. The
// split is at the first equals sign, so a value may contain more of them.
LongOption apply_long_option(const char* arg, RunSettings& settings) {
    const std::string_view text(arg + 2);
    const std::size_t equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    // "--capo=" has a value, an empty one, and is refused by the setter; "--capo" has none and
    // gets the message about a missing value.
    const bool has_value = equals != std::string_view::npos;
    const std::string_view value = has_value ? text.substr(equals + 1) : std::string_view();

    LongOption result;
    // Set before any return, so the caller can record the name whatever the outcome.
    result.name = name;
    auto outcome = [&](Outcome o, std::string error) {
        result.outcome = o;
        result.error = std::move(error);
        return result;
    };
    // These two end the program and change no setting, so they are handled ahead of the table.
    if (name == "help" || name == "version") {
        if (has_value) return outcome(Outcome::bad, "--" + std::string(name) + " takes no value.");
        return outcome(name == "help" ? Outcome::help : Outcome::version, {});
    }
    // Only full names match; a shortened one such as "--track" is unknown.
    const Option* option = std::find_if(std::begin(kOptions), std::end(kOptions),
                                        [&](const Option& o) { return name == o.name; });
    if (option == std::end(kOptions)) return outcome(Outcome::unknown, {});
    if (option->takes_value && !has_value)
        return outcome(Outcome::bad, "--" + std::string(name) + " needs a value: --" +
                                         std::string(name) + "=...");
    if (!option->takes_value && has_value)
        return outcome(Outcome::bad, "--" + std::string(name) + " takes no value.");
    // An empty string is the setter's sign of success, so a setter must never return an empty text
    // for a failure.
    std::string error = option->apply(value, settings);
    if (!error.empty()) return outcome(Outcome::bad, std::move(error));
    return result;
}

// Needs the finished settings and the names in the order given, repeats included.
std::vector<std::string> long_option_warnings(const RunSettings& s,
                                              const std::vector<std::string>& given) {
    std::vector<std::string> lines;
    for (auto at = given.begin(); at != given.end(); ++at) {
        // Searches only the names before this one; finding none returns `at`. A name given three
        // times therefore gets one warning, at its first place.
        const bool first = std::find(given.begin(), at, *at) == at;
        if (first && std::count(at, given.end(), *at) > 1)
            lines.push_back("--" + *at + " is given more than once: the last one counts.");
    }
    // The settings alone cannot show whether a value was typed or is the default, so the list of
    // names is consulted.
    auto was_given = [&](const char* name) {
        return std::find(given.begin(), given.end(), name) != given.end();
    };
    if (was_given("width") && s.format != OutputFormat::ascii)
        lines.push_back("--width does nothing without --format=ascii.");
    if (was_given("rhythm") && s.format != OutputFormat::ascii)
        lines.push_back("--rhythm does nothing without --format=ascii.");
    // Asks for the fingering in force because, without --fingering, the default depends on the
    // format.
    if (was_given("threads") && fingering_in_force(s) != Fingering::playable)
        lines.push_back("--threads does nothing without --fingering=playable.");
    return lines;
}

// Returns the first problem found, or an empty string. Running it after all arguments makes the
// order of --format and --tuning irrelevant.
std::string check_long_options(const RunSettings& s) {
    // An empty list means --tuning was not given, since set_tuning never stores fewer than four
    // pitches. Seven pitches with the report stop here, whatever the fingering.
    if (s.format == OutputFormat::report && !s.open_strings.empty() && s.open_strings.size() != 6)
        return "The report's staff has six strings, but --tuning gives " +
               std::to_string(s.open_strings.size()) +
               ": use --format=ascii or --format=json for other string counts.";
    // The documented placement has pitches of its own (an octave above a guitar's), so
    // open strings given at real pitch would be silently wrong there.
    if (fingering_in_force(s) == Fingering::classic && !s.open_strings.empty())
        return "--tuning gives real guitar pitches: use it with --fingering=playable.";
    return {};
}

// The limits and defaults in this text are written out by hand, so a changed limit in a setter
// must be changed here as well.
const char* long_options_help() {
    return "\nLong options:\n\n"
           "--fingering=classic|playable\n"
           "              Place each note as documented (classic, the report's default),\n"
           "              or finger whole passages at real guitar pitch (playable, the\n"
           "              default of ASCII tab and JSON)\n"
           "--tuning=P1,...,Pn\n"
           "              4 to 8 open strings, low to high: names (E2, F#3, Bb1; C4 is\n"
           "              MIDI 60) or MIDI numbers 0 to 127; the report needs 6\n"
           "--capo=N      Capo at fret N, 0 to 12: frets are counted from the capo\n"
           "--tracks=LIST Only these tracks, numbered as the report counts them (2,4-6)\n"
           "--channels=LIST\n"
           "              Only the notes on these MIDI channels, 1 to 16 (1,3-4)\n"
           "--no-drums    Leave out every note on MIDI channel 10\n"
           "--split-channels\n"
           "              Each channel of a track becomes a track of its own\n"
           "--format=report|ascii|json|musicxml\n"
           "              The report (the default), common ASCII tab, JSON, or MusicXML\n"
           "--width=N     Longest line of ASCII tab, at least 40 (default 80)\n"
           "--rhythm      ASCII tab: a line under each staff with each column's note value\n"
           "--threads=N   Threads for --fingering=playable, 1 to 256 (default: one per\n"
           "              processor, up to 8; 1 fingers one track after another)\n"
           "--help        Show this text\n"
           "--version     Show the program's version\n";
}

}  // namespace fretloom::cli
