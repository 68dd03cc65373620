// The UI port on Qt: message boxes, file dialogs, the main window's text window, title
// and Tracks menu, the wait cursor, help, and printing through QPrinter.
#pragma once

#include <QFont>
#include <QPainter>
#include <QString>
#include <memory>

#include "engine/profile.h"
#include "ui_port.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QString;
class QWidget;

namespace fretloom {

inline constexpr const char* kProgramName = "FRETLOOM";
// "FRETLOOM for Windows v1.8": the program's name with the window profile's version.
inline QString window_title() {
    return QStringLiteral("FRETLOOM for Windows v") +
           QString::fromLatin1(profile_of(Program::tab).version);
}

// A menu item that carries its command number; the menu bar runs it when it is chosen.
QAction* add_command_action(QMenu& menu, const QString& text, int number);

// The fixed-pitch font of the text window at one of its three sizes.
QFont display_font(DisplayFont size);
// The font printed lines are drawn in: a fixed-pitch face at 10 points.
QFont printer_font();

// One job on a QPrinter (a real printer or a PDF file). The first page is open once the
// document has started; every new_frame() ejects one page, blank ones included.
class QtPrintDevice final : public PrintDevice {
public:
    explicit QtPrintDevice(QPrinter& printer);
    ~QtPrintDevice() override;

    bool start_doc(const char* job_name) override;
    int page_height() override;
    int line_space() override;
    std::size_t fitting_length(std::string_view text) override;
    bool new_frame() override;
    bool text_out(int x, int y, std::string_view text) override;
    bool end_doc() override;

private:
    QPrinter& printer_;
    QFont font_;
    QPainter painter_;
    bool page_pending_ = false;  // the last page was ejected; the next one is not begun
    bool ended_ = false;
};

// The widgets of the main window that the port works on.
struct QtWindowParts {
    QWidget& window;
    QPlainTextEdit& text_window;
    QMenu& tracks_menu;
    QWidget& help_window;
};

class QtUiPort final : public UiPort {
public:
    explicit QtUiPort(const QtWindowParts& parts);
    ~QtUiPort() override;

    void error_box(const std::string& text) override;
    void message_box(const std::string& title, const std::string& text) override;
    std::optional<std::string> open_file(const FileDialogRequest& request) override;
    std::optional<std::string> save_file(const FileDialogRequest& request) override;
    std::optional<TypedPath> save_file_typed(const TypedSaveRequest& request) override;
    SaveChoice ask_save_changes(const char* question) override;
    bool ask_yes_no(const std::string& title, const std::string& question) override;
    void set_text(const std::string& text) override;
    std::string text() override;
    bool text_edited() override;
    void mark_text_saved() override;
    void edit(EditCommand command) override;
    void set_font(DisplayFont font) override;
    void set_colours(Colour foreground, Colour background) override;
    int track_menu_count() override;
    void delete_track_item(int command) override;
    void append_track_item(const std::string& text, int command) override;
    void set_wait_cursor(bool waiting) override;
    void show_file_name(const std::string& path) override;
    void show_help() override;
    void show_about() override;
    void quit() override;
    PrintSetupResult print_setup() override;
    std::unique_ptr<PrintDevice> open_printer(bool use_setup_printer,
                                              PrinterProblem& problem) override;

private:
    // The owner of a box: the dialog in front, else the main window.
    QWidget* owner() const;
    std::optional<TypedPath> file_dialog(const TypedSaveRequest& request, bool save);

    QtWindowParts parts_;
    std::unique_ptr<QPrinter> setup_printer_;  // chosen in Print Setup, kept for later jobs
    std::unique_ptr<QPrinter> job_printer_;    // the default printer of the last job
};

// Text between the report's bytes (CR LF line ends) and the text window.
QString text_to_window(const std::string& text);
std::string text_from_window(const QString& raw);

}  // namespace fretloom
