/*
 * The window builds its widgets and menus, connects them to a Shell through a UiPort, and turns
 * menu choices into command numbers for that shell. Construction order matters: the text window,
 * help window and Tracks menu come before the Qt port that refers to them, and the port comes
 * before the shell. Closing the window first asks the shell for permission.
 */
#include "main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QKeySequence>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSettings>
#include <vector>

#include "commands.h"
#include "help_window.h"
#include "program_settings.h"

namespace fretloom {

MainWindow::MainWindow(const PortChoice& choose_port, QWidget* parent) : QMainWindow(parent) {
    setObjectName("main_window");
    setWindowTitle(window_title());
    setGeometry(50, 100, 660, 480);

    text_window_ = new QPlainTextEdit(this);
    text_window_->setObjectName("text_window");
    text_window_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_window_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_window_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setCentralWidget(text_window_);
    help_window_ =
        new HelpWindow(QString::fromLatin1(kProgramName) + QStringLiteral(" Help"), this);

    // This sets tracks_menu_, which the next statement dereferences.
    create_menus();
    qt_port_ = std::make_unique<QtUiPort>(
        QtWindowParts{*this, *text_window_, *tracks_menu_, *help_window_});
    // A port returned by choose_port must stay valid for as long as the shell uses it.
    UiPort& port = choose_port ? choose_port(*qt_port_) : *qt_port_;
    WindowDialogs& dialogs = *this;
    shell_ =
        std::make_unique<Shell>(port, dialogs, QDir::currentPath().toLocal8Bit().toStdString());
    restore_program_settings(QSettings(), shell_->settings());

    // Every item, track items included, carries its command number; choosing one runs it.
    connect(menuBar(), &QMenuBar::triggered, this, [this](QAction* action) {
        if (action->data().isValid()) run_command(action->data().toInt());
    });
    // Font and colours go through the chosen port, so a port put in front of the Qt one sees them
    // too.
    port.set_font(DisplayFont::small);
    port.set_colours(shell_->foreground_color(), shell_->background_color());
}

// Members are destroyed in reverse order, the shell before the Qt port, and both before the child
// widgets, which the base class deletes.
MainWindow::~MainWindow() = default;

void MainWindow::create_menus() {
    // The popups begun but not yet ended. Foreground starts while Colors is on top, so it becomes
    // a submenu there.
    std::vector<QMenu*> open;
    int top_level = 0;
    for (const MenuRow& row : menu_rows()) {
        switch (row.kind) {
        case MenuRow::popup: {
            QMenu* menu = open.empty() ? menuBar()->addMenu(QString::fromLatin1(row.text))
                                       : open.back()->addMenu(QString::fromLatin1(row.text));
            // The count advances only when no popup is open, so nested popups do not shift it:
            // File is 0, Edit 1, Tracks 2.
            if (open.empty() && top_level++ == kTracksPopup) {
                tracks_menu_ = menu;
                menu->setObjectName("tracks_menu");
            }
            open.push_back(menu);
            break;
        }
        case MenuRow::item: {
            QAction* action =
                add_command_action(*open.back(), QString::fromLatin1(row.text), row.command);
            if (row.shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
            break;
        }
        case MenuRow::track_items: break;  // added after each conversion
        case MenuRow::end: open.pop_back(); break;
        }
    }
}

// Actions without a number and actions that open a submenu are passed over.
QAction* MainWindow::find_action(int number) const {
    for (QAction* action : findChildren<QAction*>())
        if (action->data().isValid() && action->data().toInt() == number && !action->menu())
            return action;
    return nullptr;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing the window ends the program as Quit does: the temporary file goes too.
    if (!shell_->may_close()) {
        event->ignore();
        return;
    }
    // Release comes only after the shell has agreed, so a refused close leaves everything in
    // place.
    shell_->release();
    QMainWindow::closeEvent(event);
}

}  // namespace fretloom
