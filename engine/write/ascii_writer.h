// Common ASCII tab: per track a header line, then staves of one row per string, highest
// first, each row labelled with its string's name (e|, B|, ...), bar lines "|", frets
// aligned in columns, rows no longer than the width asked for, LF line ends. Notes that
// cannot be placed are listed after their track.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/write/chords.h"
#include "engine/write/output.h"
#include "engine/write/tab_writer.h"

namespace fretloom {

class AsciiWriter final : public TabWriter {
public:
    AsciiWriter(ReportWriter& out, const RunSettings& settings, Program program);

    void begin_file(const FileInfo& file) override;
    void begin_track(const TrackBlock& block) override;
    void column(const Column& column, const atom_node* atoms, const PlacedColumn& placed) override;
    void end_track() override;

private:
    // One column as drawn: a cell per string and the chord name, all `width` wide.
    struct Cell {
        std::vector<std::string> frets;  // per string, highest first; empty: not played
        std::string chord;
        std::size_t width = 0;
    };
    struct Unshown {
        uint32_t bar;
        uint32_t column;
        int16_t pitch;
        Unplaced why;
    };

    // Puts the bar under construction on the staff line, wrapping where it is too long.
    void place_bar();
    void append(const Cell& cell);
    void start_line_body();
    void emit_line();
    void list_unplaced();
    void put_line(std::string text);

    ReportWriter& out_;
    const bool show_chord_;
    const std::size_t width_;
    Program program_;
    Tuning tuning_;
    std::vector<std::string> names_;

    bool active_ = false;  // the track has notes
    uint32_t bar_ = 0;     // of the bar under construction
    uint32_t columns_ = 0;
    std::vector<Cell> bar_cells_;
    std::vector<std::string> rows_;  // the staff line under construction
    std::string chord_row_;
    std::vector<Unshown> unplaced_;
};

}  // namespace fretloom
