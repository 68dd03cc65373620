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
            cat({meta(0, 0x03, "Voice " + std::to_string(t + 1)), note_on(0, key),
                 note_on(48, static_cast<uint8_t>(key + 4)),
                 note_on(48, static_cast<uint8_t>(key + 7)), note_on(96, key), end_of_track()}));
    }
    return b.bytes();
}

}  // namespace fretloom::test

#include <pwd.h>
#include <unistd.h>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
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

namespace fretloom::test {

// True when a folder without write permission refuses a new file here (it does not when
// the tests run as root).
inline bool permissions_bind() {
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(dir.filePath(QStringLiteral("probe")));
    const bool made = probe.open(QIODevice::WriteOnly);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return !made;
}

// For a case that needs permissions to bind when they do not: runs test function
// `function` of this program again as the unprivileged user nobody, and fails when it
// fails there. Skips when it cannot be run so.
inline void run_unprivileged(const char* function) {
    if (qEnvironmentVariableIsSet("FRETLOOM_TEST_UNPRIVILEGED"))
        QFAIL("permissions do not bind even for an unprivileged user");
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || setpriv.isEmpty() || !nobody)
        QSKIP("permissions do not bind here and the case cannot be run as user nobody");
    // A runtime directory the unprivileged run owns, as Qt wants.
    QTemporaryDir runtime;
    if (::chown(QFile::encodeName(runtime.path()).constData(), nobody->pw_uid, nobody->pw_gid) != 0)
        QSKIP("cannot make a runtime directory for user nobody");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FRETLOOM_TEST_UNPRIVILEGED"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("HOME"), QDir::tempPath());
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(QDir::tempPath());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                          QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                          QString::fromLatin1(function)});
    if (!child.waitForStarted(10000)) QSKIP("setpriv could not be started");
    QVERIFY2(child.waitForFinished(60000), "the unprivileged run did not end");
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
    const QByteArray passed = QByteArray("::") + function + "()";
    bool ran = false;
    for (const QByteArray& line : output.split('\n'))
        ran = ran || (line.startsWith("PASS") && line.contains(passed));
    QVERIFY2(ran, output.constData());
}

}  // namespace fretloom::test
