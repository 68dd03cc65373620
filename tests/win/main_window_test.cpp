// The main window driven through a scripted port: converting files, the track views, the
// Tracks menu, saving, the edit, font and colour commands, help and Quit.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFontInfo>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QtTest>
#include <filesystem>

#include "engine/run.h"
#include "scripted_window.h"
#include "win/commands.h"
#include "win/help_window.h"
#include "win/main_window.h"
#include "win/option_panel.h"
#include "win_test_support.h"

using namespace fretloom;
using namespace fretloom::test;

namespace {

// Only the end of the text is stripped, so leading blanks stay. A text made of nothing but blanks
// and line ends comes back empty, which views_of relies on to spot an empty track.
std::string trimmed(std::string s) {
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    return s;
}

// The views of a temporary tab file, worked out from its bytes: [0] the whole report,
// [n] track n.
std::vector<std::string> views_of(const std::string& file) {
    // One empty part is there from the start, so parts.back() is valid before the first separator
    // is met. A file with n separators ends up as n + 1 parts, and parts[0] is the text ahead of
    // track 1.
    std::vector<std::string> parts{""};
    for (char c : file) {
        if (c == kTrackSeparator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    // The separators were dropped while splitting, so joining the parts gives the text as the
    // window shows it. Trimming comes after the join, which keeps the blank lines between two
    // tracks.
    std::string whole;
    for (const std::string& p : parts) whole += p;
    std::vector<std::string> views{trimmed(whole)};
    // Counting starts at 1 because parts[0] belongs to no track and appears only in the whole
    // report. Each track is trimmed by itself, and one with nothing left is expected to read
    // "Empty Track.".
    for (std::size_t i = 1; i < parts.size(); ++i) {
        std::string v = trimmed(parts[i]);
        views.push_back(v.empty() ? "Empty Track." : v);
    }
    return views;
}

// Pairs each item's text with its command number, in menu order, so that one comparison catches a
// wrong name, a wrong number and a wrong order together.
std::vector<std::pair<QString, int>> tracks_menu_items(MainWindow& w) {
    std::vector<std::pair<QString, int>> out;
    for (QAction* a : w.tracks_menu()->actions()) out.emplace_back(a->text(), a->data().toInt());
    return out;
}

using Rig = ScriptedWindow;

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the table for the slot of the same name without that ending. Tests that use both a WorkDir and a
// Rig declare the WorkDir first, so the window is destroyed before the directory object it has
// been writing in.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void menuHoldsEveryCommand();
    void openShowsReportAndTrackViews();
    void openCancelledDoesNothing();
    void reopenRebuildsTracksMenu();
    void badFileLeavesEverythingAsItWas();
    void tabFileBehindSymlinkIsRefused();
    void suppressedTabOutputGivesEmptyTracks();
    void commandsThatNeedAReport_data();
    void commandsThatNeedAReport();
    void saveWritesTheWindowsText();
    void saveFailuresAndCancel();
    void clearBufferKeepsReport();
    void coloursAndInvert();
    void fontsAreFixedPitch();
    void unknownCommandsDoNothing();
    void helpShowsOwnHelpText();
    void quitDeletesTabFile();
    void closingWindowDeletesTabFile();
    void nullErrorMessage();
    void titleNamesTheOpenFile();
    void folderGivenAsMidiFileSaysSo();
    void unreadableMidiFileSaysWhy();
    void changedTextAsksBeforeQuitting_data();
    void changedTextAsksBeforeQuitting();
    void unchangedTextQuitsWithoutAsking();
    void saveNeverWritesACutReportSilently();
    void adviceNamesThePanelsTranspose();
    void escapeAndCtrlWCloseHelp();
};

void MainWindowTest::menuHoldsEveryCommand() {
    MainWindow w;
    QCOMPARE(w.windowTitle(), QString("FRETLOOM for Windows v1.8"));
    const QList<QAction*> top = w.menuBar()->actions();
    QStringList names;
    for (QAction* a : top) names << a->text();
    QCOMPARE(names, QStringList({"&File", "&Edit", "&Tracks", "&Display", "&Options", "&Chords",
                                 "C&olors", "&Help"}));
    // kTracksPopup is an index into the menu bar. Moving a top-level menu without changing the
    // constant fails here.
    QCOMPARE(top.at(kTracksPopup)->menu(), w.tracks_menu());
    // The loop can only check rows that are in the table. The count catches a row that was dropped
    // from it, which the loop alone would pass over.
    int items = 0;
    for (const MenuRow& row : menu_rows()) {
        if (row.kind != MenuRow::item) continue;
        ++items;
        QAction* a = w.find_action(row.command);
        // A command without an action gives a null pointer. The check ends the test with the row's
        // text as message before the next line reads through that pointer.
        QVERIFY2(a, row.text);
        QCOMPARE(a->text(), QString(row.text));
    }
    QCOMPARE(items, 33);  // the 31 numbered commands, Reload and About
    // The two colour popups keep their own numbers.
    QCOMPARE(qobject_cast<QMenu*>(w.find_action(523)->parent())->title(), QString("&Foreground"));
    QCOMPARE(qobject_cast<QMenu*>(w.find_action(533)->parent())->title(), QString("&Background"));
}

void MainWindowTest::openShowsReportAndTrackViews() {
    WorkDir dir;
    const std::string song = dir.path("song.mid");
    write_bytes(song, small_song(3));
    Rig rig;
    rig.open(song);

    QCOMPARE(rig.port.dialog_titles, std::vector<std::string>{"Load Midifile"});
    QCOMPARE(std::string(rig.port.dialogs[0].pattern), std::string("*.mid"));
    QCOMPARE(rig.port.errors(), std::vector<std::string>{"3 tracks read in."});
    // One conversion shows the wait cursor once, and a depth of zero afterwards means that each
    // show was matched by a hide.
    QCOMPARE(rig.port.wait_cursor_shown, 1);
    QCOMPARE(rig.port.wait_cursor_depth, 0);
    QCOMPARE(rig.window.shell().midi_filename(), song);

    // The report went into the tab file in the current directory.
    const std::string file = read_bytes(dir.path("floomxx.tmp"));
    QVERIFY(file.find("Voice 1") != std::string::npos);
    // One separator per track is expected. QCOMPARE wants both sides to have the same type, and
    // std::count returns a signed difference type, hence 3L and not 3.
    QCOMPARE(std::count(file.begin(), file.end(), kTrackSeparator), 3L);
    // The expected views are worked out from the file's bytes and not taken from the window, so an
    // error in how the window splits the report cannot hide in both sides of the comparison.
    const std::vector<std::string> views = views_of(file);
    QCOMPARE(rig.text(), views[0]);
    QCOMPARE(rig.window.shell().tab_buffer().text(), views[0]);
    QVERIFY(rig.window.text_window()->toPlainText().contains("Name: Voice 3."));

    using Items = std::vector<std::pair<QString, int>>;
    QCOMPARE(tracks_menu_items(rig.window), Items({{"&All Tracks", 515},
                                                   {"Track 1: Voice 1", 1000},
                                                   {"Track 2: Voice 2", 1001},
                                                   {"Track 3: Voice 3", 1002}}));

    for (int n = 1; n <= 3; ++n) {
        // Track n has the command 999 + n, so track 1 is 1000 and track 3 is 1002, as in the menu
        // checked above. Triggering the action also proves that the menu item is connected to its
        // command.
        rig.window.find_action(999 + n)->trigger();
        QCOMPARE(rig.text(), views[static_cast<std::size_t>(n)]);
        QVERIFY(QString::fromStdString(rig.text()).contains(QString("Name: Voice %1.").arg(n)));
    }
    // The last view runs on to the end of the report.
    QVERIFY(views[0].size() > 0 &&
            views[0].substr(views[0].size() - 20) == views[3].substr(views[3].size() - 20));
    // The buffer follows the view shown last. After the loop it holds track 3 alone and no longer
    // the whole report.
    QCOMPARE(rig.window.shell().tab_buffer().text(), views[3]);

    rig.window.find_action(cmd::all_tracks)->trigger();
    QCOMPARE(rig.text(), views[0]);
    // The one box is still the track count from the open, so changing views added no message.
    QCOMPARE(rig.port.errors().size(), std::size_t(1));
    QVERIFY(rig.port.unexpected.empty());
}

void MainWindowTest::openCancelledDoesNothing() {
    WorkDir dir;
    Rig rig;
    // An empty answer stands for a cancelled dialog. The command is run directly here because
    // there is no path to hand to rig.open.
    rig.port.open_answers.push_back(std::nullopt);
    rig.window.run_command(cmd::open_midifile);
    QVERIFY(rig.port.boxes.empty());
    // The relative name is looked up in the current directory, where a finished open would have
    // left the temporary file.
    QVERIFY(!QFileInfo::exists("floomxx.tmp"));
    QVERIFY(!rig.window.shell().tab_buffer().exists());
}

void MainWindowTest::reopenRebuildsTracksMenu() {
    WorkDir dir;
    write_bytes(dir.path("three.mid"), small_song(3));
    write_bytes(dir.path("one.mid"), small_song(1));
    Rig rig;
    rig.open(dir.path("three.mid"));
    rig.open(dir.path("one.mid"));
    using Items = std::vector<std::pair<QString, int>>;
    // The second song has fewer tracks than the first, so items left over from the earlier menu
    // would show up as extra entries.
    QCOMPARE(tracks_menu_items(rig.window),
             Items({{"&All Tracks", 515}, {"Track 1: Voice 1", 1000}}));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. The count message has one wording for all numbers, so a single track reads "1
    // tracks".
    QCOMPARE(rig.port.errors(),
             (std::vector<std::string>{"3 tracks read in.", "1 tracks read in."}));
    QVERIFY(rig.text().find("Voice 1") != std::string::npos);
    QVERIFY(rig.text().find("Voice 2") == std::string::npos);
}

// Open a good file, then a text file named like a MIDI file: one box says why, and the
// window keeps its report, title, Tracks menu and temporary file.
void MainWindowTest::badFileLeavesEverythingAsItWas() {
    WorkDir dir;
    write_bytes(dir.path("little-tune.mid"), small_song(2));
    write_bytes(dir.path("x.mid"), std::string("this is no MIDI file"));
    Rig rig;
    rig.open(dir.path("little-tune.mid"));
    const std::string before = rig.text();
    const std::string file_before = read_bytes(dir.path("floomxx.tmp"));
    const QString title = rig.window.windowTitle();
    const auto menu_before = tracks_menu_items(rig.window);
    // The view of track 2 is recorded while the report is known to be good. Going back to all
    // tracks afterwards makes the window match the text in before again, as the loop expects.
    rig.window.run_command(cmd::first_track + 1);
    const std::string track2 = rig.text();
    rig.window.run_command(cmd::all_tracks);

    // The two names fail at different points: x.mid can be read but has the wrong header, while
    // missing.mid cannot be opened. Both messages must end with the same line.
    for (const char* bad : {"x.mid", "missing.mid"}) {
        rig.port.boxes.clear();
        rig.open(dir.path(bad));
        const std::vector<std::string> errors = rig.port.errors();
        QCOMPARE(errors.size(), std::size_t(1));
        // The closing line is 24 characters long, counting its line break. Asking for more than 24
        // keeps the subtraction from going below zero and proves that a first line with the cause
        // stands ahead of it.
        QVERIFY2(errors[0].size() > 24 &&
                     errors[0].substr(errors[0].size() - 24) == "\nCan't read MIDI header.",
                 errors[0].c_str());
        // rfind with position 0 tests whether the text starts with these words. Only the file that
        // was read can give a wrong header, so the missing one is left out.
        if (bad == std::string("x.mid")) QVERIFY(errors[0].rfind("Unknown header '", 0) == 0);
        QCOMPARE(rig.port.wait_cursor_depth, 0);
        QCOMPARE(rig.text(), before);
        QCOMPARE(rig.window.windowTitle(), title);
        QCOMPARE(tracks_menu_items(rig.window), menu_before);
        QCOMPARE(rig.window.shell().tab_buffer().text(), before);
        QCOMPARE(read_bytes(dir.path("floomxx.tmp")), file_before);
        // Showing a single track again proves that the positions of the tracks survived the failed
        // open, which the text of the whole report alone would not tell.
        rig.window.run_command(cmd::first_track + 1);
        QCOMPARE(rig.text(), track2);
        // The next pass compares the window with the whole report again, so that view has to be
        // back before the loop goes on.
        rig.window.run_command(cmd::all_tracks);
    }
}

// A link planted at floomxx.tmp is never followed: the report goes to a private folder.
void MainWindowTest::tabFileBehindSymlinkIsRefused() {
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(1));
    write_bytes(dir.path("victim"), std::string("keep me"));
    // Writing to floomxx.tmp through this link would overwrite the victim file. Its unchanged
    // contents below show that the report went elsewhere.
    std::filesystem::create_symlink(dir.path("victim"), dir.path("floomxx.tmp"));
    Rig rig;
    rig.open(dir.path("song.mid"));
    // The open still succeeds, and the only box is the usual track count. Moving the temporary
    // file is not reported as an error.
    QCOMPARE(rig.port.errors(), std::vector<std::string>{"1 tracks read in."});
    QCOMPARE(read_bytes(dir.path("victim")), std::string("keep me"));
    QVERIFY(rig.window.shell().tab_file_is_private());
    QVERIFY(rig.text().find("Name: Voice 1.") != std::string::npos);
}

void MainWindowTest::suppressedTabOutputGivesEmptyTracks() {
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(2));
    Rig rig;
    // The setting has to be changed before the file is opened, because the report is written
    // during the open.
    rig.window.settings().doprint = 0;
    rig.open(dir.path("song.mid"));
    QCOMPARE(rig.port.errors(), std::vector<std::string>{"2 tracks read in."});
    const std::string whole = rig.text();
    QVERIFY(!whole.empty());
    // Three items are All Tracks and the two tracks. The tracks are listed even though they have
    // no tabulature to show.
    QCOMPARE(tracks_menu_items(rig.window).size(), std::size_t(3));
    for (int command : {1000, 1001}) {
        rig.window.run_command(command);
        QCOMPARE(rig.text(), std::string("Empty Track."));
    }
    rig.window.run_command(cmd::all_tracks);
    QCOMPARE(rig.text(), whole);
}

// Each row is a command given while nothing has been opened, with the single message it must show.
void MainWindowTest::commandsThatNeedAReport_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("message");
    QTest::newRow("save") << cmd::save_tabulature << "No tabulature to write out.";
    QTest::newRow("all tracks") << cmd::all_tracks << "Open a MIDI file first.";
    QTest::newRow("print") << cmd::print_tab << "Nothing to Print.";
    QTest::newRow("track") << cmd::first_track << "Can't read single track.";
    // track_end is one past the last track number, so the highest number that still counts as a
    // track is track_end - 1. With first_track in the row above, both ends of the range are
    // covered.
    QTest::newRow("last track number") << cmd::track_end - 1 << "Can't read single track.";
}

void MainWindowTest::commandsThatNeedAReport() {
    QFETCH(int, command);
    QFETCH(QString, message);
    WorkDir dir;
    Rig rig;
    rig.window.run_command(command);
    QCOMPARE(rig.port.errors(), std::vector<std::string>{message.toStdString()});
    // The message has to come before any dialog or printer request, so the user is not asked for a
    // file name or a printer when there is nothing to write.
    QVERIFY(rig.port.dialogs.empty());
    QVERIFY(rig.port.printer_requests.empty());
}

void MainWindowTest::saveWritesTheWindowsText() {
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(2));
    Rig rig;
    rig.open(dir.path("song.mid"));
    rig.window.run_command(1002 - 1);  // the view of track 2

    // The user types into the window; the file gets the typed text with CR LF line ends.
    QPlainTextEdit* edit = rig.window.text_window();
    // The cursor goes to the start so that the typed line comes first, where the check on the
    // beginning of the text can find it.
    edit->moveCursor(QTextCursor::Start);
    QTest::keyClicks(edit, "My tune");
    QTest::keyClick(edit, Qt::Key_Return);
    // The text is read after typing, so shown holds the edits as well as the track's own text. The
    // saved file and the buffer are both compared with it.
    const std::string shown = rig.text();
    QVERIFY(shown.rfind("My tune\r\n", 0) == 0);

    rig.port.save_answers.push_back(dir.path("out.tab"));
    rig.window.run_command(cmd::save_tabulature);
    // The first dialog was the one for opening the song, so the save dialog is the last in the
    // list.
    QCOMPARE(rig.port.dialog_titles.back(), std::string("Save Tabulature"));
    QCOMPARE(std::string(rig.port.dialogs.back().default_extension), std::string("TAB"));
    QCOMPARE(std::string(rig.port.dialogs.back().pattern), std::string("*.tab"));
    QCOMPARE(read_bytes(dir.path("out.tab")), shown);
    // What a print would print now.
    QCOMPARE(rig.window.shell().tab_buffer().text(), shown);
    QCOMPARE(rig.port.errors().size(), std::size_t(1));  // only the track count

    // More text than the buffer was made for is kept whole.
    const std::string big(60000, 'x');
    rig.port.set_text(big);
    rig.port.save_answers.push_back(dir.path("big.tab"));
    rig.window.run_command(cmd::save_tabulature);
    QCOMPARE(read_bytes(dir.path("big.tab")), big);
}

void MainWindowTest::saveFailuresAndCancel() {
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(1));
    write_bytes(dir.path("old.tab"), std::string("old contents"));
    Rig rig;
    rig.open(dir.path("song.mid"));
    // The box with the track count is cleared, so the empty list checked after the cancelled save
    // can only concern that save.
    rig.port.boxes.clear();

    rig.port.save_answers.push_back(std::nullopt);
    rig.window.run_command(cmd::save_tabulature);
    QVERIFY(rig.port.boxes.empty());

    // The folder in this path does not exist, so the file cannot be created and the save has to
    // report it.
    rig.port.save_answers.push_back(dir.path("no/such/dir/out.tab"));
    rig.window.run_command(cmd::save_tabulature);
    QCOMPARE(rig.port.errors(), std::vector<std::string>{"Can't open tabulature file for write."});
    QCOMPARE(read_bytes(dir.path("old.tab")), std::string("old contents"));
}

void MainWindowTest::clearBufferKeepsReport() {
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(1));
    Rig rig;
    rig.open(dir.path("song.mid"));
    const std::string report = rig.text();
    // The clipboard is compared with this form of the text and not with report, because
    // toPlainText separates lines with a bare line feed while rig.text() has CR LF.
    const QString shown = rig.window.text_window()->toPlainText();

    rig.window.run_command(cmd::clear_buffer);
    // Edit commands run after the command that asked for them.
    QCOMPARE(rig.text(), report);
    // The edit was only queued by the command, so the window still shows the report until the
    // waiting events are handled here.
    QCoreApplication::processEvents();
    QCOMPARE(rig.text(), std::string());
    QCOMPARE(QApplication::clipboard()->text(), shown);
    // Clearing empties only the window. The buffer keeps the report until something else is put
    // into it.
    QCOMPARE(rig.window.shell().tab_buffer().text(), report);

    rig.window.run_command(cmd::undo);
    QCoreApplication::processEvents();
    QCOMPARE(rig.text(), report);

    // Cleared a second time, but now the text comes back by asking for all tracks and not by undo,
    // so the report must still be there to load.
    rig.window.run_command(cmd::clear_buffer);
    QCoreApplication::processEvents();
    rig.window.run_command(cmd::all_tracks);
    QCOMPARE(rig.text(), report);

    // Both edits are queued before the events are handled once. They have to run in the order
    // given, since copying before selecting would not put the whole text on the clipboard.
    rig.window.run_command(cmd::select_all);
    rig.window.run_command(cmd::copy);
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::clipboard()->text(), shown);
}

void MainWindowTest::coloursAndInvert() {
    Rig rig;
    QPlainTextEdit* edit = rig.window.text_window();
    // The two lambdas read the palette at each call, so the same pair of checks follows every
    // colour change below.
    auto text = [edit] { return edit->palette().color(QPalette::Text); };
    auto base = [edit] { return edit->palette().color(QPalette::Base); };
    QCOMPARE(text(), QColor(0, 0, 0));
    QCOMPARE(base(), QColor(255, 255, 255));

    rig.window.run_command(523);  // foreground wheat
    rig.window.run_command(532);  // background cyan
    QCOMPARE(text(), QColor(245, 222, 179));
    QCOMPARE(base(), QColor(0, 255, 255));
    // Inverting swaps the current two colours: wheat on cyan becomes cyan on wheat. A second run
    // must bring back the first pair exactly.
    rig.window.run_command(cmd::invert);
    QCOMPARE(text(), QColor(0, 255, 255));
    QCOMPARE(base(), QColor(245, 222, 179));
    rig.window.run_command(cmd::invert);
    QCOMPARE(text(), QColor(245, 222, 179));
    QCOMPARE(base(), QColor(0, 255, 255));
    rig.window.run_command(524);
    rig.window.run_command(530);
    // In this number blue sits above the two low bytes. 0x0000FFFF has both low bytes full and
    // blue at zero, which is the yellow QColor(255, 255, 0) in the next check.
    QCOMPARE(rig.port.foreground, Colour(0x0000FFFF));
    QCOMPARE(text(), QColor(255, 255, 0));
    QCOMPARE(base(), QColor(0, 0, 0));
}

void MainWindowTest::fontsAreFixedPitch() {
    Rig rig;
    const std::pair<int, int> sizes[] = {
        {cmd::font_small, 14}, {cmd::font_medium, 18}, {cmd::font_huge, 24}};
    for (auto [command, pixels] : sizes) {
        rig.window.run_command(command);
        // QFontInfo describes the font the system really picked, while QFont only tells what was
        // asked for. A proportional substitute or a different size would be seen only this way.
        const QFontInfo info(rig.window.text_window()->font());
        QVERIFY2(info.fixedPitch(), qPrintable(info.family()));
        QCOMPARE(info.pixelSize(), pixels);
    }
}

void MainWindowTest::unknownCommandsDoNothing() {
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(1));
    Rig rig;
    rig.open(dir.path("song.mid"));
    rig.port.boxes.clear();
    const std::string report = rig.text();
    // The numbers lie outside the commands, in gaps between them and at their edges: 999 is one
    // below the first track and 2000 is past the last. A report is open, so a number wrongly taken
    // for a track would change the window or show a box.
    for (int command : {0, 499, 525, 535, 541, 599, 999, 2000, 2001, -1000})
        rig.window.run_command(command);
    QVERIFY(rig.port.boxes.empty());
    QVERIFY(rig.port.edits.empty());
    QCOMPARE(rig.text(), report);
    QCOMPARE(rig.port.foreground, Colour(0));
    QCOMPARE(rig.port.quit_requests, 0);
}

void MainWindowTest::helpShowsOwnHelpText() {
    Rig rig;
    rig.window.run_command(cmd::help);
    QTextBrowser* help = rig.window.help_window();
    QVERIFY(help->isVisible());
    const QString text = help->toPlainText();
    // Every menu item with its shortcut, every setting of the panel and every file type
    // of Save Tabulature is described.
    QStringList described;
    for (const MenuRow& row : menu_rows()) {
        if (row.kind != MenuRow::item) continue;
        // The ampersand marks the letter that is underlined in the menu and is no part of the
        // words a reader sees, so it is removed before the search.
        described << QString::fromLatin1(row.text).remove('&');
        if (row.shortcut) described << QString::fromLatin1(row.shortcut);
    }
    // The names come from the tables that describe the controls, so a control added there without
    // a word in the help text fails this test.
    for (const FlagControl& c : kFlagControls) described << c.text;
    for (const TuningControl& c : kTuningControls) described << c.text;
    for (const SelectionControl& c : kSelectionControls) described << c.text;
    // The colon belongs to the label beside the text box and is not expected in the help text.
    for (const TextBoxControl& c : kTextBoxes) described << QString(c.label).remove(':');
    for (const SaveType& t : kSaveTypes) described << t.dialog.filter_name;
    // These words are in none of the tables searched above, so they are listed by hand.
    described << "Fingering"
              << "Classic"
              << "Playable"
              << "Track 2: Melody"
              << "Track 2, channel 10";
    for (const QString& item : described)
        QVERIFY2(text.contains(item, Qt::CaseInsensitive), qPrintable(item));
    rig.window.run_command(cmd::about);
    QCOMPARE(rig.port.about_shown, 1);
}

void MainWindowTest::quitDeletesTabFile() {
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(1));
    Rig rig;
    rig.open(dir.path("song.mid"));
    // The file has to exist before Quit, or its absence afterwards would prove nothing.
    QVERIFY(QFileInfo::exists("floomxx.tmp"));
    rig.window.find_action(cmd::quit)->trigger();
    QVERIFY(!QFileInfo::exists("floomxx.tmp"));
    QCOMPARE(rig.port.quit_requests, 1);
    QVERIFY(!rig.window.shell().tab_buffer().exists());
}

void MainWindowTest::closingWindowDeletesTabFile() {
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(1));
    Rig rig;
    rig.window.show();
    rig.open(dir.path("song.mid"));
    QVERIFY(QFileInfo::exists("floomxx.tmp"));
    // Closing the window does not go through the Quit command, so the temporary file has to be
    // removed on this path as well.
    rig.window.close();
    QVERIFY(!QFileInfo::exists("floomxx.tmp"));
}

void MainWindowTest::nullErrorMessage() {
    FakeUiPort port;
    // The frontend is tested directly on a fake port, without a window, since only the text handed
    // to the port matters.
    WindowFrontend frontend(port);
    // A null message must be replaced by a fixed text. A real message given next must still pass
    // through unchanged.
    frontend.end_error(nullptr);
    frontend.end_error("Can't read MIDI track.");
    QCOMPARE(port.errors(),
             (std::vector<std::string>{"ERROR: Invalid error string.", "Can't read MIDI track."}));
}

void MainWindowTest::titleNamesTheOpenFile() {
    WorkDir dir;
    write_bytes(dir.path("little-tune.mid"), small_song(1));
    write_bytes(dir.path("bad.mid"), std::string("no MIDI"));
    Rig rig;
    rig.open(dir.path("little-tune.mid"));
    // The title holds the bare file name without its folder, then a long dash and the program's
    // own title. The dash is outside ASCII, so the text is decoded as UTF-8.
    const QString title = QString::fromUtf8("little-tune.mid \u2014 FRETLOOM for Windows v1.8");
    QCOMPARE(rig.window.windowTitle(), title);
    rig.open(dir.path("bad.mid"));  // the window keeps the report it shows, and its name
    QCOMPARE(rig.window.windowTitle(), title);
}

void MainWindowTest::folderGivenAsMidiFileSaysSo() {
    WorkDir dir;
    // The name ends in .mid, so only trying to read it can tell that it is a folder. The message
    // then gets a last line that says so.
    std::filesystem::create_directory(dir.path("songs.mid"));
    Rig rig;
    rig.open(dir.path("songs.mid"));
    QCOMPARE(
        rig.port.errors(),
        (std::vector<std::string>{"Can't read MIDI file header from '" + dir.path("songs.mid") +
                                  "'.\nCan't read MIDI header.\nIt is a folder, not a file."}));
}

void MainWindowTest::unreadableMidiFileSaysWhy() {
    // Where file permissions do not bind, the locked file could be read after all. The test is
    // then passed on by name, so this string has to match the name of the slot.
    if (!permissions_bind()) return run_unprivileged("unreadableMidiFileSaysWhy");
    WorkDir dir;
    write_bytes(dir.path("locked.mid"), small_song(1));
    // Leaving only the owner's write permission takes away reading, while the file still exists.
    // That separates this case from the missing file further down.
    QFile::setPermissions(QString::fromStdString(dir.path("locked.mid")), QFile::WriteOwner);
    Rig rig;
    rig.open(dir.path("locked.mid"));
    // The line ends are part of the comparison: the first break is CR LF and the second a bare
    // line feed.
    QCOMPARE(rig.port.errors(),
             (std::vector<std::string>{"Can't open MIDI file '" + dir.path("locked.mid") +
                                       "'.\r\nCan't read MIDI header.\nPermission denied."}));
    // A file that is merely missing keeps the documented messages alone.
    rig.port.boxes.clear();
    rig.open(dir.path("missing.mid"));
    QCOMPARE(rig.port.errors(),
             std::vector<std::string>{"Can't open MIDI file '" + dir.path("missing.mid") +
                                      "'.\r\nCan't read MIDI header."});
}

void MainWindowTest::changedTextAsksBeforeQuitting_data() {
    // save_dialog_answered matters only when the answer is save. The last column is true when the
    // program may end, so both a cancelled question and a cancelled save dialog must keep it
    // running.
    QTest::addColumn<bool>("by_close_button");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("save_dialog_answered");
    QTest::addColumn<bool>("ends");
    const int save = static_cast<int>(SaveChoice::save);
    const int discard = static_cast<int>(SaveChoice::discard);
    const int cancel = static_cast<int>(SaveChoice::cancel);
    QTest::newRow("quit, save") << false << save << true << true;
    QTest::newRow("quit, save dialog cancelled") << false << save << false << false;
    QTest::newRow("quit, discard") << false << discard << false << true;
    QTest::newRow("quit, cancel") << false << cancel << false << false;
    QTest::newRow("close button, save") << true << save << true << true;
    QTest::newRow("close button, discard") << true << discard << false << true;
    QTest::newRow("close button, cancel") << true << cancel << false << false;
}

void MainWindowTest::changedTextAsksBeforeQuitting() {
    QFETCH(bool, by_close_button);
    QFETCH(int, answer);
    QFETCH(bool, save_dialog_answered);
    QFETCH(bool, ends);
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(1));
    Rig rig;
    rig.window.show();
    rig.open(dir.path("song.mid"));
    QTest::keyClicks(rig.window.text_window(), "my notes ");
    // The text is noted before anything is asked. It is what kept.tab must hold after a save and
    // what the window must still show when the user stays.
    const std::string typed = rig.text();

    rig.port.save_changes_answers.push_back(static_cast<SaveChoice>(answer));
    // A path is queued only for the save answer, because the other two must not open a save
    // dialog. An empty path stands for cancelling that dialog.
    if (static_cast<SaveChoice>(answer) == SaveChoice::save)
        rig.port.save_answers.push_back(
            save_dialog_answered ? std::optional<std::string>(dir.path("kept.tab")) : std::nullopt);
    if (by_close_button)
        rig.window.close();
    else
        rig.window.run_command(cmd::quit);

    QCOMPARE(rig.port.save_changes_asked, 1);
    QVERIFY(rig.port.unexpected.empty());
    // The close button is judged by whether the window is still visible. Quit only reaches the
    // scripted port, which counts the request, so there the count is checked.
    if (by_close_button)
        QCOMPARE(rig.window.isVisible(), !ends);
    else
        QCOMPARE(rig.port.quit_requests, ends ? 1 : 0);
    // The temporary file is removed exactly when the program ends, so staying leaves the report
    // available for other views.
    QCOMPARE(QFileInfo::exists("floomxx.tmp"), !ends);
    QCOMPARE(QFileInfo::exists("kept.tab"), save_dialog_answered);
    if (save_dialog_answered) QCOMPARE(read_bytes(dir.path("kept.tab")), typed);
    if (!ends) QCOMPARE(rig.text(), typed);  // the work is still there
}

// Nothing to lose: a view loaded after the edits were discarded, or a changed text once
// saved, quits at once.
void MainWindowTest::unchangedTextQuitsWithoutAsking() {
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(2));
    {
        // The block destroys the first window before the second one opens the same song in the
        // same directory, so the two never share the temporary file.
        Rig rig;
        rig.open(dir.path("song.mid"));
        QTest::keyClicks(rig.window.text_window(), "edit ");
        rig.port.save_changes_answers.push_back(SaveChoice::discard);
        rig.window.run_command(cmd::first_track);  // a view replaces the text
        QCOMPARE(rig.port.save_changes_asked, 1);
        // Loading the view has already asked once. The counter is reset so that the next check
        // concerns Quit alone.
        rig.port.save_changes_asked = 0;
        rig.window.run_command(cmd::quit);
        QCOMPARE(rig.port.save_changes_asked, 0);
        QCOMPARE(rig.port.quit_requests, 1);
    }
    Rig rig;
    rig.open(dir.path("song.mid"));
    QTest::keyClicks(rig.window.text_window(), "edit ");
    rig.port.save_answers.push_back(dir.path("saved.tab"));
    rig.window.run_command(cmd::save_tabulature);
    // The save has marked the typed text as kept, so Quit goes ahead without a question and none
    // is scripted.
    rig.window.run_command(cmd::quit);
    QCOMPARE(rig.port.save_changes_asked, 0);
    QCOMPARE(rig.port.quit_requests, 1);
}

// A report past the view's 50000 characters: a view cut and left as it was is saved whole
// from the temporary file; a cut view that was edited is saved as shown, with a message.
void MainWindowTest::saveNeverWritesACutReportSilently() {
    WorkDir dir;
    std::vector<Bytes> events{meta(0, 0x03, "Long")};
    // The pitches run from 50 to 79 and then start again, as i % 30 goes from 0 to 29. The 4000
    // notes are there to make the track's tabulature longer than one view can hold.
    for (int i = 0; i < 4000; ++i) events.push_back(note_on(24, static_cast<uint8_t>(50 + i % 30)));
    events.push_back(end_of_track());
    Bytes track;
    for (const Bytes& e : events) track.insert(track.end(), e.begin(), e.end());
    // The short second track puts a separator after the long one, so the whole report and the view
    // of track 1 are different texts and each save can be told apart.
    MidiBuilder b;
    b.header(1, 2, 96).track(track).track(
        cat({meta(0, 0x03, "Short"), note_on(0, 64), end_of_track()}));
    write_bytes(dir.path("long.mid"), b.bytes());
    Rig rig;
    rig.open(dir.path("long.mid"));
    const std::vector<std::string> views = views_of(read_bytes(dir.path("floomxx.tmp")));
    // This checks the ground the test stands on. With a shorter track nothing would be cut and the
    // rest would pass without testing anything.
    QVERIFY(views[1].size() > 50000);
    QCOMPARE(rig.port.boxes.front().text,
             std::string("Tabulature truncated.  View tracks individually.\n"));
    QVERIFY(rig.text().size() < views[0].size());

    // Clears the boxes before each save, so the checks that follow see only what that save showed,
    // and returns the bytes it wrote.
    auto save = [&rig, &dir](const char* name) {
        rig.port.boxes.clear();
        rig.port.save_answers.push_back(dir.path(name));
        rig.window.run_command(cmd::save_tabulature);
        return read_bytes(dir.path(name));
    };
    // The window shows less than the report, yet the file must equal the whole of it. No box is
    // expected, because nothing was lost.
    QCOMPARE(save("whole.tab"), views[0]);
    QVERIFY(rig.port.boxes.empty());

    rig.port.boxes.clear();
    rig.window.run_command(cmd::first_track);
    QCOMPARE(rig.port.boxes.size(), std::size_t(1));
    QCOMPARE(rig.port.boxes[0].title, std::string("Edit Buffer"));
    QCOMPARE(rig.port.boxes[0].text, std::string(kTrackTruncated));
    QCOMPARE(rig.text().size(), std::size_t(50000));
    QCOMPARE(save("track.tab"), views[1]);
    QVERIFY(rig.port.boxes.empty());
    QCOMPARE(save("again.tab"), views[1]);  // still as the load left it

    rig.window.text_window()->moveCursor(QTextCursor::Start);
    QTest::keyClicks(rig.window.text_window(), "mine ");
    const std::string edited = rig.text();
    // After an edit the window is the only place that has the user's words, so the shown text is
    // saved even though its end was cut, and a message tells the user.
    QCOMPARE(save("edited.tab"), edited);
    QCOMPARE(rig.port.boxes.size(), std::size_t(1));
    QCOMPARE(rig.port.boxes[0].text, std::string(kSavedCutView));
    QCOMPARE(save("edited-again.tab"), edited);  // the edits are never replaced
}

// The window names the option panel's value; the temporary file keeps the report's words.
void MainWindowTest::adviceNamesThePanelsTranspose() {
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(1));
    Rig rig;
    rig.window.settings().adjust = 1;
    rig.open(dir.path("song.mid"));
    const std::string file = read_bytes(dir.path("floomxx.tmp"));
    // The search text includes the minus sign, so it finds only a suggestion to transpose
    // downwards. The check on the next line fails if the song gives no such advice.
    const std::size_t at = file.find("Suggest option: '-t -");
    QVERIFY(at != std::string::npos);
    // The words up to the number take 20 characters, so at + 20 is the minus sign itself. The text
    // from there to the closing quote is the value: from '-t -12' it would take -12.
    const std::string steps = file.substr(at + 20, file.find('\'', at + 20) - (at + 20));
    const std::string panel = "Suggest Option Panel value: 'Transpose Steps: " + steps + "'.";
    // The advice must be reworded in the view of a single track as well as in the whole report,
    // and no trace of the '-t' form may stay in either.
    for (int view : {cmd::all_tracks, cmd::first_track}) {
        rig.window.run_command(view);
        QVERIFY2(rig.text().find(panel) != std::string::npos, rig.text().c_str());
        QVERIFY(rig.text().find("'-t ") == std::string::npos);
    }
}

void MainWindowTest::escapeAndCtrlWCloseHelp() {
    Rig rig;
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Escape, Qt::NoModifier},
                                                              {Qt::Key_W, Qt::ControlModifier}};
    for (auto [key, modifiers] : keys) {
        // The pass before has hidden the help window, so it is opened again for each key.
        rig.window.run_command(cmd::help);
        QTextBrowser* help = rig.window.help_window();
        QVERIFY(help->isVisible());
        QTest::keyClick(help, key, modifiers);
        QVERIFY(!help->isVisible());
    }
    // Other keys leave it open.
    rig.window.run_command(cmd::help);
    // W without Ctrl must do nothing, which shows that the modifier is checked and not just the
    // letter.
    QTest::keyClick(rig.window.help_window(), Qt::Key_W);
    QVERIFY(rig.window.help_window()->isVisible());
}

// The tests need widgets, fonts and a clipboard, so this macro is used because it sets up a
// QApplication. The moc file is included below because the class with Q_OBJECT is defined in this
// source file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
