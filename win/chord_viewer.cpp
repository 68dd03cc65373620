/*
 * A modal dialog takes a typed chord name, looks it up in the chord dictionary and shows the
 * diagram it finds. Return in the input box and the Display button both lead to press_display,
 * which hands the text to look_up_chord and acts on the result: a message goes to the port's error
 * box, a diagram to the read-only output box. The lookup itself touches no widget, so it also
 * works without a dialog.
 */
#include "chord_viewer.h"

#include <QCloseEvent>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/write/chords.h"
#include "option_panel.h"
#include "qt_ui_port.h"

namespace fretloom {

// There are three outcomes: an empty name gives a message and leaves the input alone, an unknown
// name gives a message and empties the input, and a known name gives a null message with the
// diagram.
ChordLookup look_up_chord(std::string_view input) {
    ChordLookup lookup;
    // A name of 120 characters is looked up by its first 99; position 0 is valid for an empty view
    // too, so substr does not throw.
    std::string chord_name(input.substr(0, kChordNameMax));
    if (chord_name.empty()) {
        lookup.message = kNoChordEntered;
        return lookup;
    }
    lookup.clear_input = true;
    if (!get_chord_str(Program::tab, chord_name, lookup.chord_str)) {
        lookup.message = kUnknownChord;
        // Whatever the failed call left in the string is dropped, so a message never comes with a
        // diagram.
        lookup.chord_str.clear();
    }
    return lookup;
}

namespace {

QPushButton* push_button(const char* text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    // No default button: Return is taken by the input box (it displays the chord).
    button->setAutoDefault(false);
    return button;
}

}  // namespace

ChordViewer::ChordViewer(UiPort& port, Colour foreground, Colour background, QWidget* parent)
    : QDialog(parent), port_(port) {
    setObjectName(QStringLiteral("chord_viewer"));
    setWindowTitle(QStringLiteral("Display Chord"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* prompt =
        new QLabel(QStringLiteral("Enter Chord.  Use '#' for sharp, and '-' for flat:"), this);
    prompt->setObjectName(QStringLiteral("prompt_label"));
    prompt->setAlignment(Qt::AlignCenter);
    layout->addWidget(prompt);

    input_ = new QLineEdit(this);
    input_->setObjectName(QStringLiteral("chord_input"));
    input_->setMaxLength(static_cast<int>(kChordNameMax));
    // The width of seven capital Ms limits only what is visible; longer names scroll inside the
    // box.
    input_->setFixedWidth(input_->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMM")));
    prompt->setBuddy(input_);
    connect(input_, &QLineEdit::returnPressed, this, &ChordViewer::press_display);
    layout->addWidget(input_, 0, Qt::AlignHCenter);

    auto* display = push_button("Display", "display_button", this);
    connect(display, &QPushButton::clicked, this, &ChordViewer::press_display);
    layout->addWidget(display, 0, Qt::AlignHCenter);

    output_ = new QPlainTextEdit(this);
    output_->setObjectName(QStringLiteral("chord_output"));
    output_->setReadOnly(true);
    output_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The font has to be set before the metrics below are taken, since the box's fixed size is
    // computed from them.
    output_->setFont(display_font(DisplayFont::huge));
    // Room for the whole diagram without scrolling: its ten lines of eight characters
    // and the empty line after the last line end, with a margin.
    const QFontMetrics metrics(output_->font());
    const int margins =
        2 * (output_->frameWidth() + static_cast<int>(output_->document()->documentMargin())) + 8;
    output_->setFixedSize(metrics.horizontalAdvance(QStringLiteral("0123456789")) + margins,
                          metrics.lineSpacing() * 12 + margins);
    layout->addWidget(output_, 0, Qt::AlignHCenter);

    auto* close = push_button("Close", "close_button", this);
    connect(close, &QPushButton::clicked, this, [this] { done(1); });
    layout->addWidget(close, 0, Qt::AlignHCenter);

    apply_dialog_colours(*this, foreground, background);
    input_->setFocus();
}

QString ChordViewer::input_text() const { return input_->text(); }

QString ChordViewer::output_text() const { return output_->toPlainText(); }

QFont ChordViewer::output_font() const { return output_->font(); }

void ChordViewer::set_input_text(const QString& text) { input_->setText(text); }

void ChordViewer::press_display() {
    const ChordLookup lookup = look_up_chord(input_->text().toLatin1().toStdString());
    if (lookup.clear_input) input_->clear();
    if (lookup.message) {
        // This path returns before the output box is touched, so the previous diagram stays on
        // show after an error.
        port_.error_box(lookup.message);
        return;
    }
    // The diagram's rows end in CR LF; the box shows one row per line.
    output_->setPlainText(text_to_window(lookup.chord_str));
}

// Ends the modal loop with result 1, the same code that Close and Escape give.
void ChordViewer::closeEvent(QCloseEvent* event) {
    done(1);
    event->accept();
}

}  // namespace fretloom
