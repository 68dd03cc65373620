// Shared pieces of the desktop program's tests: fixtures on disk and a working directory
// of the test's own.
#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <iterator>
#include <string>

#include "support/midi_builder.h"

namespace fretloom::test {

inline std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void write_bytes(const std::string& path, const Bytes& bytes) {
    write_bytes(path, std::string(bytes.begin(), bytes.end()));
}

// A temporary directory that is the current directory while it lives.
class WorkDir {
public:
    WorkDir() : previous_(QDir::currentPath()) {
        QVERIFY2(dir_.isValid(), "no temporary directory");
        QDir::setCurrent(dir_.path());
    }
    ~WorkDir() { QDir::setCurrent(previous_); }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    std::string path(const char* name) const {
        return dir_.filePath(QString::fromLatin1(name)).toStdString();
    }

private:
    QString previous_;
    QTemporaryDir dir_;
};

// A small file of `tracks` tracks, each with a few notes (track t starts at key 60 + t).
inline Bytes small_song(uint16_t tracks) {
    MidiBuilder b;
    b.header(1, tracks, 96);
    for (uint16_t t = 0; t < tracks; ++t) {
        const auto key = static_cast<uint8_t>(60 + t);
        b.track(
            cat({meta(0, 0x03, "Part " + std::to_string(t + 1)), note_on(0, key),
                 note_on(48, static_cast<uint8_t>(key + 4)),
                 note_on(48, static_cast<uint8_t>(key + 7)), note_on(96, key), end_of_track()}));
    }
    return b.bytes();
}

}  // namespace fretloom::test

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

namespace fretloom::test {

// Answers the next modal dialog: `answer` gets it as soon as it is up (the dialog's own
// event loop runs the timer). With `retry`, `answer` is called again while that dialog
// stays up (a file dialog may not take its first accept while it is still reading the
// directory). A dialog that never comes, or never goes, fails the test after a few seconds
// instead of hanging it.
inline void when_modal(std::function<void(QWidget*)> answer, bool retry = false) {
    struct State {
        int tries = 0;
        bool answered = false;
        QPointer<QWidget> dialog;
    };
    auto* timer = new QTimer(qApp);  // freed with the application if never finished
    auto state = std::make_shared<State>();
    auto finish = [timer] {
        timer->stop();
        timer->deleteLater();
    };
    QObject::connect(timer, &QTimer::timeout, [state, answer, retry, finish] {
        QWidget* modal = QApplication::activeModalWidget();
        const bool waiting = ++state->tries < 500;
        if (state->answered) {
            if (!state->dialog || modal != state->dialog.data()) return finish();  // it went
            if (!waiting) {
                qWarning("the dialog did not close");
                if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
                return finish();
            }
            if (retry && state->tries % 10 == 0) answer(modal);
            return;
        }
        if (!modal) {
            if (waiting) return;
            qWarning("no modal dialog came up");
            return finish();
        }
        state->answered = true;
        state->dialog = modal;
        answer(modal);
    });
    timer->start(10);
}

}  // namespace fretloom::test
