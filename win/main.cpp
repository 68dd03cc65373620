// tab: the desktop program. `tab [FILE.mid]` opens the window, and converts FILE.mid at
// once when it is given.
#include <QApplication>
#include <QTimer>
#include <string>

#include "engine/profile.h"
#include "main_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);  // takes Qt's own options out of argv
    QApplication::setApplicationName(QStringLiteral("tab"));
    // The program's settings live under this name (~/.config/fretloom/tab.conf).
    QApplication::setOrganizationName(QStringLiteral("fretloom"));
    QApplication::setApplicationVersion(
        QString::fromLatin1(fretloom::profile_of(fretloom::Program::tab).version));

    fretloom::MainWindow window;
    window.show();
    if (argc > 1) {
        const std::string path = argv[1];
        QTimer::singleShot(0, &window, [&window, path] { window.shell().convert_and_show(path); });
    }
    return app.exec();
}
