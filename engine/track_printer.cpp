#include "track_printer.h"

namespace fretloom {

void TrackPrinter::print_track(int16_t ptrack) {
    const auto& tracks = db_.tracks();
    // A declared count above 32767 runs the 16-bit index on into negative values. Such an
    // index names no track: following the list zero times would print the first track
    // once more for each of them, thousands of copies from a file of a few bytes.
    if (ptrack < 0) return;
    std::size_t index = static_cast<std::size_t>(ptrack);
    if (index >= tracks.size()) {
        // Every later index is missing too; the window would otherwise raise one box per
        // declared track (up to 32767 of them), so it is told once per report.
        if (!reported_missing_track_) ctx_.end_error("Invalid track.");
        reported_missing_track_ = true;
        return;
    }
    const track_node& track = tracks[index];
    if (track.atoms.empty()) return;

    ReportWriter& out = ctx_.out;
    const char* eol = "\r\n";
    if (ctx_.settings.raw) {
        out.printf("%s", eol);
    } else {
        out.printf("Track %d:%s", static_cast<int16_t>(ptrack + 1), eol);
        if (!track.track_name.empty()) out.printf("Name: %s.%s", track.track_name.c_str(), eol);
        if (!track.copyright_notice.empty())
            out.printf("Copyright Notice: %s.%s", track.copyright_notice.c_str(), eol);
        if (!track.text_event.empty()) out.printf("Text: %s.%s", track.text_event.c_str(), eol);
        if (!track.instrument_name.empty())
            out.printf("Instrument: %s.%s", track.instrument_name.c_str(), eol);
        out.printf("%s", eol);
    }

    board_.init_line();
    current_ticks = 0;
    board_.insert_note(open_column(), kLeftEdge, ' ', -1);
    board_.tab_pos = 1;

    for (const atom_node& atom : track.atoms)
        add_line(atom.note, atom.channel, atom.special, atom.dt);

    ++board_.tab_pos;
    if (board_.tab_pos == ctx_.settings.tab_line_count) eject_and_start_line();
    board_.insert_note(open_column(), kRightEdge, ' ', -1);
    ++board_.tab_pos;
    staff_.eject_line();
}

int16_t TrackPrinter::add_line(int16_t note, int16_t channel, char special, uint32_t dt) {
    const RunSettings& s = ctx_.settings;
    if (s.debug) {
        ctx_.out.printf("Note = %d, DT = %ld.%s", note, static_cast<long>(static_cast<int32_t>(dt)),
                        "\r\n");
        ctx_.out.printf("current_ticks before: %ld.%s",
                        static_cast<long>(static_cast<int32_t>(current_ticks)), "\r\n");
    }
    if (measure_ == 0 || current_ticks + dt < measure_) {
        current_ticks += dt;
    } else {
        if (open_column().info != kEmpty) {
            ++board_.tab_pos;
            board_.insert_note(open_column(), kBar, special, channel);
        }
        if (board_.tab_pos == s.tab_line_count) eject_and_start_line();
        // At most one bar per note; whole measures drop out of the clock.
        current_ticks = (current_ticks + dt) % measure_;
    }
    if (s.debug)
        ctx_.out.printf("current_ticks after: %ld.%s",
                        static_cast<long>(static_cast<int32_t>(current_ticks)), "\r\n");
    if (dt != 0) {
        if (open_column().info != kEmpty) ++board_.tab_pos;
        if (board_.tab_pos == s.tab_line_count) eject_and_start_line();
    }
    board_.insert_note(open_column(), note, special, channel);
    return 1;
}

}  // namespace fretloom
