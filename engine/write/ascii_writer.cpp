#include "engine/write/ascii_writer.h"

#include <algorithm>
#include <cmath>

#include "engine/arrange/spelling.h"
#include "engine/pitch_names.h"
#include "engine/utf8.h"
#include "engine/write/column_notes.h"

namespace fretloom {

namespace {

// A text of the file (Latin-1), in UTF-8 on one line: control characters become blanks.
std::string one_line(const std::string& text) { return without_controls(utf8_from_latin1(text)); }

std::string meter_text(const Bar& bar) {
    return std::to_string(bar.numerator) + "/" + std::to_string(bar.denominator);
}

// " (1 change)", " (3 changes)": how many more there are after the first.
std::string more(std::size_t count) {
    if (count <= 1) return {};
    return " (" + std::to_string(count - 1) + (count == 2 ? " change)" : " changes)");
}

// "Tempo 120, time 3/4, key F major": the tempo as quarter notes a minute.
std::string time_line(const TimeModel& time) {
    const std::vector<TempoChange> tempos = time.tempos();
    const long bpm = std::lround(60e6 / std::max<uint32_t>(tempos.front().usec_per_quarter, 1));
    std::string line = "Tempo " + std::to_string(bpm);
    line += more(tempos.size()) + ", time " + meter_text(time.bar(0)) +
            more(time.meter().changes().size());
    if (!time.keys().empty()) {
        const KeySignatureEvent key = time.key_at(0);
        const int tonic = ((key.minor ? 7 * key.fifths + 9 : 7 * key.fifths) % 12 + 12) % 12;
        line += ", key " + spelled_name(spell_pitch_class(tonic, key.fifths, key.minor)) +
                (key.minor ? " minor" : " major");
    }
    return line;
}

}  // namespace

AsciiWriter::AsciiWriter(ReportWriter& out, const RunSettings& settings)
    : out_(out),
      show_chord_(settings.show_chord != 0),
      show_rhythm_(settings.rhythm),
      width_(static_cast<std::size_t>(std::max<int16_t>(settings.width, 40))) {}

void AsciiWriter::begin_file(const FileInfo& file) {
    tuning_ = file.tuning;
    time_ = file.time;
    names_ = string_names(tuning_);
    rows_.assign(names_.size(), {});
    put_line(without_controls(utf8_name(file.filename)));
    if (!file.title.empty()) put_line("Title: " + one_line(file.title));
    if (time_) put_line(time_line(*time_));
    std::string tuning;
    for (int s = tuning_.strings - 1; s >= 0; --s)
        tuning += pitch_name(tuning_.open[s]) + (s > 0 ? " " : "");
    std::string line = "Tuning " + tuning + " (low to high)";
    if (tuning_.capo) line += ", capo " + std::to_string(tuning_.capo);
    put_line(line + (file.fingering == Fingering::classic ? ", classic fingering"
                                                          : ", playable fingering"));
    out_.put("\n");
}

void AsciiWriter::begin_track(const TrackBlock& block) {
    track_ = time_ && block.track ? time_->track(block.track) : nullptr;
    active_ = block.index >= 0 && block.track && !block.track->atoms.empty() && track_;
    if (!active_) return;
    // "Track: NAME (...)": the header that tab readers take to name the staves below it.
    const std::string name = one_line(block.track->file_text(TrackText::track_name));
    std::string header = "Track: " + (name.empty() ? std::string("untitled") : name) + " (track " +
                         std::to_string(block.index + 1);
    if (block.channel >= 0) header += ", channel " + std::to_string(block.channel + 1);
    if (const std::string& instrument = block.track->file_text(TrackText::instrument_name);
        !instrument.empty())
        header += ", " + one_line(instrument);
    put_line(header + ")");
    columns_ = 0;
    bar_ = 0;
    sounding_to_ = 0;
    held_to_ = 0;
    drawn_.clear();
    unplaced_.clear();
    for (std::string& row : rows_) row.clear();
    above_.clear();
    below_.clear();
}

void AsciiWriter::column(const Column& column, const atom_node* atoms, const PlacedColumn& placed) {
    if (!active_ || column.first >= track_->notes.size()) return;
    ++columns_;
    const WrittenNote& first = track_->notes[column.first];
    advance_to(first.bar);
    const Bar bar = time_->bar(bar_);
    const Moment& moment = track_->moments[track_->moment_of[column.first]];

    // (A track whose clock wrapped around 32 bits goes back in time: such a note is drawn
    // at the start of the bar under construction.)
    const Units start = std::max(first.start, bar.unit);
    DrawnColumn drawn;
    drawn.position = start - bar.unit;
    drawn.frets.assign(names_.size(), {});
    bool shown = false;
    for (uint32_t k = 0; k < column.count && k < placed.notes.size(); ++k) {
        const NotePlacement& note = placed.notes[k];
        const uint32_t index = column.first + k;
        if (note.why != Unplaced::none) {
            unplaced_.push_back({track_->notes[index].bar, columns_, atoms[index].note, note.why});
            continue;
        }
        drawn.frets[static_cast<std::size_t>(note.string)] = fret_text(note, track_->notes[index]);
        shown = true;
    }
    if (!shown) return;  // nothing of it is on the staff
    if (show_chord_) drawn.above = chord_of(tuning_, placed, time_->key_at(column.tick));
    const Units end = std::max(moment.start + moment.length, start);
    if (show_rhythm_) drawn.below = rhythm_text(std::min(end, bar.unit + bar.units) - start);
    sounding_to_ = std::max(sounding_to_, end);
    // Columns written at one place (a strum spread over a grid point) are drawn as one.
    if (!drawn_.empty() && drawn_.back().position == drawn.position) {
        DrawnColumn& same = drawn_.back();
        for (std::size_t s = 0; s < same.frets.size(); ++s)
            if (!drawn.frets[s].empty()) same.frets[s] = drawn.frets[s];
        if (same.above.empty()) same.above = drawn.above;
        same.below = drawn.below;
        return;
    }
    drawn_.push_back(std::move(drawn));
}

void AsciiWriter::end_track() {
    if (!active_) return;
    advance_to(time_->bar_count());
    if (!rows_[0].empty()) emit_line();
    list_unplaced();
    active_ = false;
}

void AsciiWriter::advance_to(uint64_t target) {
    // More bars in a row than this where no note starts are one bar of the staff ("12
    // bars" above it; "~" under it where a note is held through them all).
    constexpr uint64_t kMostEmptyBars = 8;
    while (bar_ < target) {
        const Bar bar = time_->bar(bar_);
        uint64_t run = std::min(target, time_->meter().next_meter_bar(bar_)) - bar_;
        const bool held = held_to_ > bar.unit;
        // A note held into the run: only the bars it fills go together.
        if (held) run = std::min(run, time_->meter().bar_at_unit(held_to_) - bar_);
        if (!drawn_.empty() || run <= kMostEmptyBars) {
            finish_bar();
            continue;
        }
        std::string lead = bar.new_meter && bar.index > 0 ? meter_text(bar) + " " : std::string();
        lead += std::to_string(run) + " bars";
        std::vector<DrawnColumn> through;
        if (held) {
            through.emplace_back();
            through.back().frets.assign(names_.size(), {});
            through.back().below = "~";
        }
        draw_bar(bar.units, through, names_.size(), lead, true, show_rhythm_, bar_drawn_);
        append(bar_drawn_);
        bar_ += run;
    }
}

void AsciiWriter::finish_bar() {
    const Bar bar = time_->bar(bar_);
    // A value held over the bar line goes on in this bar: "~" and what is left of it here.
    if (held_to_ > bar.unit && (drawn_.empty() || drawn_.front().position != 0)) {
        DrawnColumn held;
        held.frets.assign(names_.size(), {});
        if (show_rhythm_)
            held.below = "~" + rhythm_text(std::min(held_to_, bar.unit + bar.units) - bar.unit);
        drawn_.insert(drawn_.begin(), std::move(held));
    }
    const std::string lead = bar.new_meter && bar.index > 0 ? meter_text(bar) : std::string();
    draw_bar(bar.units, drawn_, names_.size(), lead, show_chord_ || !lead.empty(), show_rhythm_,
             bar_drawn_);
    append(bar_drawn_);
    drawn_.clear();
    ++bar_;
    held_to_ = sounding_to_;
}

// A bar goes on the staff line after the bars before it, then its bar line; where the line
// has no room for it, on the next line; a bar longer than a line is cut where no text is.
void AsciiWriter::append(const DrawnBar& bar) {
    const std::size_t room = width_ - names_[0].size() - 1;  // after "e|"
    std::size_t from = 0;
    const std::size_t total = bar.width() + 1;  // with its bar line
    if (!rows_[0].empty() && rows_[0].size() + total > room) emit_line();
    while (rows_[0].size() + (total - from) > room) {
        std::size_t cut = from + room - rows_[0].size();
        while (cut > from + 1 && !bar.may_cut[cut]) --cut;
        if (cut <= from) cut = from + 1;
        for (std::size_t s = 0; s < rows_.size(); ++s)
            rows_[s].append(bar.rows[s], from, cut - from);
        above_.append(bar.above, from, cut - from);
        below_.append(bar.below, from, cut - from);
        from = cut;
        emit_line();
    }
    for (std::size_t s = 0; s < rows_.size(); ++s) rows_[s].append(bar.rows[s], from) += '|';
    above_.append(bar.above, from) += ' ';
    below_.append(bar.below, from) += ' ';
}

void AsciiWriter::emit_line() {
    const std::string indent(names_[0].size() + 1, ' ');
    // A line above or below the staff without its trailing blanks, if anything is left.
    auto put_trimmed = [&](const std::string& line) {
        const std::size_t end = line.find_last_not_of(' ') + 1;
        if (end == 0) return;
        out_.put(indent);
        out_.put(line.data(), end);
        out_.put('\n');
    };
    put_trimmed(above_);
    for (std::size_t s = 0; s < rows_.size(); ++s) {
        out_.put(names_[s]);
        out_.put('|');
        out_.put(rows_[s]);
        out_.put('\n');
    }
    if (show_rhythm_) put_trimmed(below_);
    out_.put("\n");
    for (std::string& row : rows_) row.clear();
    above_.clear();
    below_.clear();
}

// A line of text no wider than the staff: broken at blanks, the rest indented.
void AsciiWriter::put_line(std::string text) {
    for (const std::string& line : wrapped(std::move(text), width_, "    ")) out_.put(line + "\n");
}

void AsciiWriter::list_unplaced() {
    if (unplaced_.empty()) return;
    out_.put("Not placed:\n");
    for (const Unshown& u : unplaced_)
        put_line("  bar " + std::to_string(u.bar + 1) + ", column " + std::to_string(u.column) +
                 ": " + pitch_name(u.pitch) + " (" + std::to_string(u.pitch) + "), " +
                 unplaced_reason(u.why));
    out_.put("\n");
}

}  // namespace fretloom
