// Typed edits are never replaced without a question: a Tracks item, Open Midifile and
// Reload ask Save / Discard / Cancel first, as Quit does. Reload converts the shown file
// again with the current options, and the option panel offers it when it closes after a
// change.
#include <QAction>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QtTest>

#include "scripted_window.h"
#include "win/commands.h"
#include "win/option_panel.h"
#include "win_test_support.h"

using namespace fretloom;
using namespace fretloom::test;

// Drives the real main window through commands that replace its text, and checks that typed work
// is lost only when the user agrees. A test writes a small song, opens it, queues answers on the
// scripted port, runs a command, then compares the window text, the questions asked and the files
// written. Answers must be queued before the command runs, because the dialogs come up inside that
// call. The later tests cover Reload under changed options and the offer to reload when the option
// panel closes.
class TypedEditsTest : public QObject {
    Q_OBJECT

private slots:
    void editsAskBeforeTheyAreReplaced_data();
    void editsAskBeforeTheyAreReplaced();
    void emptiedWindowAsksNothing();
    void reloadUsesTheCurrentOptions();
    void panelOffersReloadAfterAChange_data();
    void panelOffersReloadAfterAChange();
};

// Four commands with four outcomes each make 16 rows. The text may be replaced after a finished
// save or a discard; cancelling the save dialog counts as cancelling the command.
void TypedEditsTest::editsAskBeforeTheyAreReplaced_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("save_dialog_answered");
    QTest::addColumn<bool>("replaced");
    // The choices travel as plain int, so the enum needs no registration as a test data type; the
    // test casts them back.
    const int save = static_cast<int>(SaveChoice::save);
    const int discard = static_cast<int>(SaveChoice::discard);
    const int cancel = static_cast<int>(SaveChoice::cancel);
    const std::pair<const char*, int> commands[] = {{"track 2", cmd::first_track + 1},
                                                    {"all tracks", cmd::all_tracks},
                                                    {"open", cmd::open_midifile},
                                                    {"reload", cmd::reload}};
    for (auto [name, command] : commands) {
        QTest::addRow("%s, save", name) << command << save << true << true;
        QTest::addRow("%s, save dialog cancelled", name) << command << save << false << false;
        QTest::addRow("%s, discard", name) << command << discard << false << true;
        QTest::addRow("%s, cancel", name) << command << cancel << false << false;
    }
}

// Type into the report, then choose the command and answer the question.
void TypedEditsTest::editsAskBeforeTheyAreReplaced() {
    QFETCH(int, command);
    QFETCH(int, answer);
    QFETCH(bool, save_dialog_answered);
    QFETCH(bool, replaced);
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(2));
    write_bytes(dir.path("other.mid"), small_song(3));
    ScriptedWindow w;
    w.open(dir.path("song.mid"));
    // Typing at the start puts the notes ahead of the report, and the key events go through the
    // text widget as a user's would.
    w.window.text_window()->moveCursor(QTextCursor::Start);
    QTest::keyClicks(w.window.text_window(), "my notes ");
    const std::string typed = w.text();

    w.port.save_changes_answers.push_back(static_cast<SaveChoice>(answer));
    // Only Save leads on to a file dialog. An empty optional stands for closing that dialog
    // without choosing a name.
    if (static_cast<SaveChoice>(answer) == SaveChoice::save)
        w.port.save_answers.push_back(
            save_dialog_answered ? std::optional<std::string>(dir.path("kept.tab")) : std::nullopt);
    // The file dialog for Open is expected only once the question lets the command go on, so no
    // answer is queued for the refused rows.
    if (command == cmd::open_midifile && replaced)
        w.port.open_answers.push_back(dir.path("other.mid"));
    w.window.run_command(command);

    QCOMPARE(w.port.save_changes_questions, std::vector<std::string>{kAskSaveBeforeReplacing});
    QVERIFY(w.port.unexpected.empty());
    QCOMPARE(QFileInfo::exists("kept.tab"), save_dialog_answered);
    // The saved file must hold the typed text, which shows that saving happened before the new
    // text came in.
    if (save_dialog_answered) QCOMPARE(read_bytes(dir.path("kept.tab")), typed);
    if (!replaced) {
        QCOMPARE(w.text(), typed);  // the work is still there
        return;
    }
    QVERIFY(w.text() != typed);
    QVERIFY(w.text().find("my notes") == std::string::npos);
    if (command == cmd::first_track + 1)
        QVERIFY(w.text().find("Name: Voice 2.") != std::string::npos);
    // The first song has two tracks, so a third voice can only come from the other file.
    if (command == cmd::open_midifile)
        QVERIFY(w.text().find("Name: Voice 3.") != std::string::npos);
}

// Clear Buffer empties the window and keeps the text on the clipboard: nothing is lost,
// so All Tracks brings the report back without a question.
void TypedEditsTest::emptiedWindowAsksNothing() {
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(1));
    ScriptedWindow w;
    w.open(dir.path("song.mid"));
    const std::string report = w.text();
    w.window.run_command(cmd::clear_buffer);
    QCoreApplication::processEvents();
    QCOMPARE(w.text(), std::string());
    w.window.run_command(cmd::all_tracks);
    QCOMPARE(w.text(), report);
    QCOMPARE(w.port.save_changes_asked, 0);
}

void TypedEditsTest::reloadUsesTheCurrentOptions() {
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(2));
    ScriptedWindow w;
    QCOMPARE(w.window.find_action(cmd::reload)->shortcut(), QKeySequence(Qt::Key_F5));
    // Reload before any file was opened has nothing to convert and must say so.
    w.window.run_command(cmd::reload);
    QCOMPARE(w.port.errors(), std::vector<std::string>{"Open a MIDI file first."});

    w.open(dir.path("song.mid"));
    QVERIFY(w.text().find("Suggest option") == std::string::npos);
    w.window.settings().adjust = 1;
    // Drops the boxes from the early Reload and from opening, so the check below sees just what
    // this Reload reports.
    w.port.boxes.clear();
    w.window.run_command(cmd::reload);
    QCOMPARE(w.port.errors(), std::vector<std::string>{"2 tracks read in."});
    QVERIFY(w.port.dialogs.size() == 1);  // no file dialog: the shown file again
    QVERIFY(w.text().find("Suggest Option Panel value") != std::string::npos);
    // The advice is reworded for the window alone; the file on disk keeps the command line form.
    QVERIFY(read_bytes(dir.path("floomxx.tmp")).find("Suggest option: '-t ") != std::string::npos);
}

void TypedEditsTest::panelOffersReloadAfterAChange_data() {
    QTest::addColumn<bool>("change");
    QTest::addColumn<bool>("yes");
    QTest::newRow("changed, reload") << true << true;
    QTest::newRow("changed, keep") << true << false;
    // With no change there is no question, so a yes has no meaning and that row is left out.
    QTest::newRow("unchanged") << false << false;
}

void TypedEditsTest::panelOffersReloadAfterAChange() {
    QFETCH(bool, change);
    QFETCH(bool, yes);
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(2));
    ScriptedWindow w;
    w.open(dir.path("song.mid"));
    const std::string before = w.text();
    w.port.boxes.clear();
    if (change) w.port.yes_no_answers.push_back(yes);
    // Set up before the command, because the panel is modal and the call does not return until it
    // is closed. The callback changes one option or none, then closes the panel.
    when_modal([change](QWidget* modal) {
        auto* panel = qobject_cast<OptionPanel*>(modal);
        QVERIFY(panel);
        if (change) panel->click(panel::suggest_transpose);
        panel->press_close();
    });
    w.window.run_command(cmd::option_panel);
    QVERIFY(w.port.unexpected.empty());
    QCOMPARE(w.port.yes_no_questions.size(), std::size_t(change ? 1 : 0));
    if (change) QVERIFY(w.port.yes_no_questions[0].find("song.mid") != std::string::npos);
    // The advice appears only if the song was converted with the new option on, so its presence
    // tells a reload from a mere change of settings.
    const bool reconverted = w.text().find("Suggest Option Panel value") != std::string::npos;
    QCOMPARE(reconverted, yes);
    // Declining, or changing nothing, must leave the shown text exactly as it was.
    if (!yes) QCOMPARE(w.text(), before);
}

QTEST_MAIN(TypedEditsTest)
#include "typed_edits_test.moc"
