#include "engine/write/ascii_writer.h"

#include <algorithm>

#include "engine/pitch_names.h"
#include "engine/utf8.h"
#include "engine/write/column_notes.h"

namespace fretloom {

namespace {

// A text of the file (Latin-1), in UTF-8 on one line: control characters become blanks.
std::string one_line(const std::string& text) { return without_controls(utf8_from_latin1(text)); }

}  // namespace

AsciiWriter::AsciiWriter(ReportWriter& out, const RunSettings& settings, Program program)
    : out_(out),
      show_chord_(settings.show_chord != 0),
      width_(static_cast<std::size_t>(std::max<int16_t>(settings.width, 40))),
      program_(program) {}

void AsciiWriter::begin_file(const FileInfo& file) {
    tuning_ = file.tuning;
    names_ = string_names(tuning_);
    rows_.assign(names_.size(), {});
    std::string tuning;
    for (int s = tuning_.strings - 1; s >= 0; --s)
        tuning += pitch_name(tuning_.open[s]) + (s > 0 ? " " : "");
    put_line(without_controls(utf8_name(file.filename)));
    std::string line = "Tuning " + tuning + " (low to high)";
    if (tuning_.capo) line += ", capo " + std::to_string(tuning_.capo);
    put_line(line + (file.fingering == Fingering::classic ? ", classic fingering"
                                                          : ", playable fingering"));
    out_.put("\n");
}

void AsciiWriter::begin_track(const TrackBlock& block) {
    active_ = block.index >= 0 && block.track && !block.track->atoms.empty();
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
    bar_cells_.clear();
    unplaced_.clear();
    start_line_body();
}

void AsciiWriter::column(const Column& column, const atom_node* atoms, const PlacedColumn& placed) {
    if (!active_) return;
    ++columns_;
    if (columns_ > 1 && column.bar != bar_) place_bar();
    bar_ = column.bar;

    Cell cell;
    cell.frets.assign(names_.size(), {});
    for (uint32_t k = 0; k < column.count && k < placed.notes.size(); ++k) {
        const NotePlacement& note = placed.notes[k];
        if (note.why != Unplaced::none) {
            unplaced_.push_back({column.bar, columns_, atoms[column.first + k].note, note.why});
            continue;
        }
        cell.frets[static_cast<std::size_t>(note.string)] = std::to_string(note.fret);
    }
    for (const std::string& fret : cell.frets) cell.width = std::max(cell.width, fret.size());
    if (cell.width == 0) return;  // nothing of it is on the staff
    if (show_chord_) {
        cell.chord = chord_of(program_, tuning_, placed);
        cell.width = std::max(cell.width, cell.chord.size());
    }
    bar_cells_.push_back(std::move(cell));
}

void AsciiWriter::end_track() {
    if (!active_) return;
    place_bar();
    if (!rows_[0].empty()) emit_line();
    list_unplaced();
    active_ = false;
}

// A bar is "-", its cells each followed by "-", then "|". Where the line has no room for
// the whole bar it goes on the next line; a bar longer than a line is cut between cells.
void AsciiWriter::place_bar() {
    if (bar_cells_.empty()) return;
    const std::size_t room = width_ - names_[0].size() - 1;  // after "e|"
    std::size_t length = 2;
    for (const Cell& cell : bar_cells_) length += cell.width + 1;
    if (!rows_[0].empty() && rows_[0].size() + length > room) emit_line();
    for (std::string& row : rows_) row += '-';
    chord_row_ += ' ';
    for (std::size_t i = 0; i < bar_cells_.size(); ++i) {
        const Cell& cell = bar_cells_[i];
        const std::size_t closing = i + 1 == bar_cells_.size() ? 1 : 0;
        if (rows_[0].size() > 1 && rows_[0].size() + cell.width + 1 + closing > room) {
            emit_line();
            for (std::string& row : rows_) row += '-';
            chord_row_ += ' ';
        }
        append(cell);
    }
    for (std::string& row : rows_) row += '|';
    chord_row_ += ' ';
    bar_cells_.clear();
}

void AsciiWriter::append(const Cell& cell) {
    for (std::size_t s = 0; s < rows_.size(); ++s) {
        rows_[s] += cell.frets[s];
        rows_[s].append(cell.width + 1 - cell.frets[s].size(), '-');
    }
    chord_row_ += cell.chord;
    chord_row_.append(cell.width + 1 - cell.chord.size(), ' ');
}

void AsciiWriter::start_line_body() {
    for (std::string& row : rows_) row.clear();
    chord_row_.clear();
}

void AsciiWriter::emit_line() {
    for (std::size_t s = 0; s < rows_.size(); ++s) out_.put(names_[s] + "|" + rows_[s] + "\n");
    chord_row_.erase(chord_row_.find_last_not_of(' ') + 1);
    if (show_chord_ && !chord_row_.empty())
        out_.put(std::string(names_[0].size() + 1, ' ') + chord_row_ + "\n");
    out_.put("\n");
    start_line_body();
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
