#include "engine/write/json_writer.h"

#include <algorithm>
#include <cmath>

#include "engine/arrange/written_value.h"
#include "engine/text_format.h"
#include "engine/utf8.h"
#include "engine/write/column_notes.h"

namespace fretloom {

namespace {

// Seconds to the microsecond: "12.345678".
void append_seconds(std::string& out, double seconds) {
    const auto usec = static_cast<long long>(std::llround(seconds * 1e6));
    append_int(out, usec / 1000000);
    out += '.';
    std::string fraction;
    append_int(fraction, usec % 1000000);
    out.append(6 - fraction.size(), '0');
    out += fraction;
}

void join(std::string& list, const std::string& item) {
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
    if (!time_) return;
    auto list = [&](const char* name, const std::vector<std::string>& items) {
        std::string text = std::string("  \"") + name + "\": [";
        for (std::size_t i = 0; i < items.size(); ++i)
            text += (i ? ",\n    " : "\n    ") + items[i];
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
    for (const TempoChange& t : time_->tempos())
        items.push_back(format_message(
            "{\"tick\": %lu, \"time\": %.6f, \"usec_per_quarter\": %lu, \"bpm\": %.2f}",
            static_cast<unsigned long>(t.tick), time_->seconds_at(t.tick),
            static_cast<unsigned long>(t.usec_per_quarter),
            60e6 / std::max<uint32_t>(t.usec_per_quarter, 1)));
    list("tempos", items);
}

void JsonWriter::begin_track(const TrackBlock& block) {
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
    chords_found_.clear();
    unplaced_.clear();
}

void JsonWriter::append_timed(std::string& out, int pitch, const atom_node& atom,
                              const WrittenNote& time) const {
    out += "\"tick\": ";
    append_int(out, time.tick);
    out += ", \"time\": ";
    append_seconds(out, time.time);
    out += ", \"duration\": ";
    append_int(out, time.duration);
    out += ", \"end_time\": ";
    append_seconds(out, time.end_time);
    out += ", \"value\": \"";
    out += value_fraction(time.length);
    out += "\", \"pitch\": ";
    append_int(out, pitch);
    out += ", \"channel\": ";
    append_int(out, atom.channel + 1);
    out += ", \"bar\": ";
    append_int(out, static_cast<long long>(time.bar + 1));
    out += ", \"column\": ";
    append_int(out, columns_);
    if (time.bend != 0) out += format_message(", \"bend\": %.2f", time.bend);
}

void JsonWriter::column(const Column& column, const atom_node* atoms, const PlacedColumn& placed) {
    if (!active_ || !track_ || column.first + column.count > track_->notes.size()) return;
    ++columns_;
    for (uint32_t k = 0; k < column.count; ++k) {
        if (k >= placed.notes.size()) break;
        const NotePlacement& note = placed.notes[k];
        const atom_node& atom = atoms[column.first + k];
        const WrittenNote& time = track_->notes[column.first + k];
        std::string& item = item_;
        item = "{";
        if (note.why != Unplaced::none) {
            append_timed(item, atom.note, atom, time);
            join(unplaced_, item + ", \"reason\": " + json_string(unplaced_reason(note.why)) + "}");
            continue;
        }
        append_timed(item, sounding_pitch(tuning_, note), atom, time);
        item += ", \"string\": ";
        append_int(item, note.string + 1);
        item += ", \"fret\": ";
        append_int(item, note.fret);
        item += '}';
        out_.put(first_note_ ? "\n      " : ",\n      ");
        first_note_ = false;
        out_.put(item);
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
    auto close_list = [&](bool empty) { out_.put(empty ? "]" : "\n     ]"); };
    close_list(first_note_);
    if (show_chord_) {
        out_.put(",\n     \"chords\": [" + chords_found_);
        close_list(chords_found_.empty());
    }
    out_.put(",\n     \"unplaced\": [" + unplaced_);
    close_list(unplaced_.empty());
    out_.put("}");
    active_ = false;
}

void JsonWriter::end_file() { out_.put(first_track_ ? "]\n}\n" : "\n  ]\n}\n"); }

}  // namespace fretloom
