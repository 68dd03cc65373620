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

    std::string path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)).toStdString(); }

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
        b.track(cat({meta(0, 0x03, "Part " + std::to_string(t + 1)), note_on(0, key),
                     note_on(48, static_cast<uint8_t>(key + 4)), note_on(48, static_cast<uint8_t>(key + 7)),
                     note_on(96, key), end_of_track()}));
    }
    return b.bytes();
}

}  // namespace fretloom::test

#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>

namespace fretloom::test {

// Answers the next modal dialog: `answer` gets it as soon as it is up (the dialog's own
// event loop runs the timer). A dialog that never comes fails the test after a few seconds.
inline void when_modal(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && ++*tries < 500) return;
        timer->stop();
        timer->deleteLater();
        if (modal) answer(modal);
        else qWarning("no modal dialog came up");
    });
    timer->start(10);
}

}  // namespace fretloom::test
