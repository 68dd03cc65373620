// The Qt side of the UI port: its message boxes and file dialogs, answered from a timer,
// the wait cursor, and the text window's bytes.
#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QtTest>

#include "win/commands.h"
#include "win/main_window.h"
#include "win/shell.h"
#include "win_test_support.h"

using namespace fretloom;
using namespace fretloom::test;

namespace {

// Types `path` into a file dialog and presses its accept button, as a user would.
void choose(QFileDialog* dialog, const std::string& path) {
    // The path is split because the dialog takes the folder and the bare name separately.
    const QFileInfo info(QString::fromStdString(path));
    dialog->setDirectory(info.absolutePath());
    // fileNameEdit is the object name of the name field inside Qt's own widget dialog. A native
    // platform dialog has no such child, so this lookup needs the Qt one.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(name);
    name->setText(info.fileName());
    // accept() is protected in QFileDialog but is still a slot, so it is reached by name through
    // the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
}

}  // namespace

// Each test makes its own MainWindow and drives the real Qt port behind it. A modal call does not
// return until its dialog closes, so when_modal must be given the answer before the call that
// opens the dialog.
class QtUiPortTest : public QObject {
    Q_OBJECT

private slots:
    void boxes();
    void openDialog();
    void saveDialogAddsExtension();
    void saveDialogTellsTheChosenType();
    void saveDialogProposesTheName();
    void waitCursorDuringConversion();
    void textKeepsItsBytes();
    void printSetupCancelled();
    void askSaveChanges();
    void textEditedUntilSetOrSaved();
};

void QtUiPortTest::boxes() {
    MainWindow window;
    UiPort& port = window.qt_port();
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The box is read before accept(), which ends the modal call. The results go into the test's
    // locals, so they can be compared once the port has returned.
    auto read_box = [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->accept();
    };
    when_modal(read_box);
    port.error_box("Can't read single track.");
    QCOMPARE(caption, QString("FRETLOOM"));
    QCOMPARE(text, QString("Can't read single track."));
    QCOMPARE(icon, QMessageBox::Critical);

    when_modal(read_box);
    port.message_box("Edit Buffer", "Tabulature truncated.  View tracks individually.\n");
    QCOMPARE(caption, QString("Edit Buffer"));
    // The first box left Critical in icon, so NoIcon here can only come from the second box.
    QCOMPARE(icon, QMessageBox::NoIcon);
    QVERIFY(text.startsWith("Tabulature truncated.  View"));
}

void QtUiPortTest::openDialog() {
    WorkDir dir;
    // The file is written first so that the name typed into the open dialog exists.
    write_bytes(dir.path("song.mid"), small_song(1));
    MainWindow window;
    QString title;
    QStringList filters;
    when_modal(
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            choose(dialog, dir.path("song.mid"));
        },
        true);
    const std::optional<std::string> chosen = window.qt_port().open_file(ofr);
    QCOMPARE(title, QString("Load Midifile"));
    QCOMPARE(filters, QStringList{"MID (*.mid)"});
    QVERIFY(chosen);
    QCOMPARE(*chosen, dir.path("song.mid"));

    // A cancelled dialog must give an empty optional, not an empty path.
    when_modal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    QVERIFY(!window.qt_port().open_file(ofr));
}

void QtUiPortTest::saveDialogAddsExtension() {
    WorkDir dir;
    MainWindow window;
    QString title;
    when_modal(
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            title = dialog->windowTitle();
            choose(dialog, dir.path("mysong"));
        },
        true);
    const std::optional<std::string> chosen = window.qt_port().save_file(ofw);
    QCOMPARE(title, QString("Save Tabulature"));
    QVERIFY(chosen);
    // The name was typed without an extension: mysong comes back as mysong.TAB.
    QCOMPARE(*chosen, dir.path("mysong.TAB"));
}

// The file type chosen in the dialog comes back with the path, which takes that type's
// extension.
void QtUiPortTest::saveDialogTellsTheChosenType() {
    WorkDir dir;
    MainWindow window;
    QStringList filters;
    when_modal(
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            filters = dialog->nameFilters();
            dialog->selectNameFilter(QStringLiteral("JSON (*.json)"));
            // selectNameFilter() changes the filter without emitting filterSelected, which a
            // user's choice would emit. The signal is sent by hand so that code listening for it
            // runs.
            emit dialog->filterSelected(QStringLiteral("JSON (*.json)"));
            choose(dialog, dir.path("mysong"));
        },
        true);
    const std::vector<FileDialogRequest> types = save_type_dialogs();
    const std::optional<TypedPath> chosen = window.qt_port().save_file_typed({types, 0, {}});
    QCOMPARE(filters, QStringList({"TAB (*.tab)", "ASCII tab (*.txt)", "JSON (*.json)",
                                   "MusicXML (*.musicxml)"}));
    QVERIFY(chosen);
    // The type is a zero-based index into the offered list: TAB is 0, ASCII tab 1, JSON 2,
    // MusicXML 3.
    QCOMPARE(chosen->type, std::size_t{2});
    QCOMPARE(chosen->path, dir.path("mysong.json"));
}

// The dialog opens on the type asked for, proposing the name with that type's extension;
// choosing another type moves the proposed name to its extension.
void QtUiPortTest::saveDialogProposesTheName() {
    WorkDir dir;
    MainWindow window;
    QString selected, renamed;
    when_modal(
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            selected = dialog->selectedNameFilter();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            QCOMPARE(name->text(), QStringLiteral("little-tune.txt"));
            dialog->selectNameFilter(QStringLiteral("JSON (*.json)"));
            emit dialog->filterSelected(QStringLiteral("JSON (*.json)"));
            // The name is read before accept(), which shows that it changes while the dialog is
            // open and not only in the returned path.
            renamed = name->text();
            // choose() is not used here because it would type over the proposed name under test.
            QMetaObject::invokeMethod(dialog, "accept");
        },
        true);
    const std::vector<FileDialogRequest> types = save_type_dialogs();
    // Index 1 opens the dialog on ASCII tab, so little-tune is proposed as little-tune.txt before
    // the switch to JSON.
    const std::optional<TypedPath> chosen =
        window.qt_port().save_file_typed({types, 1, dir.path("little-tune")});
    QCOMPARE(selected, QStringLiteral("ASCII tab (*.txt)"));
    QCOMPARE(renamed, QStringLiteral("little-tune.json"));
    QVERIFY(chosen);
    QCOMPARE(chosen->type, std::size_t{2});
    QCOMPARE(chosen->path, dir.path("little-tune.json"));
}

void QtUiPortTest::waitCursorDuringConversion() {
    WorkDir dir;
    write_bytes(dir.path("song.mid"), small_song(1));
    MainWindow window;
    // The box after the conversion is shown with the arrow; the wait cursor is gone after.
    Qt::CursorShape during = Qt::WaitCursor;
    // overrideCursor() is null when no override is set, which counts as the arrow. Since during
    // starts as the wait cursor, the test also fails if no box ever appears.
    when_modal([&](QWidget* modal) {
        if (QGuiApplication::overrideCursor())
            during = QGuiApplication::overrideCursor()->shape();
        else
            during = Qt::ArrowCursor;
        qobject_cast<QDialog*>(modal)->accept();
    });
    window.shell().convert_and_show(dir.path("song.mid"));
    QCOMPARE(during, Qt::ArrowCursor);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void QtUiPortTest::textKeepsItsBytes() {
    MainWindow window;
    UiPort& port = window.qt_port();
    // The bytes above 0x7F are the delicate ones: QPlainTextEdit's toPlainText() turns a no-break
    // space (0xA0) into a plain space, so reading the text back that way would lose it.
    const std::string text = "caf\xE9 \xA0 |-0-|\r\n\r\n  end";
    port.set_text(text);
    QCOMPARE(port.text(), text);
    // Each \r\n counts as one line break, so two of them give three blocks, the middle one empty.
    QCOMPARE(window.text_window()->document()->blockCount(), 3);
}

void QtUiPortTest::printSetupCancelled() {
    MainWindow window;
    when_modal([](QWidget* modal) {
        QVERIFY(qobject_cast<QPrintDialog*>(modal));
        qobject_cast<QDialog*>(modal)->reject();
    });
    window.run_command(cmd::print_setup);
    // Rejecting the dialog leaves defined_printer at zero.
    QCOMPARE(window.shell().printing().defined_printer, int16_t(0));
}

void QtUiPortTest::askSaveChanges() {
    MainWindow window;
    const std::pair<QMessageBox::StandardButton, SaveChoice> answers[] = {
        {QMessageBox::Save, SaveChoice::save},
        {QMessageBox::Discard, SaveChoice::discard},
        {QMessageBox::Cancel, SaveChoice::cancel}};
    for (auto [button, choice] : answers) {
        QString text;
        // A structured binding cannot be captured by name in C++17, so button is copied through an
        // initialiser.
        when_modal([&text, button = button](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            text = box->text();
            QCOMPARE(box->standardButtons(),
                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
            // The button itself is clicked because accept() would close the box without telling
            // which of the three was chosen.
            box->button(button)->click();
        });
        QCOMPARE(window.qt_port().ask_save_changes(kAskSaveBeforeReplacing), choice);
        // text is filled while ask_save_changes runs, so this check has to follow the call.
        QCOMPARE(text, QString::fromLatin1(kAskSaveBeforeReplacing));
    }
}

void QtUiPortTest::textEditedUntilSetOrSaved() {
    MainWindow window;
    UiPort& port = window.qt_port();
    port.set_text("report\r\n");
    QVERIFY(!port.text_edited());
    // Real key events go to the widget, so the edit is noticed as a user's typing would be, unlike
    // text put in by set_text.
    QTest::keyClicks(window.text_window(), "x");
    QVERIFY(port.text_edited());
    port.mark_text_saved();
    QVERIFY(!port.text_edited());
    // Typing again makes the text edited once more, so the last check proves that set_text clears
    // the mark by itself.
    QTest::keyClicks(window.text_window(), "y");
    port.set_text("another");
    QVERIFY(!port.text_edited());
}

QTEST_MAIN(QtUiPortTest)
#include "qt_ui_port_test.moc"
