// The help window: the program's own help text, compiled in, in a window of its own that
// Escape and Ctrl+W close.
#pragma once

#include <QTextBrowser>

namespace fretloom {

class HelpWindow : public QTextBrowser {
    Q_OBJECT

public:
    // `title` is the window's caption; `parent` the window it belongs to.
    HelpWindow(const QString& title, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace fretloom
