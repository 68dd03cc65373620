// The window program's commands, behind the menu: converting a MIDI file, the views of the
// report, saving and printing it, editing, fonts, colours and help. Everything it needs of
// the platform goes through the UI port, so it runs the same under Qt and in tests.
#pragma once

#include <cstdint>
#include <string>

#include "engine/frontend.h"
#include "engine/run_settings.h"
#include "printing.h"
#include "tab_buffer.h"
#include "ui_port.h"

namespace fretloom {

// The file dialogs of the program.
extern const FileDialogRequest ofr;  // Open Midifile
extern const FileDialogRequest ofw;  // Save Tabulature
extern const FileDialogRequest ocr;  // Load Options
extern const FileDialogRequest ocw;  // Save Options

// The five colours of the Colors menu, in menu order (0x00BBGGRR).
inline constexpr Colour kColours[5] = {0x00000000, 0x00FFFFFF, 0x00FFFF00, 0x00B3DEF5, 0x0000FFFF};

// The commands of the Options and Chords menus, run by the dialogs that own them.
class OptionCommands {
public:
    virtual ~OptionCommands() = default;
    virtual void option_panel() = 0;   // 504
    virtual void save_options() = 0;   // 505
    virtual void load_options() = 0;   // 506
    virtual void display_chord() = 0;  // 519
};

// The engine's error reporter for the window: an error box, and the run goes on.
class WindowFrontend final : public Frontend {
public:
    explicit WindowFrontend(UiPort& port) : port_(&port) {}
    void set_port(UiPort& port) { port_ = &port; }
    void end_error(const char* message) override;

private:
    UiPort* port_;
};

class Shell {
public:
    // `tab_file` is the temporary tab file; the program uses "floomxx.tmp" in the current
    // directory.
    Shell(UiPort& port, std::string tab_file);

    void set_port(UiPort& port);
    UiPort& port() { return *port_; }
    void set_option_commands(OptionCommands* commands) { options_ = commands; }

    // Runs one menu command; numbers that are no command do nothing.
    void command(int number);

    // Open Midifile: the open dialog, then convert_and_show().
    void open_midifile();
    // Converts `path` and shows the report; also used for a file named at start.
    void convert_and_show(const std::string& path);
    void save_tabulature();
    void all_tracks();
    void show_track(int tnum);
    void quit();
    // Deletes the temporary tab file and frees the tab buffer (at the end of the program).
    void release();

    RunSettings& settings() { return settings_; }
    TabBuffer& tab_buffer() { return buffer_; }
    Printing& printing() { return printing_; }
    const std::string& midi_filename() const { return midi_filename_; }
    const std::string& tab_file() const { return tab_file_; }
    Colour foreground_color() const { return foreground_color_; }
    Colour background_color() const { return background_color_; }

private:
    UiPort* port_;
    WindowFrontend frontend_;
    OptionCommands* options_ = nullptr;
    RunSettings settings_;
    TabBuffer buffer_;
    Printing printing_;
    std::string tab_file_;
    std::string midi_filename_;
    Colour foreground_color_ = kColours[0];
    Colour background_color_ = kColours[1];
};

}  // namespace fretloom
