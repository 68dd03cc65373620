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
const SaveType kSaveTypes[4] = {
    {ofw, OutputFormat::report},
    {{"ASCII tab", "*.txt", "Save Tabulature", "txt"}, OutputFormat::ascii},
    {{"JSON", "*.json", "Save Tabulature", "json"}, OutputFormat::json},
    {{"MusicXML", "*.musicxml", "Save Tabulature", "musicxml"}, OutputFormat::musicxml},
};

std::vector<FileDialogRequest> save_type_dialogs() {
    std::vector<FileDialogRequest> dialogs;
    for (const SaveType& type : kSaveTypes) dialogs.push_back(type.dialog);
    return dialogs;
}
const FileDialogRequest ocr{"CFG", "*.cfg", "Load Midifile", "CFG"};
const FileDialogRequest ocw{"CFG", "*.cfg", "Save Midifile", "CFG"};

void WindowFrontend::end_error(const char* message) {
    const std::string text = message ? message : "ERROR: Invalid error string.";
    if (!holding_) return port_.error_box(text);
    if (!held_.empty() && held_.back() != '\n') held_ += '\n';
    held_ += text;
}

void WindowFrontend::begin_run(std::string reason) {
    holding_ = true;
    held_.clear();
    reason_ = std::move(reason);
}

void WindowFrontend::add_reason(const std::string& reason) {
    if (reason.empty()) return;
    if (!reason_.empty()) reason_ += '\n';
    reason_ += reason;
}

void WindowFrontend::end_run() {
    holding_ = false;
    if (held_.empty()) return;
    if (!reason_.empty()) {
        if (held_.back() != '\n') held_ += '\n';
        held_ += reason_;
    }
    reason_.clear();
    port_.error_box(std::exchange(held_, {}));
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
    if (!may_replace_text()) return;
    std::optional<std::string> path = port_.open_file(ofr);
    if (!path) return;
    convert_and_show(*path);
}

bool Shell::convert(const std::string& path, std::string& report, int16_t& tracks) {
    WaitCursor wait(port_);
    HeldMessages messages(frontend_, {});
    // The file the report will go into is made sure of first, as the run did when it
    // wrote the file itself; the report takes its place only once the run succeeded.
    std::string problem;
    if (!tab_file_.claim(problem)) {
        frontend_.add_reason(problem);
        frontend_.end_error("Can't open temporary MIDI output file.");
        return false;
    }
    frontend_.add_reason(unreadable_reason(path));
    MemorySink sink;
    uint32_t num_tracks = 0;
    const int16_t result = build_tab_output(settings_, path, frontend_, sink, &num_tracks);
    // The header's count as the 16-bit value the message and the menu take.
    tracks = static_cast<int16_t>(num_tracks & 0xFFFF);
    if (!result) return false;
    if (!tab_file_.replace(sink.text, problem)) {
        frontend_.add_reason(problem);
        frontend_.end_error("Can't write tabulature output.");
        return false;
    }
    report = std::move(sink.text);
    return true;
}

void Shell::reload() {
    if (!has_report()) {
        port_.error_box("Open a MIDI file first.");
        return;
    }
    if (may_replace_text()) convert_and_show(shown_file_);
}

void Shell::options_closed() {
    if (!has_report() || settings_ == shown_settings_) return;
    const std::string name = std::filesystem::path(shown_file_).filename().string();
    if (port_.ask_yes_no("Option Panel", "The options differ from those the report of " + name +
                                             " was made with.\nConvert it again with them now?"))
        reload();
}

void Shell::convert_and_show(const std::string& path) {
    midi_filename_ = path;
    std::string report;
    int16_t tracks = 0;
    if (!convert(path, report, tracks)) return;
    shown_file_ = path;
    shown_settings_ = settings_;
    if (read_file(port_, buffer_, tab_file_.source(), 1) < 1) {
        frontend_.end_error("Can't read temporary tab file.");
        return;
    }
    port_.show_file_name(path);
    port_.error_box(format_message("%d tracks read in.", tracks));
    list_tracks(shown_settings_, tracks);
}

void Shell::list_tracks(const RunSettings& settings, int16_t tracks) {
    // Split channels make blocks of their own: the menu lists the blocks the report holds,
    // one per separator, as the track views count them. Otherwise a block is a track.
    if (settings.split_channels)
        set_track_items(port_, track_block_names(tab_file_.source()));
    else
        set_track_items(port_, track_names(tab_file_.source(), tracks));
}

bool Shell::save() {
    if (!buffer_.exists()) {
        port_.error_box("No tabulature to write out.");
        return false;
    }
    // The MIDI file's name is proposed, in its folder, with the type chosen last.
    const std::vector<FileDialogRequest> dialogs = save_type_dialogs();
    const std::string proposed =
        shown_file_.empty() ? std::string()
                            : std::filesystem::path(shown_file_).replace_extension().string();
    std::optional<TypedPath> chosen = port_.save_file_typed({dialogs, save_type_, proposed});
    if (!chosen) return false;
    const std::size_t type = std::min(chosen->type, std::size(kSaveTypes) - 1);
    const OutputFormat format = kSaveTypes[type].format;
    const bool saved = format == OutputFormat::report ? save_report(chosen->path)
                                                      : save_converted(chosen->path, format);
    if (saved) save_type_ = type;
    return saved;
}

bool Shell::save_converted(const std::string& path, OutputFormat format) {
    WholeFileWriter file(path);
    if (!file.open()) {
        port_.error_box("Can't open tabulature file for write.");
        return false;
    }
    RunSettings settings = shown_settings_;
    settings.format = format;
    {
        WaitCursor wait(port_);
        HeldMessages messages(frontend_, unreadable_reason(shown_file_));
        const int16_t result =
            build_output(Program::tab, settings, shown_file_, frontend_, file.sink());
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
        whole = read_view_in_full(tab_file_.source(), buffer_.view());
    if (!file.write_and_commit(whole ? *whole : buffer_.text())) {
        port_.error_box("Can't write tabulature file.");
        return false;
    }
    port_.mark_text_saved();
    if (buffer_.view_cut() && !whole) port_.message_box("Save Tabulature", kSavedCutView);
    return true;
}

void Shell::print_tab() {
    // A view a load cut short prints whole, as Save Tabulature writes it; once the user's
    // edits were saved into it, the job prints what is shown, and says so first.
    if (buffer_.exists() && buffer_.view_cut()) {
        if (!buffer_.view_edited()) {
            if (std::optional<std::string> whole =
                    read_view_in_full(tab_file_.source(), buffer_.view()))
                return printing_.print_text(port_, whole->c_str());
        }
        port_.message_box("Print Tab", kPrintsCutView);
    }
    printing_.print_tabulature(port_, buffer_);
}

void Shell::all_tracks() {
    if (!buffer_.exists()) {
        port_.error_box("Open a MIDI file first.");
        return;
    }
    if (!may_replace_text()) return;
    if (read_file(port_, buffer_, tab_file_.source(), 0) < 1)
        frontend_.end_error("Can't read temporary tab file.");
}

void Shell::show_track(int tnum) {
    if (!may_replace_text()) return;
    if (!read_file_track(port_, buffer_, tab_file_.source(), tnum))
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

bool Shell::may_lose_text(const char* question) {
    // Save Tabulature needs a report; without one there is nothing it could keep. An
    // empty window (Clear Buffer) holds nothing to lose either.
    if (!buffer_.exists() || !port_.text_edited() || port_.text().empty()) return true;
    switch (port_.ask_save_changes(question)) {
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
