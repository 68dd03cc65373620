#include "shell.h"

#include <filesystem>
#include <utility>

#include "commands.h"
#include "engine/format.h"
#include "engine/run.h"
#include "save_file.h"

namespace fretloom {

const FileDialogRequest ofr{"MID", "*.mid", "Load Midifile", ""};
const FileDialogRequest ofw{"TAB", "*.tab", "Save Tabulature", "TAB"};
const FileDialogRequest ocr{"CFG", "*.cfg", "Load Midifile", "CFG"};
const FileDialogRequest ocw{"CFG", "*.cfg", "Save Midifile", "CFG"};

void WindowFrontend::end_error(const char* message) {
    port_->error_box(message ? message : "ERROR: Invalid error string.");
}

Shell::Shell(UiPort& port, std::string tab_file)
    : port_(&port), frontend_(port), tab_file_(std::move(tab_file)) {}

void Shell::set_port(UiPort& port) {
    port_ = &port;
    frontend_.set_port(port);
}

void Shell::command(int number) {
    UiPort& port = *port_;
    switch (number) {
    case cmd::open_midifile: open_midifile(); return;
    case cmd::print_tab: printing_.print_tabulature(port, buffer_); return;
    case cmd::copy: port.edit(EditCommand::copy); return;
    case cmd::paste: port.edit(EditCommand::paste); return;
    case cmd::cut: port.edit(EditCommand::cut); return;
    case cmd::undo: port.edit(EditCommand::undo); return;
    case cmd::select_all: port.edit(EditCommand::select_all); return;
    case cmd::clear_buffer: port.edit(EditCommand::clear_buffer); return;
    case cmd::quit: quit(); return;
    case cmd::option_panel:
        if (options_) options_->option_panel();
        return;
    case cmd::save_options:
        if (options_) options_->save_options();
        return;
    case cmd::load_options:
        if (options_) options_->load_options();
        return;
    case cmd::display_chord:
        if (options_) options_->display_chord();
        return;
    case cmd::save_tabulature: save_tabulature(); return;
    case cmd::print_setup: printing_.print_setup(port); return;
    case cmd::help: port.show_help(); return;
    case cmd::all_tracks: all_tracks(); return;
    case cmd::font_small: port.set_font(DisplayFont::small); return;
    case cmd::font_medium: port.set_font(DisplayFont::medium); return;
    case cmd::font_huge: port.set_font(DisplayFont::huge); return;
    case cmd::invert: std::swap(foreground_color_, background_color_); break;
    default:
        if (number >= cmd::foreground_first && number < cmd::foreground_first + 5) {
            foreground_color_ = kColours[number - cmd::foreground_first];
        } else if (number >= cmd::background_first && number < cmd::background_first + 5) {
            background_color_ = kColours[number - cmd::background_first];
        } else if (number >= cmd::first_track && number < cmd::track_end) {
            show_track(number - (cmd::first_track - 1));
            return;
        } else {
            return;
        }
    }
    port.set_colours(foreground_color_, background_color_);
}

void Shell::open_midifile() {
    std::optional<std::string> path = port_->open_file(ofr);
    if (!path) return;
    convert_and_show(*path);
}

void Shell::convert_and_show(const std::string& path) {
    midi_filename_ = path;
    uint32_t num_tracks = 0;
    int16_t result = 0;
    {
        WaitCursor wait(*port_);
        result = build_tab_file(settings_, midi_filename_, frontend_, tab_file_, &num_tracks);
    }
    if (!result) return;
    if (read_file(*port_, buffer_, tab_file_, 1) < 1) {
        frontend_.end_error("Can't read temporary tab file.");
        return;
    }
    // The header's count as the 16-bit value the message and the menu take.
    const auto tracks = static_cast<int16_t>(num_tracks & 0xFFFF);
    port_->error_box(format_message("%d tracks read in.", tracks));
    add_menu_buttons(*port_, tracks);
}

void Shell::save_tabulature() {
    if (!buffer_.exists()) {
        port_->error_box("No tabulature to write out.");
        return;
    }
    std::optional<std::string> path = port_->save_file(ofw);
    if (!path) return;
    WholeFileWriter file(*path);
    if (!file.open()) {
        port_->error_box("Can't open tabulature file for write.");
        return;
    }
    // The buffer takes the window's text with the user's edits, so a later print prints it.
    buffer_.assign(port_->text());
    if (!file.write_and_commit(buffer_.text())) port_->error_box("Can't write tabulature file.");
}

void Shell::all_tracks() {
    if (!buffer_.exists()) {
        port_->error_box("Open a MIDI file first.");
        return;
    }
    if (read_file(*port_, buffer_, tab_file_, 0) < 1)
        frontend_.end_error("Can't read temporary tab file.");
}

void Shell::show_track(int tnum) {
    if (!read_file_track(*port_, buffer_, tab_file_, tnum))
        port_->error_box("Can't read single track.");
}

void Shell::quit() {
    release();
    port_->quit();
}

void Shell::release() {
    std::error_code ec;
    std::filesystem::remove(tab_file_, ec);
    buffer_.free();
}

}  // namespace fretloom
