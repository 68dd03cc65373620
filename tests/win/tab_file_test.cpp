// Where each window keeps its report: floomxx.tmp in the current folder for the first
// window, held under a lock; a private temporary directory for a second window in the
// same folder and for a folder that cannot be written to.
#include <QFileInfo>
#include <QtTest>

#include "engine/run.h"
#include "scripted_window.h"
#include "win_test_support.h"

using namespace fretloom;
using namespace fretloom::test;

namespace {

// A file whose track t is named "<name> t".
Bytes named_song(const std::string& name, uint16_t tracks) {
    MidiBuilder b;
    b.header(1, tracks, 96);
    for (uint16_t t = 0; t < tracks; ++t) {
        const auto key = static_cast<uint8_t>(60 + t);
        b.track(cat({meta(0, 0x03, name + " " + std::to_string(t + 1)), note_on(0, key),
                     note_on(48, static_cast<uint8_t>(key + 5)), end_of_track()}));
    }
    return b.bytes();
}

std::string folder_of(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
}

}  // namespace

class TabFileTest : public QObject {
    Q_OBJECT

private slots:
    void twoWindowsKeepTheirOwnReports();
    void firstWindowWritesTheDocumentedFile();
    void readOnlyFolderStillConverts();
};

// A's track 2 stays A's while B converts in the same folder, and after B quits.
void TabFileTest::twoWindowsKeepTheirOwnReports() {
    WorkDir dir;
    write_bytes(dir.path("a.mid"), named_song("Alpha", 2));
    write_bytes(dir.path("b.mid"), named_song("Beta", 3));
    ScriptedWindow a;
    a.open(dir.path("a.mid"));
    QCOMPARE(a.window.shell().tab_file(), dir.path("floomxx.tmp"));
    a.window.run_command(cmd::first_track + 1);
    const std::string a_track2 = a.text();
    QVERIFY(a_track2.find("Name: Alpha 2.") != std::string::npos);

    std::string b_file, b_folder;
    {
        ScriptedWindow b;
        b.open(dir.path("b.mid"));
        QCOMPARE(b.port.errors(), std::vector<std::string>{"3 tracks read in."});
        b_file = b.window.shell().tab_file();
        b_folder = folder_of(b_file);
        QVERIFY(b.window.shell().tab_file_is_private());
        QVERIFY(b_folder != folder_of(dir.path("floomxx.tmp")));
        QVERIFY(QFileInfo::exists(QString::fromStdString(b_file)));
        b.window.run_command(cmd::first_track + 1);
        QVERIFY(b.text().find("Name: Beta 2.") != std::string::npos);

        a.window.run_command(cmd::first_track + 1);
        QCOMPARE(a.text(), a_track2);
        b.window.run_command(cmd::quit);
        QCOMPARE(b.port.quit_requests, 1);
    }
    QVERIFY(!QFileInfo::exists(QString::fromStdString(b_folder)));  // B's directory went

    a.port.boxes.clear();
    a.window.run_command(cmd::all_tracks);
    a.window.run_command(cmd::first_track + 1);
    QCOMPARE(a.text(), a_track2);
    QVERIFY(a.port.errors().empty());
    QVERIFY(QFileInfo::exists(QString::fromStdString(dir.path("floomxx.tmp"))));

    // Once A has quit, the next window takes floomxx.tmp again.
    a.window.run_command(cmd::quit);
    QVERIFY(!QFileInfo::exists(QString::fromStdString(dir.path("floomxx.tmp"))));
    ScriptedWindow c;
    c.open(dir.path("b.mid"));
    QCOMPARE(c.window.shell().tab_file(), dir.path("floomxx.tmp"));
}

// The first window's file holds the report as the conversion writes it, byte for byte:
// the lock adds nothing to it.
void TabFileTest::firstWindowWritesTheDocumentedFile() {
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(2));
    ScriptedWindow w;
    w.window.settings().show_chord = 1;
    w.window.settings().adjust = 1;
    w.open(dir.path("song.mid"));
    const RunSettings settings = w.window.settings();

    FakeUiPort quiet;
    WindowFrontend frontend(quiet);
    QCOMPARE(build_tab_file(settings, dir.path("song.mid"), frontend, dir.path("expected.tmp")),
             int16_t(1));
    const std::string expected = read_bytes(dir.path("expected.tmp"));
    QVERIFY(expected.find("Suggest option: '-t ") != std::string::npos);
    QCOMPARE(read_bytes(dir.path("floomxx.tmp")), expected);
}

// Started in a folder it cannot write to, the window converts into a private directory,
// which Quit removes.
void TabFileTest::readOnlyFolderStillConverts() {
    if (!permissions_bind()) return run_unprivileged("readOnlyFolderStillConverts");
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(2));
    const QString folder = QDir::currentPath();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    // Writable again at the end, whatever fails, so the folder can be removed.
    const std::unique_ptr<const QString, void (*)(const QString*)> restore(
        &folder, [](const QString* f) {
            QFile::setPermissions(*f, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
    std::string tab_file;
    {
        ScriptedWindow w;
        w.open(dir.path("song.mid"));
        QCOMPARE(w.port.errors(), std::vector<std::string>{"2 tracks read in."});
        QVERIFY(w.text().find("Name: Voice 2.") != std::string::npos);
        tab_file = w.window.shell().tab_file();
        QVERIFY(w.window.shell().tab_file_is_private());
        w.window.run_command(cmd::first_track + 1);
        QVERIFY(w.text().find("Name: Voice 2.") != std::string::npos);
        w.window.run_command(cmd::quit);
    }
    QVERIFY(!QFileInfo::exists(QString::fromStdString(folder_of(tab_file))));
    QVERIFY(!QFileInfo::exists(QString::fromStdString(dir.path("floomxx.tmp"))));
}

QTEST_MAIN(TabFileTest)
#include "tab_file_test.moc"
