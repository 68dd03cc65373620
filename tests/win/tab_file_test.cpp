// Where each window keeps its report: floomxx.tmp in the current folder for the first
// window, held under a lock; a private temporary directory for a second window in the
// same folder and for a folder that cannot be written to.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFileInfo>
#include <QtTest>
#include <filesystem>

#include "engine/run.h"
#include "scripted_window.h"
#include "win/tab_file.h"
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
    void plantedTabFileIsNeverWritten_data();
    void plantedTabFileIsNeverWritten();
    void fileReplacedBeforeTheLockIsNotHeld();
    void unusableTmpdirFallsBackToTheSystemsFolder();
    void noFolderAtAllSaysWhereItTried();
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

void TabFileTest::plantedTabFileIsNeverWritten_data() {
    QTest::addColumn<QString>("planted");
    for (const char* kind :
         {"fifo", "fifo with a reader", "hard link", "symlink", "folder", "another user's file"})
        QTest::newRow(kind) << kind;
}

// What another user may plant at floomxx.tmp in a shared folder: the window converts at
// once, into its private folder, and the planted thing receives nothing.
void TabFileTest::plantedTabFileIsNeverWritten() {
    QFETCH(QString, planted);
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(2));
    const std::string tab = dir.path("floomxx.tmp");
    const std::string theirs = dir.path("theirs");
    int reader = -1;
    if (planted.startsWith("fifo")) {
        QCOMPARE(::mkfifo(tab.c_str(), 0666), 0);
        if (planted.contains("reader")) reader = ::open(tab.c_str(), O_RDONLY | O_NONBLOCK);
    } else if (planted == "hard link") {
        write_bytes(theirs, std::string("their file"));
        QCOMPARE(::link(theirs.c_str(), tab.c_str()), 0);
    } else if (planted == "another user's file") {
        // Only root can give a file away; the window must not write into it (mode 0666).
        const passwd* nobody = getpwnam("nobody");
        if (::geteuid() != 0 || !nobody) QSKIP("a file of another user needs root to make");
        write_bytes(tab, std::string("their file"));
        QCOMPARE(::chmod(tab.c_str(), 0666), 0);
        QCOMPARE(::chown(tab.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    } else if (planted == "symlink") {
        write_bytes(theirs, std::string("their file"));
        std::filesystem::create_symlink(theirs, tab);
    } else {
        std::filesystem::create_directory(tab);
    }

    {
        ScriptedWindow w;
        w.open(dir.path("song.mid"));
        QCOMPARE(w.port.errors(), std::vector<std::string>{"2 tracks read in."});
        QVERIFY(w.window.shell().tab_file_is_private());
        w.window.run_command(cmd::first_track + 1);
        QVERIFY(w.text().find("Name: Voice 2.") != std::string::npos);
        w.window.run_command(cmd::quit);
    }
    struct stat st {};
    QCOMPARE(::lstat(tab.c_str(), &st), 0);  // left where it was, as it was
    if (planted.startsWith("fifo")) {
        QVERIFY(S_ISFIFO(st.st_mode));
        if (reader >= 0) {
            char byte = 0;
            QVERIFY(::read(reader, &byte, 1) <= 0);
            ::close(reader);
        }
    } else if (planted == "folder") {
        QVERIFY(S_ISDIR(st.st_mode));
        QVERIFY(std::filesystem::is_empty(tab));
    } else if (planted == "another user's file") {
        QCOMPARE(read_bytes(tab), std::string("their file"));
    } else {
        QCOMPARE(read_bytes(theirs), std::string("their file"));
    }
}

// Between the window's open and its lock, the holder deletes floomxx.tmp and a new one
// takes its place: the window must lock and fill the file the folder names, not the
// deleted one.
void TabFileTest::fileReplacedBeforeTheLockIsNotHeld() {
    WorkDir dir;
    const std::string tab = dir.path("floomxx.tmp");
    TabFile file(QDir::currentPath().toStdString());
    int replaced = 0;
    file.set_lock_hook([&] {
        if (replaced++) return;
        std::filesystem::remove(tab);
        write_bytes(tab, std::string());
    });
    std::string problem;
    QVERIFY2(file.claim(problem), problem.c_str());
    QVERIFY(file.replace("the report\r\n", problem));
    QVERIFY(!file.is_private());
    QCOMPARE(replaced, 2);
    QCOMPARE(read_bytes(tab), std::string("the report\r\n"));
    // And it is locked: a second window keeps away from it.
    TabFile second(QDir::currentPath().toStdString());
    QVERIFY(second.claim(problem));
    QVERIFY(second.replace("second", problem));
    QVERIFY(second.is_private());
    QCOMPARE(read_bytes(tab), std::string("the report\r\n"));
}

// TMPDIR names a folder that does not exist and floomxx.tmp cannot be used: the report
// goes to a private folder in the system's temporary folder.
void TabFileTest::unusableTmpdirFallsBackToTheSystemsFolder() {
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(1));
    std::filesystem::create_directory(dir.path("floomxx.tmp"));
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QByteArray("/nonexistent/fretloom-tmp"));
    std::string private_file;
    {
        ScriptedWindow w;
        w.open(dir.path("song.mid"));
        QCOMPARE(w.port.errors(), std::vector<std::string>{"1 tracks read in."});
        private_file = w.window.shell().tab_file();
    }
    if (saved.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", saved);
    QVERIFY2(private_file.rfind(std::string(P_tmpdir) + "/fretloom-", 0) == 0,
             private_file.c_str());
}

// With no folder that takes the report, the message names the report and every folder.
void TabFileTest::noFolderAtAllSaysWhereItTried() {
    WorkDir dir;
    std::filesystem::create_directory(dir.path("floomxx.tmp"));
    const std::string here = QDir::currentPath().toStdString();
    TabFile file(here, {"/nonexistent/one", "/nonexistent/two"});
    std::string problem;
    QVERIFY(!file.claim(problem));
    for (const std::string& part :
         {std::string("floomxx.tmp"), "'" + here + "'", std::string("'/nonexistent/one'"),
          std::string("'/nonexistent/two'")})
        QVERIFY2(problem.find(part) != std::string::npos, problem.c_str());
}

QTEST_MAIN(TabFileTest)
#include "tab_file_test.moc"
