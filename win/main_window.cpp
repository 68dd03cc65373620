#include "main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QKeySequence>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QUrl>
#include <vector>

#include "commands.h"
#include "engine/run.h"
#include "qt_ui_port.h"

// The help text is compiled into the library; a static library needs its resources
// registered by name (from outside any namespace).
static void register_help_resource() { Q_INIT_RESOURCE(tab); }

namespace fretloom {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    register_help_resource();
    setObjectName("main_window");
    setWindowTitle(QString::fromLatin1(kWindowTitle));
    setGeometry(50, 100, 660, 480);

    text_window_ = new QPlainTextEdit(this);
    text_window_->setObjectName("text_window");
    text_window_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_window_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_window_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setCentralWidget(text_window_);

    qt_port_ = std::make_unique<QtUiPort>(*this);
    const std::string tab_file = QDir::current()
                                     .absoluteFilePath(QString::fromLatin1(kTabFileName))
                                     .toLocal8Bit()
                                     .toStdString();
    shell_ = std::make_unique<Shell>(*qt_port_, tab_file);
    shell_->set_option_commands(this);

    create_menus();
    qt_port_->set_font(DisplayFont::small);
    qt_port_->set_colours(shell_->foreground_color(), shell_->background_color());
}

MainWindow::~MainWindow() = default;

UiPort& MainWindow::qt_port() { return *qt_port_; }

void MainWindow::use_port(UiPort* port) { shell_->set_port(port ? *port : *qt_port_); }

void MainWindow::run_command(int number) {
    if (number == cmd::about) {
        shell_->port().show_about();
        return;
    }
    shell_->command(number);
}

QAction* MainWindow::add_command_action(QMenu* menu, const QString& text, int number) {
    QAction* action = menu->addAction(text);
    action->setData(number);
    connect(action, &QAction::triggered, this, [this, number] { run_command(number); });
    return action;
}

void MainWindow::create_menus() {
    std::vector<QMenu*> open;
    int top_level = 0;
    for (const MenuRow& row : menu_rows()) {
        switch (row.kind) {
        case MenuRow::popup: {
            QMenu* menu = open.empty() ? menuBar()->addMenu(QString::fromLatin1(row.text))
                                       : open.back()->addMenu(QString::fromLatin1(row.text));
            if (open.empty() && top_level++ == kTracksPopup) {
                tracks_menu_ = menu;
                menu->setObjectName("tracks_menu");
            }
            open.push_back(menu);
            break;
        }
        case MenuRow::item: {
            QAction* action =
                add_command_action(open.back(), QString::fromLatin1(row.text), row.command);
            if (row.shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
            break;
        }
        case MenuRow::end: open.pop_back(); break;
        }
    }
}

QAction* MainWindow::find_action(int number) const {
    for (QAction* action : findChildren<QAction*>())
        if (action->data().isValid() && action->data().toInt() == number && !action->menu())
            return action;
    return nullptr;
}

QTextBrowser* MainWindow::help_window() {
    if (!help_window_) {
        help_window_ = new QTextBrowser(this);
        help_window_->setWindowFlag(Qt::Window);
        help_window_->setObjectName("help_window");
        help_window_->setWindowTitle(QString::fromLatin1(kProgramName) + QStringLiteral(" Help"));
        help_window_->setOpenExternalLinks(false);
        help_window_->resize(620, 560);
        help_window_->setSource(QUrl(QStringLiteral("qrc:/help/help.html")));
    }
    return help_window_;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing the window ends the program as Quit does: the temporary file goes too.
    shell_->release();
    QMainWindow::closeEvent(event);
}

}  // namespace fretloom
