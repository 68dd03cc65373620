// The Options and Chords menus of the real main window: the option panel and the chord
// viewer run modally from their commands, options files are saved and loaded through the
// window's port, and the next conversion uses what they set.
#include <QtTest>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <functional>

#include "scripted_window.h"
#include "win/chord_viewer.h"
#include "win/commands.h"
#include "win/main_window.h"
#include "win/option_panel.h"
#include "win_test_support.h"

using namespace fretloom;
using namespace fretloom::test;

namespace {

// Runs `act` on the dialog of type D once the command has put it up, then makes sure it
// is gone, so a failing check cannot leave the command waiting.
template <class D>
void when_shown(std::function<void(D&)> act, bool* seen) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act, seen] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog) return;
        timer->stop();
        timer->deleteLater();
        *seen = true;
        act(*dialog);
        if (dialog->isVisible()) dialog->done(0);
    });
    timer->start();
}

struct Rig {
    WorkDir dir;  // first: the window takes the current directory when it is made
    ScriptedWindow scripted;
    MainWindow& window = scripted.window;
    FakeUiPort& port = scripted.port;
    void open_song() {
        const std::string song = dir.path("song.mid");
        write_bytes(song, small_song(1));
        port.open_answers.push_back(song);
        window.run_command(cmd::open_midifile);
    }
};

QAbstractButton* control(QWidget& w, const char* name) {
    return w.findChild<QAbstractButton*>(QString::fromLatin1(name));
}

}  // namespace

class OptionsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void panel_changes_the_next_conversion();
    void panel_reports_bad_numbers_through_the_port();
    void saved_options_come_back_on_load();
    void refused_load_changes_nothing();
    void chord_viewer_from_the_menu();
};

// Options take effect at the next Open Midifile, not before; the panel shows the window's
// colours and the settings as they stand.
void OptionsWindowTest::panel_changes_the_next_conversion() {
    Rig rig;
    rig.open_song();
    const std::string before = rig.port.text();
    QVERIFY(before.find("Chords:") == std::string::npos);

    rig.window.run_command(cmd::background_first + 2);  // cyan
    bool seen = false;
    when_shown<OptionPanel>(
        [](OptionPanel& p) {
            QCOMPARE(p.palette().color(QPalette::Window), QColor(0, 255, 255));
            QVERIFY(p.is_checked(panel::standard_tuning));
            QTest::mouseClick(control(p, "show_chords_box"), Qt::LeftButton);
            p.set_box_text(panel::transpose_box, QStringLiteral("-2"));
            QTest::mouseClick(control(p, "close_button"), Qt::LeftButton);
            QVERIFY(!p.isVisible());
        },
        &seen);
    rig.window.run_command(cmd::option_panel);
    QVERIFY(seen);
    QCOMPARE(rig.window.settings().show_chord, int16_t{1});
    QCOMPARE(rig.window.settings().transpose, int16_t{-2});
    QCOMPARE(rig.port.text(), before);  // nothing converted again

    rig.open_song();
    QVERIFY(rig.port.text().find("Chords:") != std::string::npos);

    // The next panel starts from the settings as they now are.
    seen = false;
    when_shown<OptionPanel>(
        [](OptionPanel& p) {
            QVERIFY(p.is_checked(panel::show_chords));
            QCOMPARE(p.box_text(panel::transpose_box), QStringLiteral("-2"));
            p.press_close();
        },
        &seen);
    rig.window.run_command(cmd::option_panel);
    QVERIFY(seen);
}

// The panel's messages are the window's error boxes, shown while the panel stays up.
void OptionsWindowTest::panel_reports_bad_numbers_through_the_port() {
    Rig rig;
    bool seen = false;
    when_shown<OptionPanel>(
        [&rig](OptionPanel& p) {
            p.set_box_text(panel::tab_line_count_box, QStringLiteral("27"));
            p.press_close();
            QCOMPARE(rig.port.last_error(),
                     std::string("Tab Line Count value must be between 1 and 26."));
            QVERIFY(p.isVisible());
            p.set_box_text(panel::tab_line_count_box, QStringLiteral("26"));
            p.press_close();
        },
        &seen);
    rig.window.run_command(cmd::option_panel);
    QVERIFY(seen);
    QCOMPARE(rig.port.errors().size(), std::size_t{1});
    QCOMPARE(rig.window.settings(), RunSettings{});
}

void OptionsWindowTest::saved_options_come_back_on_load() {
    Rig rig;
    const std::string file = rig.dir.path("mine.cfg");
    rig.window.settings().show_chord = 1;
    rig.window.settings().raw = 1;
    rig.window.settings().tuning = 3;
    const RunSettings saved = rig.window.settings();
    rig.port.save_answers.push_back(file);
    rig.window.run_command(cmd::save_options);
    QCOMPARE(read_bytes(file).size(), std::size_t{36});

    rig.window.settings() = RunSettings{};
    rig.port.open_answers.push_back(file);
    rig.window.run_command(cmd::load_options);
    QCOMPARE(rig.window.settings(), saved);
    QVERIFY(rig.port.boxes.empty());
    QCOMPARE(rig.port.dialog_titles, (std::vector<std::string>{"Save Midifile", "Load Midifile"}));

    rig.open_song();
    const std::string text = rig.port.text();
    QVERIFY(text.find("Chords:") != std::string::npos);
    QVERIFY(text.find("Filename:") == std::string::npos);  // raw: no information block
}

void OptionsWindowTest::refused_load_changes_nothing() {
    Rig rig;
    const std::string file = rig.dir.path("bad.cfg");
    // (Appended, not added with +: GCC 12 warns wrongly about that under link-time
    // optimisation.)
    std::string record("FLOOMV1.8\0", 10);
    write_bytes(file, record.append(26, '\x02'));
    rig.window.settings().adjust = 1;
    const RunSettings before = rig.window.settings();
    rig.port.open_answers.push_back(file);
    rig.window.run_command(cmd::load_options);
    QCOMPARE(rig.port.errors(), std::vector<std::string>{"Not a valid options file."});
    QCOMPARE(rig.window.settings(), before);
}

// The viewer from its menu item: each opening starts with an empty input, and the main
// window's settings and text are untouched.
void OptionsWindowTest::chord_viewer_from_the_menu() {
    Rig rig;
    rig.open_song();
    const std::string text = rig.port.text();
    rig.port.boxes.clear();
    for (int opening = 0; opening < 2; ++opening) {
        bool seen = false;
        when_shown<ChordViewer>(
            [&rig](ChordViewer& v) {
                QCOMPARE(v.input_text(), QString());
                v.set_input_text(QStringLiteral("Xm"));
                v.press_display();
                QCOMPARE(rig.port.last_error(), std::string("Unknown CHORD name."));
                v.set_input_text(QStringLiteral("B-"));
                v.press_display();
                QVERIFY(v.output_text().startsWith(QStringLiteral("Crd:  A#\n")));
                v.set_input_text(QStringLiteral("left over"));
                v.close();
            },
            &seen);
        rig.window.run_command(cmd::display_chord);
        QVERIFY(seen);
    }
    QCOMPARE(rig.port.errors().size(), std::size_t{2});
    QCOMPARE(rig.window.settings(), RunSettings{});
    QCOMPARE(rig.port.text(), text);
}

QTEST_MAIN(OptionsWindowTest)
#include "options_window_test.moc"
