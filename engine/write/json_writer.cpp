/*
 * Writes the JSON document as a stream, in the order the calls come: begin_file() writes the head
 * and opens the track list, begin_track() opens a track, column() adds its notes, and end_track()
 * and end_file() close what was opened. Placed notes go straight to the output, while chords and
 * unplaced notes are gathered in strings until end_track(), since their lists follow the notes.
 * The time model is kept as a pointer from begin_file() on, so it must outlive the tracks written.
 */
#include "engine/write/json_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/arrange/written_value.h"
#include "engine/text_format.h"
#include "engine/utf8.h"
#include "engine/write/column_notes.h"

namespace fretloom {

namespace {

// Seconds to the microsecond, "12.345678", at `at`; returns the end. (Never negative.)
char* write_seconds(char* at, double seconds) {
    // std::llround for a number that is not negative: floor, and up from a half (the
    // difference from the floor is exact).
    const double scaled = seconds * 1e6;
    const auto whole = static_cast<long long>(scaled);  // (the floor, as it is not negative)
    const auto usec = static_cast<unsigned long long>(whole) +
                      (scaled - static_cast<double>(whole) >= 0.5 ? 1u : 0u);
    // Rounding comes before the split, so that it can carry into the seconds: 1.9999996 becomes
    // 2000000 microseconds and is written "2.000000".
    at = write_uint(at, usec / 1000000);
    *at++ = '.';
    return write_uint_padded(at, usec % 1000000, 6);
}

template <std::size_t N>
char* copy(char* at, const char (&text)[N]) {
    // N counts the literal's closing zero byte, which must not get into the output.
    std::memcpy(at, text, N - 1);
    return at + N - 1;
}

void join(std::string& list, const std::string& item) {
    // The separator goes in front of the item, so the list never ends in a comma, and an empty
    // string still means that nothing was found.
    list += list.empty() ? "\n      " : ",\n      ";
    list += item;
}

}  // namespace

std::string json_string(const std::string& text, bool utf8_if_valid) {
    return "\"" + json_escaped(utf8_if_valid ? utf8_name(text) : utf8_from_latin1(text)) + "\"";
}

JsonWriter::JsonWriter(ReportWriter& out, const RunSettings& settings)
    : out_(out), show_chord_(settings.show_chord != 0) {}

void JsonWriter::begin_file(const FileInfo& file) {
    tuning_ = file.tuning;
    time_ = file.time;
    const uint32_t division = file.division;
    std::string tuning;
    // The strings are stored highest first and written lowest first, hence the loop downwards;
    // string 0 comes last and takes no comma.
    for (int s = tuning_.strings - 1; s >= 0; --s)
        tuning += std::to_string(tuning_.open[s]) + (s > 0 ? ", " : "");
    out_.put("{\n  \"file\": " + json_string(file.filename, true) + ",\n");
    out_.printf("  \"midi_type\": %lu,\n  \"division\": %lu,\n",
                static_cast<unsigned long>(file.midi_type), static_cast<unsigned long>(division));
    out_.put("  \"tuning\": [" + tuning + "],\n");
    out_.printf("  \"capo\": %d,\n  \"fingering\": \"%s\",\n", tuning_.capo,
                file.fingering == Fingering::classic ? "classic" : "playable");
    put_time_lists();
    out_.put("  \"tracks\": [");
}

void JsonWriter::put_time_lists() {
    // Without a time model the three lists are left out, not written empty.
    if (!time_) return;
    auto list = [&](const char* name, const std::vector<std::string>& items) {
        std::string text = std::string("  \"") + name + "\": [";
        for (std::size_t i = 0; i < items.size(); ++i)
            text += (i ? ",\n    " : "\n    ") + items[i];
        // The comma after the bracket is right even for the last list, because "tracks" follows in
        // begin_file().
        out_.put(text + (items.empty() ? "],\n" : "\n  ],\n"));
    };
    std::vector<std::string> items;
    for (const TimeSignatureEvent& t : time_->meter().changes())
        items.push_back(
            format_message("{\"tick\": %lu, \"bar\": %llu, \"numerator\": %d, "
                           "\"denominator\": %d}",
                           static_cast<unsigned long>(t.tick),
                           static_cast<unsigned long long>(time_->meter().bar_at_tick(t.tick) + 1),
                           t.numerator, t.denominator));
    list("time_signatures", items);
    items.clear();
    for (const KeySignatureEvent& k : time_->keys())
        items.push_back(format_message("{\"tick\": %lu, \"fifths\": %d, \"mode\": \"%s\"}",
                                       static_cast<unsigned long>(k.tick), k.fifths,
                                       k.minor ? "minor" : "major"));
    list("key_signatures", items);
    items.clear();
    // A quarter of 500000 microseconds gives 60e6 / 500000 = 120.00 bpm; the lower bound of 1
    // keeps a tempo of zero from dividing by zero.
    for (const TempoChange& t : time_->tempos())
        items.push_back(format_message(
            "{\"tick\": %lu, \"time\": %.6f, \"usec_per_quarter\": %lu, \"bpm\": %.2f}",
            static_cast<unsigned long>(t.tick), time_->seconds_at(t.tick),
            static_cast<unsigned long>(t.usec_per_quarter),
            60e6 / std::max<uint32_t>(t.usec_per_quarter, 1)));
    list("tempos", items);
}

void JsonWriter::begin_track(const TrackBlock& block) {
    // A block that names no track writes nothing: column() and end_track() test this flag too, and
    // first_track_ stays as it was, so the commas between tracks still fit.
    active_ = block.index >= 0 && block.track;
    if (!active_) return;
    track_ = time_ ? time_->track(block.track) : nullptr;
    out_.put(first_track_ ? "\n" : ",\n");
    first_track_ = false;
    out_.printf("    {\"number\": %d", block.index + 1);
    if (block.channel >= 0) out_.printf(", \"channel\": %d", block.channel + 1);
    out_.put(", \"name\": " + json_string(block.track->file_text(TrackText::track_name)) +
             ", \"instrument\": " +
             json_string(block.track->file_text(TrackText::instrument_name)) + ",\n");
    out_.put("     \"notes\": [");
    first_note_ = true;
    columns_ = 0;
    // The new track's ticks start over, so neither the place reached in the tempo map nor the last
    // text may carry over from the track before.
    onset_seconds_ = {};
    end_seconds_ = {};
    chords_found_.clear();
    unplaced_.clear();
}

char* JsonWriter::SecondsText::write(char* at, uint32_t tick, const TimeModel& time) {
    // The seconds are worked out once per run of equal ticks, so a chord of six notes converts its
    // onset once and copies the text five times. The valid flag is needed because last_tick starts
    // at 0, which is also a real tick.
    if (!valid || tick != last_tick) {
        size = static_cast<std::size_t>(write_seconds(text, time.seconds_at(tick, tempo)) - text);
        last_tick = tick;
        valid = true;
    }
    std::memcpy(at, text, size);
    return at + size;
}

// Leaves the object open: column() adds string and fret, or the reason, and then the closing
// brace. The pitch is passed in because only a placed note has a string to work it out from.
char* JsonWriter::write_timed(char* at, int pitch, const atom_node& atom, const WrittenNote& time) {
    at = copy(at, "{\"tick\": ");
    at = write_uint(at, time.tick);
    at = copy(at, ", \"time\": ");
    at = onset_seconds_.write(at, time.tick, *time_);
    at = copy(at, ", \"duration\": ");
    at = write_uint(at, time.duration);
    at = copy(at, ", \"end_time\": ");
    at = end_seconds_.write(at, time.tick + time.duration, *time_);
    at = copy(at, ", \"value\": \"");
    at = write_value_fraction(at, time.length);
    at = copy(at, "\", \"pitch\": ");
    at = write_int(at, pitch);
    at = copy(at, ", \"channel\": ");
    at = write_uint(at, atom.channel + 1u);
    at = copy(at, ", \"bar\": ");
    at = write_uint(at, time.bar + 1);
    at = copy(at, ", \"column\": ");
    // Counts from 1 like channel and bar, but without adding 1 here, as column() has already
    // counted the current column.
    at = write_uint(at, columns_);
    if (time.bend != 0) at += std::snprintf(at, 64, ", \"bend\": %.2f", time.bend);
    return at;
}

void JsonWriter::column(const Column& column, const atom_node* atoms, const PlacedColumn& placed) {
    // The atoms and the track's written notes share one index, so the whole column must fit in the
    // notes. A track_ that is set also implies a time_ that is set, which write_timed() and the
    // chord's key rely on. A column turned away here takes no number.
    if (!active_ || !track_ || column.first + column.count > track_->notes.size()) return;
    ++columns_;
    for (uint32_t k = 0; k < column.count; ++k) {
        if (k >= placed.notes.size()) break;
        const NotePlacement& note = placed.notes[k];
        const atom_node& atom = atoms[column.first + k];
        const WrittenNote& time = track_->notes[column.first + k];
        char line[kLongestNote];
        if (note.why != Unplaced::none) {
            // With no string there is no sounding pitch to compute, so the atom's own note number
            // is written.
            const char* end = write_timed(line, atom.note, atom, time);
            join(unplaced_, std::string(line, static_cast<std::size_t>(end - line)) +
                                ", \"reason\": " + json_string(unplaced_reason(note.why)) + "}");
            continue;
        }
        char* at = line;
        // As in join(), the comma leads. Only placed notes clear first_note_, so a track whose
        // notes are all unplaced still closes "notes" as an empty list.
        at = first_note_ ? copy(at, "\n      ") : copy(at, ",\n      ");
        first_note_ = false;
        at = write_timed(at, sounding_pitch(tuning_, note), atom, time);
        at = copy(at, ", \"string\": ");
        at = write_int(at, note.string + 1);
        at = copy(at, ", \"fret\": ");
        at = write_int(at, note.fret);
        *at++ = '}';
        out_.put(line, static_cast<std::size_t>(at - line));
    }
    if (!show_chord_) return;
    const std::string name = chord_of(tuning_, placed, time_->key_at(column.tick));
    if (!name.empty())
        join(chords_found_,
             format_message("{\"column\": %lu, \"bar\": %llu, \"tick\": %lu, ",
                            static_cast<unsigned long>(columns_),
                            static_cast<unsigned long long>(track_->notes[column.first].bar + 1),
                            static_cast<unsigned long>(column.tick)) +
                 "\"name\": " + json_string(name) + "}");
}

void JsonWriter::end_track() {
    if (!active_) return;
    // An empty list closes on the line that opened it, "[]"; otherwise the bracket gets a line of
    // its own.
    auto close_list = [&](bool empty) { out_.put(empty ? "]" : "\n     ]"); };
    close_list(first_note_);
    if (show_chord_) {
        out_.put(",\n     \"chords\": [" + chords_found_);
        close_list(chords_found_.empty());
    }
    // This list is written even when empty, unlike "chords", which depends on the setting.
    out_.put(",\n     \"unplaced\": [" + unplaced_);
    close_list(unplaced_.empty());
    out_.put("}");
    active_ = false;
}

void JsonWriter::end_file() { out_.put(first_track_ ? "]\n}\n" : "\n  ]\n}\n"); }

}  // namespace fretloom
