#include "shell.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <utility>

#include "engine/run.h"
#include "engine/text_format.h"
#include "options_file.h"
#include "save_file.h"

namespace fretloom {

const FileDialogRequest ofr{"MID", "*.mid", "Load Midifile", ""};
const FileDialogRequest ofw{"TAB", "*.tab", "Save Tabulature", "TAB"};
const FileDialogRequest kTabulatureTypes[3] = {
    ofw,
    {"ASCII tab", "*.txt", "Save Tabulature", "txt"},
    {"JSON", "*.json", "Save Tabulature", "json"},
};
const FileDialogRequest ocr{"CFG", "*.cfg", "Load Midifile", "CFG"};
const FileDialogRequest ocw{"CFG", "*.cfg", "Save Midifile", "CFG"};

namespace {

// The one call into the engine: the report of `midi_filename` into the tab file.
int16_t convert(const RunSettings& settings, const std::string& midi_filename, Frontend& frontend,
                const std::string& tab_file, int16_t& tracks) {
    uint32_t num_tracks = 0;
    const int16_t result = build_tab_file(settings, midi_filename, frontend, tab_file, &num_tracks);
    // The header's count as the 16-bit value the message and the menu take.
    tracks = static_cast<int16_t>(num_tracks & 0xFFFF);
    return result;
}

}  // namespace

void WindowFrontend::end_error(const char* message) {
    std::string text = message ? message : "ERROR: Invalid error string.";
    if (!reason_.empty()) {
        if (text.empty() || text.back() != '\n') text += '\n';
        text += reason_;
        reason_.clear();
    }
    port_.error_box(text);
}

std::string unreadable_reason(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return "It is a folder, not a file.";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    return errno == EACCES || errno == EPERM ? "Permission denied." : std::string();
}

Shell::Shell(UiPort& port, WindowDialogs& dialogs, std::string folder)
    : port_(port), dialogs_(dialogs), frontend_(port), tab_file_(std::move(folder)) {}

void Shell::open_midifile() {
    std::optional<std::string> path = port_.open_file(ofr);
    if (!path) return;
    convert_and_show(*path);
}

void Shell::convert_and_show(const std::string& path) {
    midi_filename_ = path;
    int16_t tracks = 0;
    int16_t result = 0;
    {
        WaitCursor wait(port_);
        frontend_.explain_next(unreadable_reason(midi_filename_));
        result = convert(settings_, midi_filename_, frontend_, tab_file_.claim(), tracks);
        frontend_.explain_next({});
    }
    if (!result) return;
    if (read_file(port_, buffer_, tab_file_.path(), 1) < 1) {
        frontend_.end_error("Can't read temporary tab file.");
        return;
    }
    shown_file_ = midi_filename_;
    port_.show_file_name(midi_filename_);
    port_.error_box(format_message("%d tracks read in.", tracks));
    list_tracks(settings_, tracks);
}

void Shell::list_tracks(const RunSettings& settings, int16_t tracks) {
    // Split channels make blocks of their own: the menu lists the blocks the report holds,
    // one per separator, as the track views count them. Otherwise a block is a track.
    if (settings.split_channels)
        set_track_items(port_, track_block_names(tab_file_.path()));
    else
        add_menu_buttons(port_, tracks);
}

bool Shell::save() {
    if (!buffer_.exists()) {
        port_.error_box("No tabulature to write out.");
        return false;
    }
    std::optional<TypedPath> chosen = port_.save_file_typed(kTabulatureTypes);
    if (!chosen) return false;
    const OutputFormat format = kSavedFormats[std::min(chosen->type, std::size(kSavedFormats) - 1)];
    if (format == OutputFormat::report) return save_report(chosen->path);
    return save_converted(chosen->path, format);
}

bool Shell::save_converted(const std::string& path, OutputFormat format) {
    WholeFileWriter file(path);
    if (!file.open()) {
        port_.error_box("Can't open tabulature file for write.");
        return false;
    }
    RunSettings settings = settings_;
    settings.format = format;
    {
        WaitCursor wait(port_);
        frontend_.explain_next(unreadable_reason(shown_file_));
        const int16_t result =
            build_output(Program::tab, settings, shown_file_, frontend_, file.sink());
        frontend_.explain_next({});
        // A run that stopped has said why; the file it began is thrown away.
        if (!result) return false;
    }
    if (!file.commit()) {
        port_.error_box("Can't write tabulature file.");
        return false;
    }
    return true;
}

bool Shell::save_report(const std::string& path) {
    WholeFileWriter file(path);
    if (!file.open()) {
        port_.error_box("Can't open tabulature file for write.");
        return false;
    }
    // The buffer takes the window's text with the user's edits, so a later print prints it.
    buffer_.assign(port_.text());
    // A view that a load cut short is written whole from the temporary file while it is
    // as the load left it; once edited, the file gets the text shown and the user is told.
    std::optional<std::string> whole;
    if (buffer_.view_cut() && !buffer_.view_edited())
        whole = read_view_in_full(tab_file_.path(), buffer_.view());
    if (!file.write_and_commit(whole ? *whole : buffer_.text())) {
        port_.error_box("Can't write tabulature file.");
        return false;
    }
    port_.mark_text_saved();
    if (buffer_.view_cut() && !whole) port_.message_box("Save Tabulature", kSavedCutView);
    return true;
}

void Shell::all_tracks() {
    if (!buffer_.exists()) {
        port_.error_box("Open a MIDI file first.");
        return;
    }
    if (read_file(port_, buffer_, tab_file_.path(), 0) < 1)
        frontend_.end_error("Can't read temporary tab file.");
}

void Shell::show_track(int tnum) {
    if (!read_file_track(port_, buffer_, tab_file_.path(), tnum))
        port_.error_box("Can't read single track.");
}

void Shell::load_options() { fretloom::load_options(port_, settings_); }

void Shell::save_options() { fretloom::save_options(port_, settings_); }

void Shell::set_foreground(int colour) {
    foreground_color_ = kColours[colour];
    show_colours();
}

void Shell::set_background(int colour) {
    background_color_ = kColours[colour];
    show_colours();
}

void Shell::invert() {
    std::swap(foreground_color_, background_color_);
    show_colours();
}

bool Shell::may_close() {
    // Save Tabulature needs a report; without one there is nothing it could keep.
    if (!buffer_.exists() || !port_.text_edited()) return true;
    switch (port_.ask_save_changes()) {
    // The question is about the text typed into the window: it is saved as the report.
    case SaveChoice::save: {
        std::optional<std::string> path = port_.save_file(ofw);
        return path && save_report(*path);
    }
    case SaveChoice::discard: return true;
    case SaveChoice::cancel: return false;
    }
    return false;
}

void Shell::quit() {
    if (!may_close()) return;
    release();
    port_.quit();
}

void Shell::release() {
    tab_file_.release();
    buffer_.free();
}

}  // namespace fretloom
