// The window program's commands, behind the menu: converting a MIDI file, the views of the
// report, saving and printing it, editing, fonts, colours and help. Everything it needs of
// the platform goes through the UI port, so it runs the same under Qt and in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands.h"
#include "engine/frontend.h"
#include "engine/run_settings.h"
#include "printing.h"
#include "tab_buffer.h"
#include "tab_file.h"
#include "ui_port.h"

namespace fretloom {

// The file dialogs of the program.
extern const FileDialogRequest ofr;  // Open Midifile
extern const FileDialogRequest ofw;  // Save Tabulature: the report
// One file type Save Tabulature offers, and the format it writes.
struct SaveType {
    FileDialogRequest dialog;
    OutputFormat format;
};
// The types in the order the dialog offers them: the report (ofw) first, then common
// ASCII tab, JSON and MusicXML. A new format is one more row.
extern const SaveType kSaveTypes[4];
// Their dialogs' filters, in the same order.
std::vector<FileDialogRequest> save_type_dialogs();
extern const FileDialogRequest ocr;  // Load Options
extern const FileDialogRequest ocw;  // Save Options

// The five colours of the Colors menu, in menu order (0x00BBGGRR).
inline constexpr Colour kColours[5] = {0x00000000, 0x00FFFFFF, 0x00FFFF00, 0x00B3DEF5, 0x0000FFFF};

// Said before printing a view that was cut short and then saved with edits: the job
// prints what the window shows, which is not the whole report.
inline constexpr const char* kPrintsCutView =
    "The view was truncated before it was edited, so only the text shown is printed, not the "
    "whole report.\n";

// Said after saving a view that was cut short and then edited: the file holds what the
// window shows, which is not the whole report.
inline constexpr const char* kSavedCutView =
    "The view was truncated before it was edited, so the file holds only the text shown, "
    "not the whole report.\n";

// The dialogs of the Options and Chords menus, which the window runs.
class WindowDialogs {
public:
    virtual ~WindowDialogs() = default;
    virtual void option_panel() = 0;   // 504
    virtual void display_chord() = 0;  // 519
};

// The engine's error reporter for the window: an error box, and the run goes on. While a
// conversion runs, its messages are held and shown in one box when it ends.
class WindowFrontend final : public Frontend {
public:
    explicit WindowFrontend(UiPort& port) : port_(port) {}
    void end_error(const char* message) override;

    // From here to end_run() the messages wait, in order; `reason` (why the MIDI file
    // cannot be read, or empty) is added on a line of its own after them, if any come.
    void begin_run(std::string reason);
    // Adds a reason to those of the run.
    void add_reason(const std::string& reason);
    // Shows the held messages, if any, in one box.
    void end_run();

private:
    UiPort& port_;
    bool holding_ = false;
    std::string held_;
    std::string reason_;
};

// Holds a conversion's messages for as long as it lives.
class HeldMessages {
public:
    HeldMessages(WindowFrontend& frontend, std::string reason) : frontend_(frontend) {
        frontend_.begin_run(std::move(reason));
    }
    ~HeldMessages() { frontend_.end_run(); }
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

private:
    WindowFrontend& frontend_;
};

// Why the file at `path` cannot be read as a MIDI file: "Permission denied." or "It is a
// folder, not a file."; empty for any other file.
std::string unreadable_reason(const std::string& path);

class Shell final : public CommandTarget {
public:
    // `folder` is where the temporary tab file goes (the current directory at start).
    Shell(UiPort& port, WindowDialogs& dialogs, std::string folder);

    UiPort& port() { return port_; }

    // Runs one menu command by its number; numbers that are no command do nothing.
    void command(int number) { run_command(*this, number); }

    // The commands (CommandTarget).
    void open_midifile() override;
    // F5: the shown file converted again with the current options.
    void reload() override;
    void save_tabulature() override { save(); }
    void print_tab() override;
    void print_setup() override { printing_.print_setup(port_); }
    void quit() override;
    void edit(EditCommand command) override { port_.edit(command); }
    void all_tracks() override;
    void show_track(int tnum) override;
    void set_font(DisplayFont font) override { port_.set_font(font); }
    void option_panel() override { dialogs_.option_panel(); }
    void load_options() override;
    void save_options() override;
    void display_chord() override { dialogs_.display_chord(); }
    void set_foreground(int colour) override;
    void set_background(int colour) override;
    void invert() override;
    void help() override { port_.show_help(); }
    void about() override { port_.show_about(); }

    // Converts `path` and shows the report; also used for a file named at start.
    void convert_and_show(const std::string& path);
    // Save Tabulature: the dialog offers the report and the other formats; true when a
    // file was written.
    bool save();
    // Before the program ends: asks to save a changed text. False when the user chose to
    // stay (or the save did not happen).
    bool may_close() { return may_lose_text(kAskSaveChanges); }
    // Before a view, another file or a reload replaces the text: the same question.
    bool may_replace_text() { return may_lose_text(kAskSaveBeforeReplacing); }
    // After the option panel closed: when the options differ from those of the shown
    // report, offers to convert it again with them.
    void options_closed();
    // The settings the shown report was made with.
    const RunSettings& shown_settings() const { return shown_settings_; }
    bool has_report() const { return !shown_file_.empty(); }
    // Deletes the temporary tab file and frees the tab buffer (at the end of the program).
    void release();

    RunSettings& settings() { return settings_; }
    TabBuffer& tab_buffer() { return buffer_; }
    Printing& printing() { return printing_; }
    const std::string& midi_filename() const { return midi_filename_; }
    const std::string& tab_file() const { return tab_file_.path(); }
    bool tab_file_is_private() const { return tab_file_.is_private(); }
    Colour foreground_color() const { return foreground_color_; }
    Colour background_color() const { return background_color_; }

private:
    bool may_lose_text(const char* question);
    void show_colours() { port_.set_colours(foreground_color_, background_color_); }
    // The text window's report (with the user's edits, or the whole of a cut view) into
    // `path`.
    bool save_report(const std::string& path);
    // A conversion of the shown MIDI file in `format`, with the settings its report was
    // made with, into `path`.
    bool save_converted(const std::string& path, OutputFormat format);
    // The report of `path` with the current settings, into `report`; `tracks` takes the
    // header's count. False when the run failed (it has said why, in one box).
    bool convert(const std::string& path, std::string& report, int16_t& tracks);
    // The Tracks menu after a conversion with `settings`, whose header counted `tracks`.
    void list_tracks(const RunSettings& settings, int16_t tracks);

    UiPort& port_;
    WindowDialogs& dialogs_;
    WindowFrontend frontend_;
    RunSettings settings_;
    TabBuffer buffer_;
    Printing printing_;
    TabFile tab_file_;
    std::string midi_filename_;
    std::string shown_file_;      // the MIDI file whose report the window shows
    RunSettings shown_settings_;  // the settings its report was made with
    std::size_t save_type_ = 0;   // the type Save Tabulature chose last, offered next
    Colour foreground_color_ = kColours[0];
    Colour background_color_ = kColours[1];
};

}  // namespace fretloom
