// Common ASCII tab: a header (the file, its title, tempo, meter and key, the tuning), then
// per track a header line and staves of one row per string, highest first, each row
// labelled with its string's name (e|, B|, ...). Bar lines "|" follow the file's meter,
// empty bars included; columns are spaced by time (ascii_bar.h); chord names (-h) go on a
// line above the staff, note values (--rhythm) on a line under it; a bend is written
// "5b7" ("5b7r5" with its release). Rows no longer than the width asked for, LF line ends.
// Notes that cannot be placed are listed after their track.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/write/ascii_bar.h"
#include "engine/write/output.h"
#include "engine/write/tab_writer.h"

namespace fretloom {

class AsciiWriter final : public TabWriter {
public:
    AsciiWriter(ReportWriter& out, const RunSettings& settings);

    void begin_file(const FileInfo& file) override;
    void begin_track(const TrackBlock& block) override;
    void column(const Column& column, const atom_node* atoms, const PlacedColumn& placed) override;
    void end_track() override;

private:
    struct Unshown {
        uint64_t bar;
        uint32_t column;
        int16_t pitch;
        Unplaced why;
    };

    // Draws the bar under construction onto the staff line and starts the next one.
    void finish_bar();
    // Finishes bars until `bar` is the one under construction; a long run of bars with
    // nothing in them is drawn as one, marked with how many it stands for.
    void advance_to(uint64_t bar);
    void append(const DrawnBar& bar);
    void emit_line();
    void list_unplaced();
    void put_line(std::string text);

    ReportWriter& out_;
    const bool show_chord_;
    const bool show_rhythm_;
    const std::size_t width_;
    Tuning tuning_;
    std::vector<std::string> names_;
    const TimeModel* time_ = nullptr;

    // The track being written.
    bool active_ = false;
    const TrackTime* track_ = nullptr;
    uint32_t columns_ = 0;
    uint64_t bar_ = 0;                // the bar under construction
    std::vector<DrawnColumn> drawn_;  // its columns
    DrawnBar bar_drawn_;              // the last bar drawn, kept to reuse its storage
    Units sounding_to_ = 0;           // where the last written value ends
    Units held_to_ = 0;               // the same before the bar under construction
    std::vector<std::string> rows_;   // the staff line under construction
    std::string above_;
    std::string below_;
    std::vector<Unshown> unplaced_;
};

}  // namespace fretloom
