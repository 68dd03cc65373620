// The chord viewer: typed names of every kind shown as fingering diagrams, the messages
// for an empty and an unknown name, the output's font, and how the viewer is left.
#include <QtTest>

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <string>

#include "fake_ui_port.h"
#include "win/chord_viewer.h"

using fretloom::ChordViewer;
using fretloom::test::FakeUiPort;

namespace {

// The diagram as the output box shows it: a header, the fret numbers, one row per
// string (highest first), a blank line.
QString diagram(const char* name, const char* rows) {
    // The rows bring their own line ends, so the \n after %2 makes the blank last line. Two blanks
    // before 123456 put each digit over its fret, since a row starts with a mark and a bar.
    return QStringLiteral("Crd: %1\n\n  123456\n%2\n")
        .arg(QString::fromLatin1(name), QString::fromLatin1(rows));
}

// In a row, o marks an open string, a leading x one that is not played, and X the fret to press: "
// |--X---" is fret 3. The name is padded to three characters, as the viewer prints it.
const QString kC = diagram(" C ",
                           "o|------\n"
                           " |X-----\n"
                           "o|------\n"
                           " |-X----\n"
                           " |--X---\n"
                           "x|------\n");

// Looks the button up by object name, not caption, and gives null when there is none.
QPushButton* button(QWidget& w, const char* name) {
    return w.findChild<QPushButton*>(QString::fromLatin1(name));
}

}  // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without it. Each test builds its own port and viewer, so recorded messages
// do not carry over from one to the next.
class ChordViewerTest : public QObject {
    Q_OBJECT

private slots:
    void controls_and_texts();
    void shows_the_fingering_data();
    void shows_the_fingering();
    void unknown_names_data();
    void unknown_names();
    void empty_input();
    void long_input_is_cut();
    void diagram_columns_line_up();
    void close_and_escape();
};

void ChordViewerTest::controls_and_texts() {
    FakeUiPort port;
    ChordViewer v(port, 0, 0xFFFFFF);
    QCOMPARE(v.windowTitle(), QStringLiteral("Display Chord"));
    auto* prompt = v.findChild<QLabel*>(QStringLiteral("prompt_label"));
    QVERIFY(prompt);
    QCOMPARE(prompt->text(), QStringLiteral("Enter Chord.  Use '#' for sharp, and '-' for flat:"));
    QCOMPARE(button(v, "display_button")->text(), QStringLiteral("Display"));
    QCOMPARE(button(v, "close_button")->text(), QStringLiteral("Close"));
    auto* output = v.findChild<QPlainTextEdit*>(QStringLiteral("chord_output"));
    QVERIFY(output);
    QVERIFY(output->isReadOnly());
    QCOMPARE(output->lineWrapMode(), QPlainTextEdit::NoWrap);
    // Top to bottom: prompt, input, Display, output, Close.
    v.show();
    // The positions compared below mean something only once the window is shown and its layout has
    // been applied.
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    const int ys[] = {prompt->y(), v.findChild<QLineEdit*>(QStringLiteral("chord_input"))->y(),
                      button(v, "display_button")->y(), output->y(),
                      button(v, "close_button")->y()};
    for (int i = 1; i < 5; ++i) QVERIFY(ys[i] > ys[i - 1]);
}

void ChordViewerTest::shows_the_fingering_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shown");
    // Case and trailing blanks make no difference: this row and the next expect the same diagram.
    QTest::newRow("c") << "c" << kC;
    QTest::newRow("C and blanks") << "C   " << kC;
    // A flat is shown under the name of the sharp at the same pitch, so B- comes out as A#, and
    // below D- as C#, E-m as D#m and G-m7 as F#m7.
    QTest::newRow("B flat") << "B-"
                            << diagram(" A#",
                                       " |X-----\n"
                                       " |--X---\n"
                                       " |--X---\n"
                                       "o|------\n"
                                       "x|------\n"
                                       "x|------\n");
    QTest::newRow("D flat") << "D-"
                            << diagram(" C#",
                                       " |X-----\n"
                                       " |-X----\n"
                                       " |X-----\n"
                                       " |--X---\n"
                                       " |---X--\n"
                                       "x|------\n");
    QTest::newRow("E flat minor") << "E-m"
                                  << diagram("D#m",
                                             "x|------\n"
                                             " |---X--\n"
                                             " |--X---\n"
                                             " |---X--\n"
                                             " |X-----\n"
                                             "x|------\n");
    QTest::newRow("c sharp minor") << "c#m"
                                   << diagram("C#m",
                                              "o|------\n"
                                              " |-X----\n"
                                              " |X-----\n"
                                              " |-X----\n"
                                              "x|------\n"
                                              "x|------\n");
    QTest::newRow("G flat minor seventh") << "G-m7"
                                          << diagram("F#m7",
                                                     "x|------\n"
                                                     " |-X----\n"
                                                     " |-X----\n"
                                                     " |-X----\n"
                                                     "x|------\n"
                                                     " |-X----\n");
}

// Display shows the diagram and empties the input box, so the next name starts afresh.
void ChordViewerTest::shows_the_fingering() {
    QFETCH(QString, input);
    QFETCH(QString, shown);
    FakeUiPort port;
    ChordViewer v(port, 0, 0xFFFFFF);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    auto* edit = v.findChild<QLineEdit*>(QStringLiteral("chord_input"));
    // The name goes in by key and mouse events, so the wiring of the box and button is tested too,
    // unlike in the tests that call press_display directly.
    QTest::keyClicks(edit, input);
    QTest::mouseClick(button(v, "display_button"), Qt::LeftButton);
    QCOMPARE(v.output_text(), shown);
    QCOMPARE(v.input_text(), QString());
    // No box of either kind may appear for a known name; errors() alone would miss a plain one.
    QVERIFY(port.boxes.empty());
    QVERIFY(v.isVisible());
}

void ChordViewerTest::unknown_names_data() {
    QTest::addColumn<QString>("input");
    // Flats are written with '-', so a 'b' after the letter makes the name unknown.
    QTest::newRow("Db is no flat") << "Db";
    // Blanks count as something entered: they get the unknown-name message, not the one
    // empty_input expects.
    QTest::newRow("blanks only") << "   ";
    QTest::newRow("no such chord") << "H";
    QTest::newRow("C sharp with more") << "C#m7x";
}

// An unknown name: its message, the input emptied, the previous diagram still shown.
void ChordViewerTest::unknown_names() {
    QFETCH(QString, input);
    FakeUiPort port;
    ChordViewer v(port, 0, 0xFFFFFF);
    // A known chord goes first, so that there is a diagram for the failed lookup to leave alone.
    v.set_input_text(QStringLiteral("c"));
    v.press_display();
    QCOMPARE(v.output_text(), kC);

    v.set_input_text(input);
    v.press_display();
    // The whole list is compared, which also shows that displaying C reported no error.
    QCOMPARE(port.errors(), std::vector<std::string>{"Unknown CHORD name."});
    QCOMPARE(v.input_text(), QString());
    QCOMPARE(v.output_text(), kC);
}

void ChordViewerTest::empty_input() {
    FakeUiPort port;
    ChordViewer v(port, 0, 0xFFFFFF);
    v.press_display();
    QCOMPARE(port.errors(), std::vector<std::string>{"Did you enter a CHORD ?"});
    QCOMPARE(v.output_text(), QString());
}

// The lookup takes the first 99 characters: "c" with 98 blanks is C, whatever follows.
void ChordViewerTest::long_input_is_cut() {
    // One letter and 98 blanks make 99 characters, so an added "m7" falls on characters 100 and
    // 101 and is dropped.
    const std::string name = "c" + std::string(98, ' ');
    const fretloom::ChordLookup c = fretloom::look_up_chord(name + "m7");
    QVERIFY(!c.message);
    // These ten characters are the header line with its end. The lookup ends lines with \r\n,
    // while the output box gives back plain \n.
    QCOMPARE(c.chord_str.substr(0, 10), std::string("Crd:  C \r\n"));
    // Cut to 97 characters, the name leaves room for "m7" as characters 98 and 99. It now counts,
    // and the blanks between are passed over, giving Cm7.
    QVERIFY(fretloom::look_up_chord(name.substr(0, 97) + "m7").chord_str.starts_with("Crd: Cm7"));

    FakeUiPort port;
    ChordViewer v(port, 0, 0xFFFFFF);
    v.set_input_text(QString::fromStdString(name + "m7"));
    QCOMPARE(v.input_text().size(), 99);  // the box takes no more
}

// The output is in the large fixed-pitch font, so every row of the diagram is equally
// wide, and the box is wide and tall enough to show it whole.
void ChordViewerTest::diagram_columns_line_up() {
    FakeUiPort port;
    ChordViewer v(port, 0, 0xFFFFFF);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    const QFont font = v.output_font();
    // QFontInfo describes the font really in use, which can differ from the one asked for.
    QVERIFY(QFontInfo(font).fixedPitch());
    QCOMPARE(font.pixelSize(), 24);
    v.set_input_text(QStringLiteral("E-m"));
    v.press_display();
    const QFontMetrics metrics(font);
    const QStringList rows = v.output_text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Dropping empty parts leaves the header, the fret numbers and six strings: 8 rows.
    QCOMPARE(rows.size(), 8);
    // The header is left out because its length follows the chord name; rows[1] is the line of
    // fret numbers, the measure for the strings below it.
    for (const QString& row : rows.mid(1)) {
        QCOMPARE(metrics.horizontalAdvance(row), metrics.horizontalAdvance(rows[1]));
    }
    auto* output = v.findChild<QPlainTextEdit*>(QStringLiteral("chord_output"));
    QVERIFY(output->viewport()->width() >= metrics.horizontalAdvance(rows[0]));
    // Scroll bars can settle after the text is set, so this check is retried until it holds or
    // times out. The horizontal one is then checked once.
    QTRY_VERIFY(!output->verticalScrollBar()->isVisible());
    QVERIFY(!output->horizontalScrollBar()->isVisible());
}

// Return in the input box displays the chord; Close, Escape and the window's close button
// end the viewer with result 1.
void ChordViewerTest::close_and_escape() {
    FakeUiPort port;
    ChordViewer v(port, 0, 0xFFFFFF);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    auto* edit = v.findChild<QLineEdit*>(QStringLiteral("chord_input"));
    QTest::keyClicks(edit, QStringLiteral("c"));
    QTest::keyClick(edit, Qt::Key_Return);
    // Return must act as Display here and not close the window.
    QVERIFY(v.isVisible());
    QCOMPARE(v.output_text(), kC);
    QCOMPARE(v.input_text(), QString());
    // The first Return emptied the box, so this one looks up an empty name.
    QTest::keyClick(edit, Qt::Key_Return);  // nothing typed: the viewer says so
    QCOMPARE(port.last_error(), std::string("Did you enter a CHORD ?"));
    QVERIFY(v.isVisible());
    QTest::mouseClick(button(v, "close_button"), Qt::LeftButton);
    QVERIFY(!v.isVisible());
    QCOMPARE(v.result(), 1);

    // A new viewer for each way out, on the same port, so the box count at the end covers all
    // three.
    ChordViewer w(port, 0, 0xFFFFFF);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.close());
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), 1);

    ChordViewer x(port, 0, 0xFFFFFF);
    x.show();
    QVERIFY(QTest::qWaitForWindowExposed(&x));
    // The key goes to the viewer itself, not to the input box.
    QTest::keyClick(&x, Qt::Key_Escape);
    QVERIFY(!x.isVisible());
    QCOMPARE(x.result(), 1);
    // The one box is the message for the empty name above; none of the three ways of closing adds
    // another.
    QCOMPARE(port.boxes.size(), std::size_t(1));
}

// Supplies main, which creates the application object that widgets need and runs the tests. The
// .moc include after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(ChordViewerTest)
#include "chord_viewer_test.moc"
