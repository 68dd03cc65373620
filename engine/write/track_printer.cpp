#include "engine/write/track_printer.h"

#include "engine/write/report.h"

namespace fretloom {

void TrackPrinter::begin_track(const TrackBlock& block) {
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

void TrackPrinter::trace_note(const atom_node& atom, uint32_t clock_before) {
    ctx_.out.printf("Note = %d, DT = %ld.%s", atom.note,
                    static_cast<long>(static_cast<int32_t>(atom.dt)), "\r\n");
    ctx_.out.printf("current_ticks before: %ld.%s",
                    static_cast<long>(static_cast<int32_t>(clock_before)), "\r\n");
}

void TrackPrinter::trace_clock(uint32_t clock_after) {
    ctx_.out.printf("current_ticks after: %ld.%s",
                    static_cast<long>(static_cast<int32_t>(clock_after)), "\r\n");
}

void TrackPrinter::column(const Column& column, const atom_node* atoms,
                          const PlacedColumn& placed) {
    print_column(column, atoms, placed);
}

void TrackPrinter::columns(const Column* columns, std::size_t count, const atom_node* atoms,
                           const PlacedColumn* placed) {
    for (std::size_t i = 0; i < count; ++i) print_column(columns[i], atoms, placed[i]);
}

inline void TrackPrinter::print_column(const Column& column, const atom_node* atoms,
                                       const PlacedColumn& placed) {
    if (!printing_) return;
    const bool debug = ctx_.settings.debug != 0;
    const int16_t width = ctx_.settings.tab_line_count;
    const atom_node& first = atoms[column.first];
    // The trace lines and a completed line come out in the order the notes are taken.
    if (debug) trace_note(first, column.clock_before);
    if (column.bar_cell >= 0 && column.bar_cell < width)
        put(column.bar_cell, label_column(kBar, first.special));
    if (column.line_break == LineBreak::after_bar) eject(width);
    if (debug) trace_clock(column.clock_after);
    if (column.line_break == LineBreak::before_column) eject(width);
    if (debug) {
        for (uint32_t i = 1; i < column.count; ++i) {
            trace_note(atoms[column.first + i], column.clock_after);
            trace_clock(column.clock_after);
        }
    }
    put(column.cell, placed.cells);
    if (list_unplaced_)
        for (const NotePlacement& n : placed.notes)
            if (n.why != Unplaced::none) unshown_.push_back({column.bar, n.pitch, n.why});
}

void TrackPrinter::end_track(const TrackEnd& end) {
    if (!printing_) return;
    printing_ = false;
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
