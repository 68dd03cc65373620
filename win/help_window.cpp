#include "help_window.h"

#include <QKeyEvent>
#include <QUrl>

// The help text is compiled into the library; a static library needs its resources
// registered by name (from outside any namespace).
static void register_help_resource() { Q_INIT_RESOURCE(tab); }

namespace fretloom {

HelpWindow::HelpWindow(const QString& title, QWidget* parent) : QTextBrowser(parent) {
    register_help_resource();
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("help_window"));
    setWindowTitle(title);
    setOpenExternalLinks(false);
    resize(620, 560);
    setSource(QUrl(QStringLiteral("qrc:/help/help.html")));
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    const QKeyCombination key = event->keyCombination();
    if (key == QKeyCombination(Qt::Key_Escape) ||
        key == QKeyCombination(Qt::ControlModifier, Qt::Key_W)) {
        close();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

}  // namespace fretloom
