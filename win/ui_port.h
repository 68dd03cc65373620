// Everything the window program's logic asks of the platform. The program implements it
// with Qt (qt_ui_port.h); tests put a scripted port in front of the real window, so they
// can choose files, answer dialogs and read every message box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace fretloom {

// One of the program's file dialogs: filter, title and default extension.
struct FileDialogRequest {
    const char* filter_name;        // "MID"
    const char* pattern;            // "*.mid"
    const char* title;              // "Load Midifile"
    const char* default_extension;  // "TAB", or "" for none
};

// A save dialog that offers several file types: `type` is chosen when it opens, and
// `proposed` (a path without an extension, or empty) is the name offered, with the chosen
// type's extension.
struct TypedSaveRequest {
    std::span<const FileDialogRequest> types;
    std::size_t type = 0;
    std::string proposed;
};

// What a save dialog that offers several file types gives back: the path, and which of the
// offered types the user chose (0 the first).
struct TypedPath {
    std::string path;
    std::size_t type = 0;
};

// The display fonts of the text window.
enum class DisplayFont { small, medium, huge };

// The text window's edit commands. They run after the command that asked for them.
enum class EditCommand { undo, copy, paste, cut, select_all, clear_buffer };

// A colour as 0x00BBGGRR.
using Colour = uint32_t;

// One print job's device: pages, line metrics, text. Coordinates are device units with the
// origin at the top left of the printable area; y is the top of a line's cell.
class PrintDevice {
public:
    virtual ~PrintDevice() = default;
    // Starts the document (the job name is what a print queue shows). False if refused.
    virtual bool start_doc(const char* job_name) = 0;
    // Height of a page in device units; 0 or less when unavailable.
    virtual int page_height() = 0;
    // Character height plus external leading of the device's font.
    virtual int line_space() = 0;
    // How many leading characters of `text` fit across the page (at least 1 when `text`
    // is not empty).
    virtual std::size_t fitting_length(std::string_view text) = 0;
    // Ejects the current page; a later page starts fresh.
    virtual bool new_frame() = 0;
    virtual bool text_out(int x, int y, std::string_view text) = 0;
    virtual bool end_doc() = 0;
};

// What became of the Print Setup dialog.
struct PrintSetupResult {
    enum Kind { confirmed, cancelled, failed } kind = cancelled;
    int error_code = 0;  // the platform's reason when failed
};

// The questions before the program ends, or something replaces a changed text, and their
// answers.
inline constexpr const char* kAskSaveChanges =
    "The tabulature was changed since it was last opened or saved.\nSave it before quitting?";
inline constexpr const char* kAskSaveBeforeReplacing =
    "The tabulature was changed since it was last opened or saved.\nSave it before it is "
    "replaced?";
enum class SaveChoice { save, discard, cancel };

// Why no job device could be had.
enum class PrinterProblem {
    none,
    cancelled,        // the user left the printer's dialog: nothing is printed, no message
    no_printer,       // no printer chosen and none to default to
    driver_missing,   // the printer cannot be driven
    unknown_printer,  // the chosen printer is not known to the system
};

class UiPort {
public:
    virtual ~UiPort() = default;

    // Message boxes; each waits until it is dismissed.
    // The error box: stop icon, OK, the program's name as caption.
    virtual void error_box(const std::string& text) = 0;
    // A plain box with a title of its own, no icon, OK.
    virtual void message_box(const std::string& title, const std::string& text) = 0;

    // File dialogs. The chosen path, or nothing when the user cancels.
    virtual std::optional<std::string> open_file(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> save_file(const FileDialogRequest& request) = 0;
    // A save dialog offering the request's types (each a filter and its default
    // extension); the title is the first type's.
    virtual std::optional<TypedPath> save_file_typed(const TypedSaveRequest& request) = 0;

    // Asks whether to save the text the user changed: `question` is one of the above.
    virtual SaveChoice ask_save_changes(const char* question) = 0;
    // A question answered Yes (true) or No.
    virtual bool ask_yes_no(const std::string& title, const std::string& question) = 0;

    // The text window. Its text is exchanged with CR LF line ends, byte for byte.
    // set_text() gives it a text the user has not edited yet.
    virtual void set_text(const std::string& text) = 0;
    virtual std::string text() = 0;
    // True when the user changed the text since set_text() or mark_text_saved().
    virtual bool text_edited() = 0;
    virtual void mark_text_saved() = 0;
    virtual void edit(EditCommand command) = 0;
    virtual void set_font(DisplayFont font) = 0;
    virtual void set_colours(Colour foreground, Colour background) = 0;

    // The Tracks menu (its first item is All Tracks; track items follow it).
    virtual int track_menu_count() = 0;
    virtual void delete_track_item(int command) = 0;
    virtual void append_track_item(const std::string& text, int command) = 0;

    virtual void set_wait_cursor(bool waiting) = 0;
    // Names the MIDI file whose report is shown (a path) in the window's title.
    virtual void show_file_name(const std::string& path) = 0;

    virtual void show_help() = 0;
    virtual void show_about() = 0;
    // Ends the program's event loop.
    virtual void quit() = 0;

    // Printing. print_setup() lets the user choose the printer that later jobs use.
    virtual PrintSetupResult print_setup() = 0;
    // The device for one job: the printer chosen in Print Setup when `use_setup_printer`,
    // else the default one, after the user has confirmed the printer's own dialog.
    // Null with the reason in `problem` when there is none.
    virtual std::unique_ptr<PrintDevice> open_printer(bool use_setup_printer,
                                                      PrinterProblem& problem) = 0;
};

// Shows the wait cursor for as long as it lives.
class WaitCursor {
public:
    explicit WaitCursor(UiPort& port) : port_(port) { port_.set_wait_cursor(true); }
    ~WaitCursor() { port_.set_wait_cursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    UiPort& port_;
};

}  // namespace fretloom
