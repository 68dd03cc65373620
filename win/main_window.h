// The main window of the desktop program: its menu, the text window that shows the
// report, the help window, and the shell that runs the menu's commands.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>

#include "engine/run_settings.h"
#include "qt_ui_port.h"
#include "shell.h"

class QAction;
class QMenu;
class QPlainTextEdit;

namespace fretloom {

class HelpWindow;

class MainWindow : public QMainWindow, private WindowDialogs {
    Q_OBJECT

public:
    // Chooses the port the commands use, given the window's own Qt port: the Qt port
    // itself unless given (tests put a scripted port in front of it).
    using PortChoice = std::function<UiPort&(UiPort& qt_port)>;

    // The temporary tab file goes into the current directory at construction.
    explicit MainWindow(const PortChoice& choose_port = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    Shell& shell() { return *shell_; }
    // The settings the next conversion uses.
    RunSettings& settings() { return shell_->settings(); }
    // The window's own Qt port.
    UiPort& qt_port() { return *qt_port_; }

    // Runs a menu command by its number, as choosing its item does.
    void run_command(int number) { shell_->command(number); }

    QPlainTextEdit* text_window() const { return text_window_; }
    QMenu* tracks_menu() const { return tracks_menu_; }
    HelpWindow* help_window() const { return help_window_; }
    // The menu item with this command number, or null.
    QAction* find_action(int number) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void create_menus();

    // The dialogs of the Options and Chords menus (option_hooks.cpp).
    void option_panel() override;
    void display_chord() override;

    QPlainTextEdit* text_window_ = nullptr;
    QMenu* tracks_menu_ = nullptr;
    HelpWindow* help_window_ = nullptr;
    std::unique_ptr<QtUiPort> qt_port_;
    std::unique_ptr<Shell> shell_;
};

}  // namespace fretloom
