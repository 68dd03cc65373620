// The main window of the desktop program: its menu, the text window that shows the
// report, and the shell that runs the menu's commands.
#pragma once

#include <QMainWindow>
#include <memory>
#include <string>

#include "engine/run_settings.h"
#include "shell.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QTextBrowser;

namespace fretloom {

class QtUiPort;

inline constexpr const char* kProgramName = "FRETLOOM";
inline constexpr const char* kWindowTitle = "FRETLOOM for Windows v1.8";

class MainWindow : public QMainWindow, private OptionCommands {
    Q_OBJECT

public:
    // The temporary tab file is "floomxx.tmp" in the current directory at construction.
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    Shell& shell() { return *shell_; }
    // The settings the next conversion uses.
    RunSettings& settings() { return shell_->settings(); }

    // The port the commands use: the window's own Qt port unless a test put another in
    // front of it (null restores the Qt port).
    UiPort& qt_port();
    void use_port(UiPort* port);

    // Runs a menu command by its number, as choosing its item does.
    void run_command(int number);

    QPlainTextEdit* text_window() const { return text_window_; }
    QMenu* tracks_menu() const { return tracks_menu_; }
    QTextBrowser* help_window();
    // The menu item with this command number, or null.
    QAction* find_action(int number) const;
    // A menu item whose triggering runs its command number.
    QAction* add_command_action(QMenu* menu, const QString& text, int number);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void create_menus();

    // The Options and Chords menus (option_hooks.cpp).
    void option_panel() override;
    void save_options() override;
    void load_options() override;
    void display_chord() override;

    QPlainTextEdit* text_window_ = nullptr;
    QMenu* tracks_menu_ = nullptr;
    QTextBrowser* help_window_ = nullptr;
    std::unique_ptr<QtUiPort> qt_port_;
    std::unique_ptr<Shell> shell_;
};

}  // namespace fretloom
