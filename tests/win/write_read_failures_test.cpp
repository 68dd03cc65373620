// The window program where the system fails it after a good conversion: the saved file
// cannot be written whole, the temporary tab file is gone when a view is read back.
#include <signal.h>
#include <sys/resource.h>

#include <QtTest>
#include <filesystem>

#include "scripted_window.h"
#include "win/commands.h"
#include "win_test_support.h"

using namespace fretloom;
using namespace fretloom::test;

namespace {

// While it lives, no file of this process may grow past `bytes` (writes past it fail with
// EFBIG instead of raising SIGXFSZ); root is bound by it too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previous_handler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    sighandler_t previous_handler_;
};

}  // namespace

class WriteReadFailuresTest : public QObject {
    Q_OBJECT

private slots:
    void saveThatCannotBeWrittenWhole();
    void tabFileGoneWhenTheReportIsShownAgain();
};

void WriteReadFailuresTest::saveThatCannotBeWrittenWhole() {
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(2));
    write_bytes(dir.path("old.tab"), std::string("old contents"));
    ScriptedWindow rig;
    rig.open(dir.path("song.mid"));
    QVERIFY(rig.text().size() > 64);
    rig.port.boxes.clear();

    rig.port.save_answers.push_back(dir.path("old.tab"));
    {
        FileSizeLimit limit(64);
        rig.window.run_command(cmd::save_tabulature);
    }
    QCOMPARE(rig.port.errors(), std::vector<std::string>{"Can't write tabulature file."});
    QCOMPARE(read_bytes(dir.path("old.tab")), std::string("old contents"));  // all or nothing
}

// floomxx.tmp deleted while the window runs: the views still read the window's own report,
// the next conversion goes to a private folder instead of making an unlocked floomxx.tmp,
// and the window's quit leaves alone the floomxx.tmp a second window made since.
void WriteReadFailuresTest::tabFileGoneWhenTheReportIsShownAgain() {
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(2));
    ScriptedWindow rig;
    rig.open(dir.path("song.mid"));
    QCOMPARE(rig.port.last_error(), std::string("2 tracks read in."));
    const std::string shown = rig.text();

    QVERIFY(std::filesystem::remove(dir.path("floomxx.tmp")));
    rig.port.boxes.clear();
    rig.window.run_command(cmd::first_track + 1);
    QVERIFY(rig.text().find("Name: Voice 2.") != std::string::npos);
    rig.window.run_command(cmd::all_tracks);
    QCOMPARE(rig.text(), shown);
    QVERIFY(rig.port.boxes.empty());

    rig.open(dir.path("song.mid"));
    QCOMPARE(rig.port.errors(), std::vector<std::string>{"2 tracks read in."});
    QVERIFY(rig.window.shell().tab_file_is_private());
    QVERIFY(!std::filesystem::exists(dir.path("floomxx.tmp")));

    {
        ScriptedWindow second;
        second.open(dir.path("song.mid"));
        QCOMPARE(second.window.shell().tab_file(), dir.path("floomxx.tmp"));
        const std::string theirs = read_bytes(dir.path("floomxx.tmp"));
        rig.window.run_command(cmd::quit);
        QCOMPARE(read_bytes(dir.path("floomxx.tmp")), theirs);
        second.window.run_command(cmd::first_track);
        QVERIFY(second.text().find("Name: Voice 1.") != std::string::npos);
    }
}

QTEST_MAIN(WriteReadFailuresTest)
#include "write_read_failures_test.moc"
