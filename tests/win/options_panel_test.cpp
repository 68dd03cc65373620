// The option panel: what it shows of the run settings, what each control changes, what
// the next conversion then writes, and the checks of the two number boxes on Close.
#include <QtTest>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <string>
#include <vector>

#include "fake_ui_port.h"
#include "support/conversion.h"
#include "win/option_panel.h"
#include "win/options_file.h"

using fretloom::RunSettings;
using fretloom::test::FakeUiPort;
namespace panel = fretloom::panel;

// Drives the option panel with simulated clicks and key presses and checks both the panel and the
// settings object behind it. The tests build a RunSettings and a FakeUiPort and hand both to an
// OptionPanel, which writes to that same settings object: check boxes and tuning buttons at once,
// the two number boxes only when Close accepts them. Where the effect matters, run() converts one
// fixed song with those settings and the test searches the report for exact text. Messages the
// panel puts up are recorded by the port, so a test can also prove that none appeared.
Q_DECLARE_METATYPE(RunSettings)
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

using namespace fretloom::test;

// One track: a C major chord, a controller event on it, an unknown meta event (FF 60,
// which only Override Errors reads past), the low E, a key below the fretboard and a
// note on channel 1.
Bytes panel_song() {
    // The first argument of note_on is the delta time. With 96 ticks to the quarter note, the
    // chord and the controller event fall at tick 0, the meta event (delta 0x60 = 96) and key 52
    // at 96, key 30 at 192 and key 76 at 288. In the tab rows these four times take the character
    // offsets 4, 7, 10 and 13. The expected strings below depend on that, so moving or adding an
    // event here means working them out again.
    return MidiBuilder()
        .header(1, 1, 96)
        .track(cat({note_on(0, 60),
                    note_on(0, 64),
                    note_on(0, 67),
                    {0x00, 0xB0, 0x07, 0x64},
                    {0x60, 0xFF, 0x60, 0x00},
                    note_on(0, 52),
                    note_on(96, 30),
                    note_on(96, 76, 64, 1),
                    end_of_track()}))
        .bytes();
}

// Converts the same song on each call, so a difference between two results comes from the settings
// alone.
Conversion run(const RunSettings& settings) {
    return convert(panel_song(), settings, fretloom::Program::tab);
}

// The staff rows of the report's one track (every line after its header that is not blank).
int staff_rows(const std::string& text) {
    // Counting starts just past this header, and without it the result is 0. Whatever is printed
    // after the staff counts too, so the number means staff rows only while the settings add no
    // further lines there.
    const std::string header = "Track 1:\r\n";
    std::size_t at = text.find(header);
    if (at == std::string::npos) return 0;
    int rows = 0;
    for (at += header.size(); at < text.size();) {
        std::size_t end = text.find("\r\n", at);
        // A last line without a line break ends at the end of the text. The step of end + 2 then
        // goes past the size and stops the loop.
        if (end == std::string::npos) end = text.size();
        // A blank line has end equal to at and is skipped: after the header, "|a|\r\n\r\n|b|"
        // gives 2.
        if (end > at) ++rows;
        at = end + 2;
    }
    return rows;
}

// Returns null unless a child matches both the object name and the button type, so renaming a
// control in the panel breaks these tests at the lookup.
QAbstractButton* control(QWidget& panel, const char* name) {
    return panel.findChild<QAbstractButton*>(QString::fromLatin1(name));
}

// Pairs a tuning button with the number that RunSettings::tuning holds while it is selected.
struct TuningCheck {
    const char* name;
    int tuning;
};

// The same lookup for the number boxes, which are line edits and so are not found by control().
QLineEdit* box(QWidget& panel, const char* name) {
    return panel.findChild<QLineEdit*>(QString::fromLatin1(name));
}

}  // namespace

// Qt Test calls the private slots in the order of their declaration. A slot ending in _data only
// fills a table, and the slot of the same name without that ending runs once for each row of it.
// Every run makes its own settings, port and panel, so no row depends on an earlier one.
class OptionPanelTest : public QObject {
    Q_OBJECT

private slots:
    void controls_and_texts();
    void shows_the_settings_data();
    void shows_the_settings();
    void check_boxes_change_their_setting_at_once_data();
    void check_boxes_change_their_setting_at_once();
    void tuning_buttons_data();
    void tuning_buttons();
    void numbers_taken_on_close_data();
    void numbers_taken_on_close();
    void bad_numbers_data();
    void bad_numbers();
    void only_close_leaves_the_panel();
    void takes_the_main_window_colours();
    void keeps_its_layout_when_enlarged();
};

// Every control by name, with its text, in the panel's order.
void OptionPanelTest::controls_and_texts() {
    // The settings and the port are declared before the panel that uses them, so they are
    // destroyed after it. The other tests keep this order too.
    RunSettings settings;
    FakeUiPort port;
    fretloom::OptionPanel p(settings, port, 0, 0xFFFFFF);
    QCOMPARE(p.windowTitle(), QStringLiteral("Option Panel"));
    const std::pair<const char*, const char*> labels[] = {
        {"flags_label", "Flags:"},
        {"values_label", "Values:"},
        {"tab_line_count_label", "Tab Values/Line:"},
        {"transpose_label", "Transpose Steps:"},
        {"tunings_label", "Tunings:"},
    };
    for (const auto& [name, text] : labels) {
        auto* label = p.findChild<QLabel*>(QString::fromLatin1(name));
        QVERIFY2(label, name);
        QCOMPARE(label->text(), QString::fromLatin1(text));
    }
    const std::pair<const char*, const char*> buttons[] = {
        {"show_channel_box", "Show Channel"},
        {"suppress_tab_output_box", "Suppress Tab Output"},
        {"debug_output_box", "Debug Output"},
        {"force_fit_box", "Force Fit Notes"},
        {"show_special_box", "Show Special Parameters"},
        {"suggest_transpose_box", "Suggest Transpose Values"},
        {"override_errors_box", "Override Errors"},
        {"show_chords_box", "Show Chords"},
        {"standard_tuning_button", "Standard Tuning"},
        {"drop_d_button", "Drop D"},
        {"open_g_button", "Open G"},
        {"d_modal_button", "D Modal"},
        {"close_button", "Close"},
    };
    // The positions compared below are settled once the panel has been laid out and shown, so the
    // test waits for the window first.
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    // Starting below zero lets the first control of a column sit at y = 0. The order of the table
    // above is therefore part of the check: flags from top to bottom, then the tuning buttons,
    // then Close.
    int last_y = -1;
    for (const auto& [name, text] : buttons) {
        QAbstractButton* b = control(p, name);
        QVERIFY2(b, name);
        QCOMPARE(b->text(), QString::fromLatin1(text));
        if (std::string(name) == "standard_tuning_button") last_y = -1;  // the right column
        if (std::string(name) == "close_button") last_y = -1;
        QVERIFY2(b->y() > last_y, name);  // top to bottom within its column
        last_y = b->y();
    }
    // The base class lookup would accept any kind of button, so one flag and one tuning are also
    // checked for their real type.
    QVERIFY(qobject_cast<QCheckBox*>(control(p, "show_chords_box")));
    QVERIFY(qobject_cast<QRadioButton*>(control(p, "d_modal_button")));
    // The flags on the left, values and tunings on the right, Close below both.
    QVERIFY(control(p, "show_channel_box")->x() < control(p, "drop_d_button")->x());
    QVERIFY(control(p, "close_button")->y() > control(p, "d_modal_button")->y());
    QVERIFY(control(p, "close_button")->y() > control(p, "show_chords_box")->y());
    QVERIFY(box(p, "tab_line_count_box")->y() < box(p, "transpose_box")->y());
    QVERIFY(box(p, "transpose_box")->y() < control(p, "standard_tuning_button")->y());
}

void OptionPanelTest::shows_the_settings_data() {
    QTest::addColumn<RunSettings>("settings");
    // Names every checkable button that must be on; any button left out of the list must be off.
    QTest::addColumn<std::vector<std::string>>("checked");
    QTest::addColumn<QString>("transpose");
    QTest::addColumn<QString>("tab_line_count");
    QTest::newRow("defaults") << RunSettings{} << std::vector<std::string>{"standard_tuning_button"}
                              << "0"
                              << "26";
    RunSettings a;
    // This row and "others set" turn on four flags each, and between them cover all eight boxes
    // once. A box wired to the wrong field therefore shows up in one of the two.
    a.show_channel = a.show_chord = a.adjust = 1;
    // The field is the reverse of its box: 0 here means that "Suppress Tab Output" is checked.
    a.doprint = 0;
    a.transpose = -12;
    a.tab_line_count = 9;
    a.tuning = 2;
    QTest::newRow("some set") << a
                              << std::vector<std::string>{"show_channel_box",
                                                          "suppress_tab_output_box",
                                                          "suggest_transpose_box",
                                                          "show_chords_box", "open_g_button"}
                              << "-12"
                              << "9";
    RunSettings b;
    b.debug = b.fit_fret = b.show_special = b.override = 1;
    b.tuning = 1;
    QTest::newRow("others set") << b
                                << std::vector<std::string>{"debug_output_box", "force_fit_box",
                                                            "show_special_box",
                                                            "override_errors_box", "drop_d_button"}
                                << "0"
                                << "26";
    RunSettings c;
    c.tuning = 3;
    QTest::newRow("d modal") << c << std::vector<std::string>{"d_modal_button"} << "0"
                             << "26";
    RunSettings odd;
    // A tuning without a button must leave all four radio buttons off, and the value 7 must
    // survive in the settings.
    odd.tuning = 7;
    QTest::newRow("no tuning of its own") << odd << std::vector<std::string>{} << "0"
                                          << "26";
}

void OptionPanelTest::shows_the_settings() {
    QFETCH(RunSettings, settings);
    QFETCH(std::vector<std::string>, checked);
    QFETCH(QString, transpose);
    QFETCH(QString, tab_line_count);
    FakeUiPort port;
    // The panel works on this copy, so the fetched row stays as the reference for the comparison
    // at the end.
    RunSettings s = settings;
    fretloom::OptionPanel p(s, port, 0, 0xFFFFFF);
    // The flag is already 1 once the panel is constructed, before any show().
    QCOMPARE(p.option_panel_showing(), int16_t{1});
    for (QAbstractButton* b : p.findChildren<QAbstractButton*>()) {
        // Skips Close, which has no checked state.
        if (!b->isCheckable()) continue;
        const bool want = std::find(checked.begin(), checked.end(),
                                    b->objectName().toStdString()) != checked.end();
        QVERIFY2(b->isChecked() == want, qPrintable(b->objectName()));
    }
    // Read once through the panel's own accessor and once from the widget below, so the two cannot
    // drift apart.
    QCOMPARE(p.box_text(panel::transpose_box), transpose);
    QCOMPARE(p.box_text(panel::tab_line_count_box), tab_line_count);
    QCOMPARE(box(p, "transpose_box")->text(), transpose);
    QCOMPARE(s, settings);  // showing them changes nothing
}

void OptionPanelTest::check_boxes_change_their_setting_at_once_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    // Text found in the report exactly when the box is checked, and exactly when it is
    // cleared ("" where the box only adds or only takes away).
    QTest::addColumn<std::string>("when_checked");
    QTest::addColumn<std::string>("when_cleared");
    // The blank line after the low string's row is part of the pattern. A box that prints another
    // row under the staff breaks the match, though the staff itself is unchanged.
    const std::string last_row = "|------0--?------|\r\n\r\n";  // no row under the staff
    // The digits stand under the notes they belong to: channel 0 at offsets 4 and 7, channel 1 at
    // offset 13. Offset 10 stays blank, because key 30 has no fret there.
    QTest::newRow("Show Channel") << "show_channel_box" << panel::show_channel
                                  << std::string("\r\n    0  0     1    \r\n") << last_row;
    QTest::newRow("Suppress Tab Output") << "suppress_tab_output_box" << panel::suppress_tab_output
                                         << std::string() << std::string("|Z--------------Z|");
    QTest::newRow("Debug Output") << "debug_output_box" << panel::debug_output
                                  << std::string("MIDI: NOTE On: chan 0: n=60,v=64,dt=0.")
                                  << std::string();
    // Key 30 is too low for the open low string at 52 and prints as "?". Two octaves up it is 54,
    // which is fret 2 on that string, the figure expected when the box is checked.
    QTest::newRow("Force Fit Notes")
        << "force_fit_box" << panel::force_fit << std::string("|------0--2------|")
        << std::string("|------0--?------|");
    // The C stands at offset 4, the column of tick 0, where the song has its controller event.
    QTest::newRow("Show Special Parameters")
        << "show_special_box" << panel::show_special << std::string("\r\n    C             \r\n")
        << last_row;
    // The lowest key is 30 and the lowest open string 52, so the suggested shift is 52 - 30 = 22.
    QTest::newRow("Suggest Transpose Values")
        << "suggest_transpose_box" << panel::suggest_transpose
        << std::string("Lowest note is low!  Suggest option: '-t 22'.") << std::string();
    // The row holds the notes that follow the unknown meta event, so it can appear only when
    // reading continues past that event.
    QTest::newRow("Override Errors") << "override_errors_box" << panel::override_errors
                                     << std::string("|------0--?------|") << std::string();
    QTest::newRow("Show Chords") << "show_chords_box" << panel::show_chords
                                 << std::string("Chords:\r\n\r\n C :\r\n") << last_row;
}

// A click sets the setting at once, the next conversion shows it, and a second click
// puts both back. "Suppress Tab Output" works the other way round: checked means 0.
void OptionPanelTest::check_boxes_change_their_setting_at_once() {
    QFETCH(QString, name);
    QFETCH(int, number);
    QFETCH(std::string, when_checked);
    QFETCH(std::string, when_cleared);
    auto has = [](const Conversion& c, const std::string& text) {
        return c.text.find(text) != std::string::npos;
    };

    RunSettings settings;
    settings.override = number == panel::override_errors ? 0 : 1;  // so every note is read
    // Taken after the override line, because the second toggle must bring back exactly this
    // starting state.
    const RunSettings before = settings;
    FakeUiPort port;
    fretloom::OptionPanel p(settings, port, 0, 0xFFFFFF);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    QAbstractButton* b = control(p, name.toLatin1().constData());
    QVERIFY(b);
    // With these settings each tested box starts cleared, so the first conversion is the "cleared"
    // case and the click leads to "checked".
    QVERIFY(!b->isChecked());

    const Conversion cleared = run(settings);
    if (!when_checked.empty()) QVERIFY2(!has(cleared, when_checked), cleared.text.c_str());
    if (!when_cleared.empty()) QVERIFY2(has(cleared, when_cleared), cleared.text.c_str());

    QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(b->isChecked());
    QVERIFY(p.is_checked(number));
    // Shows only that something changed; that it was the right field follows from the conversion
    // below.
    QVERIFY(settings != before);
    const Conversion checked = run(settings);
    if (!when_checked.empty()) QVERIFY2(has(checked, when_checked), checked.text.c_str());
    if (!when_cleared.empty()) QVERIFY2(!has(checked, when_cleared), checked.text.c_str());

    if (number == panel::override_errors) {
        // The 60 in the message is hexadecimal, the type byte 0xFF 0x60 of the song's meta event.
        QCOMPARE(cleared.errors.front(), std::string("Unknown system command '60'."));
        QVERIFY(checked.errors.empty());
    } else {
        QVERIFY(cleared.errors.empty() && checked.errors.empty());
    }

    QTest::keyClick(b, Qt::Key_Space);  // the keyboard clears it again
    QVERIFY(!b->isChecked());
    QCOMPARE(settings, before);
    QVERIFY(port.boxes.empty());
}

void OptionPanelTest::tuning_buttons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tuning");
    // Three rows tell the four tunings apart by the frets of keys 76, 60 and 52: standard gives 0,
    // 3, 0, Drop D 0, 3, 2, Open G 2, 5, 2 and D Modal 2, 3, 2. In Open G, for example, key 60
    // lies five frets above a string tuned to 55.
    QTest::addColumn<std::vector<std::string>>("rows");  // staff rows of that tuning
    QTest::newRow("Drop D") << "drop_d_button" << 1
                            << std::vector<std::string>{"|------------0---|", "|O--3-----------O|",
                                                        "|------2--?------|"};
    QTest::newRow("Open G") << "open_g_button" << 2
                            << std::vector<std::string>{"|------------2---|", "|O--5-----------O|",
                                                        "|------2--?------|"};
    QTest::newRow("D Modal") << "d_modal_button" << 3
                             << std::vector<std::string>{"|------------2---|", "|O--3-----------O|",
                                                         "|------2--?------|"};
    QTest::newRow("Standard Tuning")
        << "standard_tuning_button" << 0
        << std::vector<std::string>{"|------------0---|", "|O--3-----------O|",
                                    "|------0--?------|"};
}

void OptionPanelTest::tuning_buttons() {
    QFETCH(QString, name);
    QFETCH(int, tuning);
    QFETCH(std::vector<std::string>, rows);
    RunSettings settings;
    settings.override = 1;
    // Starts from a different tuning than the one to be clicked, otherwise the click could do
    // nothing and the test would still pass.
    settings.tuning = tuning == 0 ? 2 : 0;
    FakeUiPort port;
    fretloom::OptionPanel p(settings, port, 0, 0xFFFFFF);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    QTest::mouseClick(control(p, name.toLatin1().constData()), Qt::LeftButton);
    QCOMPARE(int(settings.tuning), tuning);
    for (const TuningCheck& other :
         {TuningCheck{"standard_tuning_button", 0}, TuningCheck{"drop_d_button", 1},
          TuningCheck{"open_g_button", 2}, TuningCheck{"d_modal_button", 3}}) {
        // Exactly one button may be on, so the click must also release the one that was selected
        // before.
        QCOMPARE(control(p, other.name)->isChecked(), other.tuning == tuning);
    }
    const Conversion c = run(settings);
    for (const std::string& row : rows)
        QVERIFY2(c.text.find(row) != std::string::npos, c.text.c_str());
}

void OptionPanelTest::numbers_taken_on_close_data() {
    QTest::addColumn<QString>("transpose");
    QTest::addColumn<QString>("tab_line_count");
    QTest::addColumn<int>("want_transpose");
    QTest::addColumn<int>("want_tab_line_count");
    QTest::addColumn<std::string>("shown");  // "" when only the staff count tells
    QTest::newRow("lowest") << "-30"
                            << "1" << -30 << 1 << std::string();
    QTest::newRow("highest") << "30"
                             << "26" << 30 << 26 << std::string();
    // Shifted by 2, key 67 of the chord becomes 69, two frets above the open string at 67, hence
    // the 2 at offset 4.
    QTest::newRow("in between") << "2"
                                << "20" << 2 << 20 << std::string("|E--2-----------E|");
    // A blank before or after the number is accepted and does not change its value.
    QTest::newRow("with blanks") << " 0"
                                 << "3 " << 0 << 3 << std::string();
}

// Close takes both numbers and ends the panel with result 1; the next conversion uses
// them (a count of 1 runs as 2 columns a line).
void OptionPanelTest::numbers_taken_on_close() {
    QFETCH(QString, transpose);
    QFETCH(QString, tab_line_count);
    QFETCH(int, want_transpose);
    QFETCH(int, want_tab_line_count);
    QFETCH(std::string, shown);
    RunSettings settings;
    settings.override = 1;
    FakeUiPort port;
    fretloom::OptionPanel p(settings, port, 0, 0xFFFFFF);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    QLineEdit* t = box(p, "transpose_box");
    QLineEdit* n = box(p, "tab_line_count_box");
    // The text is selected first so that the typed keys replace the old number instead of being
    // added to it. Real key events also pass through whatever the line edit does with typing,
    // which setting the text directly would not.
    t->selectAll();
    QTest::keyClicks(t, transpose);
    n->selectAll();
    QTest::keyClicks(n, tab_line_count);
    RunSettings before_close;
    before_close.override = 1;
    QCOMPARE(settings, before_close);  // nothing is taken before Close

    QTest::mouseClick(control(p, "close_button"), Qt::LeftButton);
    QVERIFY(port.boxes.empty());
    QCOMPARE(int(settings.transpose), want_transpose);
    QCOMPARE(int(settings.tab_line_count), want_tab_line_count);
    QCOMPARE(p.option_panel_showing(), int16_t{0});
    QVERIFY(!p.isVisible());
    QCOMPARE(p.result(), 1);

    // The fixture's notes fill one staff of 20 columns or more; fewer split it.
    const Conversion c = run(settings);
    // The 10 only separates the rows of this table, 1 and 3 from 20 and 26; it is no limit of the
    // program. Six rows are one staff of six strings, and more than six mean that a second staff
    // was begun.
    if (want_tab_line_count < 10) {
        QVERIFY2(staff_rows(c.text) > 6, c.text.c_str());
    } else {
        QCOMPARE(staff_rows(c.text), 6);
    }
    if (!shown.empty()) QVERIFY2(c.text.find(shown) != std::string::npos, c.text.c_str());
}

void OptionPanelTest::bad_numbers_data() {
    QTest::addColumn<QString>("transpose");
    QTest::addColumn<QString>("tab_line_count");
    QTest::addColumn<std::string>("message");
    const std::string invalid_t = "Invalid Transpose value.";
    const std::string invalid_n = "Invalid Tab Line Count value.";
    const std::string range_t = "Transpose value must be between -30 and 30.";
    const std::string range_n = "Tab Line Count value must be between 1 and 26.";
    QTest::newRow("transpose 31") << "31"
                                  << "26" << range_t;
    QTest::newRow("transpose -31") << "-31"
                                   << "26" << range_t;
    QTest::newRow("count 0") << "0"
                             << "0" << range_n;
    QTest::newRow("count 27") << "0"
                              << "27" << range_n;
    QTest::newRow("both out of range: transpose first") << "40"
                                                        << "40" << range_t;
    QTest::newRow("transpose empty") << ""
                                     << "26" << invalid_t;
    QTest::newRow("transpose text") << "up"
                                    << "26" << invalid_t;
    // A number too large for 16 bits counts as unreadable, not as out of range: 70000 gives the
    // "Invalid" message, while 40 gives the range message.
    QTest::newRow("transpose beyond 16 bits") << "70000"
                                              << "26" << invalid_t;
    QTest::newRow("count empty") << "0"
                                 << "" << invalid_n;
    QTest::newRow("count fraction") << "0"
                                    << "1.5" << invalid_n;
    QTest::newRow("both invalid: transpose first") << "x"
                                                   << "y" << invalid_t;
    // Fixes the order of the checks. 99 is readable but out of range, yet the message is about the
    // unreadable count, so both boxes are read before either range is tested.
    QTest::newRow("invalid before out of range") << "99"
                                                 << "y" << invalid_n;
}

// A bad entry shows its message; the panel stays open with the texts as typed and the
// settings as they were; putting it right then closes the panel.
void OptionPanelTest::bad_numbers() {
    QFETCH(QString, transpose);
    QFETCH(QString, tab_line_count);
    QFETCH(std::string, message);
    RunSettings settings;
    // Neither value is a default, so a reset to 0 and 26 would be noticed. In the rows where only
    // the count is bad, the good transpose 0 must not be stored either: the two numbers are taken
    // together or not at all.
    settings.transpose = 4;
    settings.tab_line_count = 20;
    const RunSettings before = settings;
    FakeUiPort port;
    fretloom::OptionPanel p(settings, port, 0, 0xFFFFFF);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    // Sets the text directly, so the bad entry reaches Close exactly as written in the table.
    p.set_box_text(panel::transpose_box, transpose);
    p.set_box_text(panel::tab_line_count_box, tab_line_count);

    QTest::mouseClick(control(p, "close_button"), Qt::LeftButton);
    // Comparing the whole list also proves that one press shows one message, even when both
    // entries are bad.
    QCOMPARE(port.errors(), std::vector<std::string>{message});
    QCOMPARE(settings, before);
    QVERIFY(p.isVisible());
    QCOMPARE(p.option_panel_showing(), int16_t{1});
    QCOMPARE(p.box_text(panel::transpose_box), transpose);
    QCOMPARE(p.box_text(panel::tab_line_count_box), tab_line_count);

    p.set_box_text(panel::transpose_box, QStringLiteral("-3"));
    p.set_box_text(panel::tab_line_count_box, QStringLiteral("8"));
    p.press_close();
    // Still the one message from before, so the corrected entries closed the panel without
    // another.
    QCOMPARE(port.errors().size(), std::size_t{1});
    QVERIFY(!p.isVisible());
    QCOMPARE(int(settings.transpose), -3);
    QCOMPARE(int(settings.tab_line_count), 8);
}

// Enter and the window's close button leave the panel open; Escape presses Close, which
// leaves it only with good values.
void OptionPanelTest::only_close_leaves_the_panel() {
    RunSettings settings;
    FakeUiPort port;
    fretloom::OptionPanel p(settings, port, 0, 0xFFFFFF);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    // In a dialog, Enter in a line edit normally presses the default button, which here would end
    // the panel.
    QTest::keyClick(box(p, "transpose_box"), Qt::Key_Return);
    QVERIFY(p.isVisible());
    // close() returns false when the widget refuses its close event.
    QVERIFY(!p.close());
    QVERIFY(p.isVisible());
    QCOMPARE(p.option_panel_showing(), int16_t{1});
    QVERIFY(port.boxes.empty());
    // An out-of-range value shows that Escape goes through the same checks as Close: it must bring
    // up the range message and not simply dismiss the dialog.
    p.set_box_text(panel::transpose_box, QStringLiteral("31"));
    QTest::keyClick(&p, Qt::Key_Escape);
    QVERIFY(p.isVisible());
    QCOMPARE(port.errors(), std::vector<std::string>{fretloom::kTransposeRange});
    p.set_box_text(panel::transpose_box, QStringLiteral("0"));
    QTest::keyClick(&p, Qt::Key_Escape);
    QVERIFY(!p.isVisible());
    QCOMPARE(settings, RunSettings{});
}

void OptionPanelTest::takes_the_main_window_colours() {
    RunSettings settings;
    FakeUiPort port;
    // Yellow on black (0x00BBGGRR).
    fretloom::OptionPanel p(settings, port, 0x0000FFFF, 0x00000000);
    // The third constructor argument is the text colour and the fourth the background. In
    // 0x0000FFFF the low byte is red and the next green, both 255, and blue is 0, which makes
    // QColor(255, 255, 0).
    QCOMPARE(p.palette().color(QPalette::Window), QColor(0, 0, 0));
    QCOMPARE(p.palette().color(QPalette::WindowText), QColor(255, 255, 0));
    // The controls must show the colours as well, not just the panel around them.
    QCOMPARE(control(p, "show_channel_box")->palette().color(QPalette::WindowText),
             QColor(255, 255, 0));
}

// The area the panel's controls take, in the panel's coordinates.
static QRect controls_area(QWidget& panel) {
    // Starts as a null rectangle, which adds nothing when the first control is united with it.
    QRect area;
    QList<QWidget*> controls;
    for (auto* w : panel.findChildren<QAbstractButton*>()) controls << w;
    for (auto* w : panel.findChildren<QLabel*>()) controls << w;
    for (auto* w : panel.findChildren<QLineEdit*>()) controls << w;
    // mapTo gives the position relative to the panel even for a control nested in another widget,
    // where pos() would be relative to its parent.
    for (QWidget* w : controls) area |= QRect(w->mapTo(&panel, QPoint()), w->size());
    return area;
}

// At twice its size the panel shows the same controls in the same order and places: the
// picture of the area they take is the same as at the panel's own size.
void OptionPanelTest::keeps_its_layout_when_enlarged() {
    RunSettings settings;
    FakeUiPort port;
    fretloom::OptionPanel p(settings, port, 0, 0xFFFFFF);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    const QRect before = controls_area(p);
    // Has to be grabbed before the resize, as the reference for the enlarged panel.
    const QImage small = p.grab(before).toImage();
    const QSize twice = p.size() * 2;
    p.resize(twice);
    // Lets pending layout work run, so the positions read next are those of the new size.
    QCoreApplication::processEvents();
    QCOMPARE(p.size(), twice);
    const QRect after = controls_area(p);
    // The controls must not stretch with the panel. The block as a whole may move, since each
    // picture is cut out at its own area, but its size and every pixel inside it must stay the
    // same.
    QCOMPARE(after.size(), before.size());
    QVERIFY(p.rect().contains(after));
    QCOMPARE(p.grab(after).toImage(), small);
}

// Supplies main() with a QApplication, which widgets need. The .moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(OptionPanelTest)
#include "options_panel_test.moc"
