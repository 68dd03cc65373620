// tab_screenshot OUT.png MIDI [COMMAND]: opens the main window, converts MIDI as the
// program does, and saves a picture of the window; with COMMAND (a menu command number
// that opens a dialog, such as 504 or 519) the picture is of that dialog instead.
// Message boxes are answered by themselves, so it runs unattended (under xvfb-run).
#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>

#include "main_window.h"
#include "qt_ui_port.h"

namespace {

using namespace fretloom;

// The window's own port, with message boxes noted on standard error instead of shown.
class QuietPort final : public UiPort {
public:
    explicit QuietPort(UiPort& qt) : qt_(qt) {}
    void error_box(const std::string& text) override {
        std::fprintf(stderr, "box: %s\n", text.c_str());
    }
    void message_box(const std::string& title, const std::string& text) override {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    }
    std::optional<std::string> open_file(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> save_file(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<TypedPath> save_file_typed(const TypedSaveRequest&) override {
        return std::nullopt;
    }
    SaveChoice ask_save_changes(const char*) override { return SaveChoice::discard; }
    bool ask_yes_no(const std::string&, const std::string&) override { return false; }
    void set_text(const std::string& text) override { qt_.set_text(text); }
    std::string text() override { return qt_.text(); }
    bool text_edited() override { return qt_.text_edited(); }
    void mark_text_saved() override { qt_.mark_text_saved(); }
    void edit(EditCommand command) override { qt_.edit(command); }
    void set_font(DisplayFont font) override { qt_.set_font(font); }
    void set_colours(Colour fg, Colour bg) override { qt_.set_colours(fg, bg); }
    int track_menu_count() override { return qt_.track_menu_count(); }
    void delete_track_item(int command) override { qt_.delete_track_item(command); }
    void append_track_item(const std::string& text, int command) override {
        qt_.append_track_item(text, command);
    }
    void set_wait_cursor(bool waiting) override { qt_.set_wait_cursor(waiting); }
    void show_file_name(const std::string& path) override { qt_.show_file_name(path); }
    void show_help() override { qt_.show_help(); }
    void show_about() override {}
    void quit() override {}
    PrintSetupResult print_setup() override { return {}; }
    std::unique_ptr<PrintDevice> open_printer(bool, PrinterProblem& problem) override {
        problem = PrinterProblem::cancelled;
        return nullptr;
    }

private:
    UiPort& qt_;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: tab_screenshot OUT.png MIDI [COMMAND]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const std::string midi = argv[2];
    const int command = argc > 3 ? std::stoi(argv[3]) : 0;

    std::unique_ptr<QuietPort> port;
    MainWindow window([&port](UiPort& qt) -> UiPort& {
        port = std::make_unique<QuietPort>(qt);
        return *port;
    });
    window.show();
    int status = 1;
    QTimer::singleShot(200, &window, [&] {
        window.shell().convert_and_show(midi);
        if (!command) {
            status = window.grab().save(out) ? 0 : 1;
            window.shell().release();
            app.quit();
            return;
        }
        // The dialog runs modally: take its picture from inside its event loop.
        QTimer::singleShot(300, &window, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                status = dialog->grab().save(out) ? 0 : 1;
                dialog->done(QDialog::Accepted);
            }
        });
        window.run_command(command);
        window.shell().release();
        app.quit();
    });
    app.exec();
    if (status != 0) std::fprintf(stderr, "tab_screenshot: no picture taken\n");
    return status;
}
