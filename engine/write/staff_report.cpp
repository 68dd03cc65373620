#include "engine/write/staff_report.h"

#include "engine/write/chords.h"
#include "engine/write/report.h"

namespace fretloom {

// The report's order of effects: the banner and the information block here; a track's
// header, its staff lines and the list of what it left out as its columns come; the blank
// line after the tracks, the chord summary (only chords named on the staves above it) and
// the advice at the end.
void StaffReport::begin_file(const FileInfo& file) {
    for (int i = 0; i < 6; ++i) note_vect_[i] = file.tuning.sounding_open(i);
    lowest_note_ = file.lowest_note;
    highest_note_ = file.highest_note;
    list_unplaced_ = file.fingering != Fingering::classic;
    const RunSettings& s = ctx_.settings;
    draw_placements_ = file.fingering == Fingering::classic;
    keep_cells_ = s.show_channel || s.show_special || s.show_chord;
    chords_.emplace(ctx_.program, note_vect_);
    staff_.emplace(ctx_, *chords_);
    lines_ = StaffLines(ctx_.settings.tab_line_count, file.division);
    print_header(ctx_);
    if (ctx_.settings.doprint && !ctx_.settings.raw)
        stopped_ = !print_information(ctx_, file.filename, file.midi_type, file.num_tracks,
                                      file.empty_tracks);
}

void StaffReport::end_file() {
    const RunSettings& s = ctx_.settings;
    if (s.doprint) ctx_.out.printf("%s", "\r\n");
    if (s.show_chord) print_chords(ctx_.out, ctx_.program, chords_->found());
    if (s.adjust) print_advice(ctx_, lowest_note_, highest_note_, note_vect_);
}

void StaffReport::begin_track(const TrackBlock& block) {
    ReportWriter& out = ctx_.out;
    if (ctx_.profile.writes_track_separator) out.printf("%c", kTrackSeparator);
    printing_ = false;
    // A declared count above 32767 runs the 16-bit index on into negative values. Such an
    // index names no track: following the list zero times would print the first track
    // once more for each of them, thousands of copies from a file of a few bytes.
    if (block.index < 0) return;
    if (!block.track) {
        // Every later index is missing too; the window would otherwise raise one box per
        // declared track (up to 32767 of them), so it is told once per report.
        if (!reported_missing_track_) ctx_.end_error("Invalid track.");
        reported_missing_track_ = true;
        return;
    }
    const track_node& track = *block.track;
    if (track.atoms.empty()) return;
    printing_ = true;
    unshown_.clear();
    lines_.start_track();

    const char* eol = "\r\n";
    if (ctx_.settings.raw) {
        out.printf("%s", eol);
    } else {
        out.printf("Track %d:%s", static_cast<int16_t>(block.index + 1), eol);
        if (!track.track_name.empty()) out.printf("Name: %s.%s", track.track_name.c_str(), eol);
        if (!track.copyright_notice.empty())
            out.printf("Copyright Notice: %s.%s", track.copyright_notice.c_str(), eol);
        if (!track.text_event.empty()) out.printf("Text: %s.%s", track.text_event.c_str(), eol);
        if (!track.instrument_name.empty())
            out.printf("Instrument: %s.%s", track.instrument_name.c_str(), eol);
        if (block.channel >= 0) out.printf("Channel: %d.%s", block.channel + 1, eol);
        out.printf("%s", eol);
    }
    put(0, label_column(kLeftEdge, ' '));
}

void StaffReport::trace_note(const atom_node& atom, uint32_t clock_before) {
    ctx_.out.printf("Note = %d, DT = %ld.%s", atom.note,
                    static_cast<long>(static_cast<int32_t>(atom.dt)), "\r\n");
    ctx_.out.printf("current_ticks before: %ld.%s",
                    static_cast<long>(static_cast<int32_t>(clock_before)), "\r\n");
}

void StaffReport::trace_clock(uint32_t clock_after) {
    ctx_.out.printf("current_ticks after: %ld.%s",
                    static_cast<long>(static_cast<int32_t>(clock_after)), "\r\n");
}

void StaffReport::column(const Column& column, const atom_node* atoms, const PlacedColumn& placed) {
    columns(&column, 1, atoms, &placed);
}

void StaffReport::columns(const Column* columns, std::size_t count, const atom_node* atoms,
                          const PlacedColumn* placed) {
    if (!printing_) return;
    StaffLines lines = lines_;
    // The documented report as most runs ask for it (no trace, the classic placement, no
    // row under the staff) in a loop of its own, where those settings are not asked again
    // for every column.
    if (plain())
        for (std::size_t i = 0; i < count; ++i)
            print_column<true>(columns[i], atoms, placed[i], lines);
    else
        for (std::size_t i = 0; i < count; ++i)
            print_column<false>(columns[i], atoms, placed[i], lines);
    lines_ = lines;
}

void StaffReport::print_placed(const Column* columns, std::size_t count, const atom_node* atoms,
                               const NotePlacement* placements) {
    if (!printing_) return;
    StaffLines lines = lines_;
    const int16_t width = ctx_.settings.tab_line_count;
    const bool list_unplaced = list_unplaced_;
    // The line's cells are kept only where a line may read them: from a cell wider than
    // three characters on (the bars, and the columns that go through put()).
    for (std::size_t c = 0; c < count; ++c) {
        const Column& column = columns[c];
        const atom_node* const notes = atoms + column.first;
        const LineStep step = lines.next(column, atoms);
        if (step.bar_cell >= 0 && step.bar_cell < width) {
            line_[static_cast<std::size_t>(step.bar_cell)] = label_column(kBar, notes[0].special);
            staff_->put_bar(step.bar_cell);
        }
        if (step.line_break != LineBreak::none) eject(width);
        const NotePlacement* const placed = placements + column.first;
        const Staff::Placed drawn = staff_->put_placed(step.cell, placed, column.count);
        if (drawn == Staff::Placed::needs_cells)
            put(step.cell, column_cells(placed, column.count, Unplaced::none, notes, column.count));
        if (drawn != Staff::Placed::drawn && list_unplaced)
            for (uint32_t i = 0; i < column.count; ++i)
                if (placed[i].why != Unplaced::none)
                    unshown_.push_back({column.bar, placed[i].pitch, placed[i].why});
    }
    lines_ = lines;
}

void StaffReport::place_and_print(ClassicStrategy& classic, const Column* columns,
                                  std::size_t count, const atom_node* atoms, PlacedColumn* placed) {
    if (!printing_) {
        classic.place_columns(columns, count, atoms, placed);
        return;
    }
    if (plain())
        place_and_print_as<true>(classic, columns, count, atoms, placed);
    else
        place_and_print_as<false>(classic, columns, count, atoms, placed);
}

template <bool kPlain>
void StaffReport::place_and_print_as(ClassicStrategy& classic, const Column* columns,
                                     std::size_t count, const atom_node* atoms,
                                     PlacedColumn* placed) {
    StaffLines lines = lines_;
    ClassicStrategy::Walk walk = classic.begin_walk();
    for (std::size_t i = 0; i < count; ++i) {
        classic.place_next(columns[i], atoms, placed[i], walk);
        print_column<kPlain>(columns[i], atoms, placed[i], lines);
    }
    classic.end_walk(walk);
    lines_ = lines;
}

template <bool kPlain>
inline void StaffReport::print_column(const Column& column, const atom_node* atoms,
                                      const PlacedColumn& placed, StaffLines& lines) {
    const bool debug = !kPlain && ctx_.settings.debug != 0;
    const bool draw_placements = kPlain || draw_placements_;
    const bool keep_cells = !kPlain && keep_cells_;
    const bool list_unplaced = !kPlain && list_unplaced_;
    const int16_t width = ctx_.settings.tab_line_count;
    const atom_node* const notes = atoms + column.first;
    const LineStep step = lines.next(column, atoms);
    // The trace lines, the bar line and a completed line come out in the order the notes
    // are taken: the first note's trace, its bar, the line that bar completed, the clock
    // after it, the line the column itself completes, then its other notes.
    if (debug) trace_note(notes[0], step.clock_before);
    if (step.bar_cell >= 0 && step.bar_cell < width) {
        if (draw_placements) {
            staff_->put_bar(step.bar_cell);
            if (keep_cells)
                line_[static_cast<std::size_t>(step.bar_cell)] =
                    label_column(kBar, notes[0].special);
        } else {
            put(step.bar_cell, label_column(kBar, notes[0].special));
        }
    }
    if (step.line_break == LineBreak::after_bar) eject(width);
    if (debug) trace_clock(step.clock_after);
    if (step.line_break == LineBreak::before_column) eject(width);
    if (debug) {
        for (uint32_t i = 1; i < column.count; ++i) {
            trace_note(notes[i], step.clock_after);
            trace_clock(step.clock_after);
        }
    }
    if (draw_placements && placed.mark == Unplaced::none) {
        staff_->put_frets(step.cell, placed.notes.data(), placed.notes.size());
        if (keep_cells)
            line_[static_cast<std::size_t>(step.cell)] = column_cells(placed, notes, column.count);
    } else {
        // Drawn before it is kept: the copy into the line reads the cells whole, which
        // right after their narrow stores would wait for them to be written.
        const TAB_NODE cells = column_cells(placed, notes, column.count);
        staff_->put(step.cell, cells);
        line_[static_cast<std::size_t>(step.cell)] = cells;
    }
    if (list_unplaced)
        for (const NotePlacement& n : placed.notes)
            if (n.why != Unplaced::none) unshown_.push_back({column.bar, n.pitch, n.why});
}

void StaffReport::end_track() {
    if (!printing_) return;
    printing_ = false;
    const TrackEnd end = lines_.end_track();
    if (end.line_break) eject(ctx_.settings.tab_line_count);
    put(end.edge_cell, label_column(kRightEdge, ' '));
    eject(end.edge_cell + 1);
    if (unshown_.empty()) return;
    ReportWriter& out = ctx_.out;
    out.printf("Notes not placed:%s", "\r\n");
    for (const Unshown& u : unshown_)
        out.printf("  Bar %lu: %s, %s.%s", static_cast<unsigned long>(u.bar + 1),
                   note_name(u.pitch), unplaced_reason(u.why), "\r\n");
    out.printf("%s", "\r\n");
}

}  // namespace fretloom
