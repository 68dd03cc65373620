/*
 * A modal panel edits a RunSettings in place. Check boxes, tuning buttons and the fingering choice
 * store their value as soon as they are clicked, while the text boxes are taken over only on
 * closing, where a rejected value keeps the panel open. Constant tables describe most of the
 * controls: the constructor builds widgets from them, update_checkboxes copies the settings into
 * those widgets, and the control numbers lead back to a widget later.
 */
#include "option_panel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "options_file.h"
#include "program_settings.h"

namespace fretloom {

// The last field marks an inverted box, whose check mark means the setting is 0: checking Suppress
// Tab Output sets doprint to 0. The bound must match the rows, as a larger one would add zeroed
// entries with null texts.
const FlagControl kFlagControls[8] = {
    {panel::show_channel, "Show Channel", "show_channel_box", &RunSettings::show_channel, false},
    {panel::suppress_tab_output, "Suppress Tab Output", "suppress_tab_output_box",
     &RunSettings::doprint, true},
    {panel::debug_output, "Debug Output", "debug_output_box", &RunSettings::debug, false},
    {panel::force_fit, "Force Fit Notes", "force_fit_box", &RunSettings::fit_fret, false},
    {panel::show_special, "Show Special Parameters", "show_special_box", &RunSettings::show_special,
     false},
    {panel::suggest_transpose, "Suggest Transpose Values", "suggest_transpose_box",
     &RunSettings::adjust, false},
    {panel::override_errors, "Override Errors", "override_errors_box", &RunSettings::override,
     false},
    {panel::show_chords, "Show Chords", "show_chords_box", &RunSettings::show_chord, false},
};

// The first field identifies the button in its group; the last is the value stored in the
// settings, so Open G stores 2.
const TuningControl kTuningControls[4] = {
    {panel::standard_tuning, "Standard Tuning", "standard_tuning_button", 0},
    {panel::drop_d, "Drop D", "drop_d_button", 1},
    {panel::open_g, "Open G", "open_g_button", 2},
    {panel::d_modal, "D Modal", "d_modal_button", 3},
};

// These settings take the check mark's state directly, so the rows have no inversion field.
const SelectionControl kSelectionControls[2] = {
    {panel::skip_drums, "Skip drums", "skip_drums_box", &RunSettings::no_drums},
    {panel::split_channels, "Split channels", "split_channels_box", &RunSettings::split_channels},
};

// The two numbers are the label's grid row and column. The final flag puts the box under its label
// instead of beside it: Open Strings has its label in row 6 and its box in row 7, just above the
// Selection heading in row 8.
const TextBoxControl kTextBoxes[4] = {
    {panel::tab_line_count_box, "Tab Values/Line:", "tab_line_count_label", "tab_line_count_box", 2,
     2, false},
    {panel::transpose_box, "Transpose Steps:", "transpose_label", "transpose_box", 4, 2, false},
    {panel::capo_box, "Capo:", "capo_label", "capo_box", 4, 5, false},
    {panel::open_strings_box, "Open Strings:", "open_strings_label", "open_strings_box", 6, 5,
     true},
};

namespace {

// The fingering choice's items, in the order of the Fingering values.
// "Automatic", the default, is the classic fingering for the report and the playable one
// for ASCII tab and JSON.
constexpr const char* kFingeringItems[] = {"Classic", "Playable", "Automatic"};

// The headings over the panel's groups of controls, and their places.
struct Heading {
    const char* text;
    const char* object_name;
    int row, column, span;
};
// A heading must sit in the row above its group's first control, so moving a group means changing
// this table and the start constants below together.
constexpr Heading kHeadings[] = {
    {"Flags:", "flags_label", 0, 0, 1},         {"Values:", "values_label", 0, 2, 2},
    {"Tunings:", "tunings_label", 6, 2, 2},     {"Guitar:", "guitar_label", 0, 5, 2},
    {"Selection:", "selection_label", 8, 5, 2},
};

// Where the check boxes and tuning buttons of each table start (one per row below).
constexpr int kFlagsRow = 1, kFlagsColumn = 0;
// Four buttons fill rows 7 to 10, under the heading in row 6.
constexpr int kTuningsRow = 7, kTuningsColumn = 2;
constexpr int kSelectionRow = 9, kSelectionColumn = 5;
constexpr int kFingeringRow = 2, kFingeringColumn = 5;
// The longest column ends at row 10, which leaves row 11 as the gap above Close. Seven columns, 0
// to 6, let Close be centred across all groups.
constexpr int kCloseRow = 12, kColumns = 7;

// Red is in the lowest byte, then green, then blue: 0x00B3DEF5 gives red 245, green 222 and blue
// 179.
QColor to_qcolor(Colour c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// Returns the widget with its own type, so it can be created, named and assigned in one
// expression.
template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// How wide a box is made: room for its widest sensible text.
int box_width(const QLineEdit& edit, const TextBoxControl& c) {
    // The sample only sets the size; a longer entry can still be typed and scrolls.
    const QString widest = c.number == panel::open_strings_box
                               ? QStringLiteral("Eb2,Ab2,Db3,Gb3,Bb3,Eb4")
                               : QStringLiteral("-00000");
    return edit.fontMetrics().horizontalAdvance(widest) + 12;
}

// The stored value of a check box of either table.
void store(RunSettings& s, const FlagControl& f, bool checked) {
    const int16_t state = checked ? 1 : 0;
    // For an inverted flag a checked box stores 1 - 1 = 0 and an unchecked one 1 - 0 = 1.
    s.*f.setting = f.inverted ? static_cast<int16_t>(1 - state) : state;
}
void store(RunSettings& s, const SelectionControl& c, bool checked) { s.*c.setting = checked; }
// The reverse of store. Any nonzero setting counts as on: a value of 2 shows as checked, or as
// unchecked when the flag is inverted.
bool shown(const RunSettings& s, const FlagControl& f) { return (s.*f.setting != 0) != f.inverted; }
bool shown(const RunSettings& s, const SelectionControl& c) { return s.*c.setting; }

}  // namespace

// Only text and background roles change, so buttons keep their usual face. Child widgets inherit
// the palette, so one call colours the whole dialog.
void apply_dialog_colours(QWidget& dialog, Colour foreground, Colour background) {
    QPalette palette = dialog.palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) {
        palette.setColor(role, to_qcolor(foreground));
    }
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base}) {
        palette.setColor(role, to_qcolor(background));
    }
    dialog.setPalette(palette);
    dialog.setAutoFillBackground(true);
}

// One template serves both tables, because the row's type selects the matching store overload. The
// row is captured by copy. The clicked signal is not sent by setChecked, so filling the panel from
// the settings does not write back to them.
template <class Table>
void OptionPanel::add_check_boxes(const Table& table, QGridLayout& grid, int row, int column) {
    for (const auto& c : table) {
        auto* box = named(new QCheckBox(QString::fromLatin1(c.text), this), c.object_name);
        // The number is kept on the widget itself, where button() looks for it.
        box->setProperty("control", c.number);
        connect(box, &QCheckBox::clicked, this,
                [this, c](bool checked) { store(settings_, c, checked); });
        grid.addWidget(box, row++, column, 1, column == kFlagsColumn ? 1 : 2, Qt::AlignLeft);
    }
}

// Three groups side by side: the flags; the values and the tunings; the guitar and what is
// tabbed; Close centred below. Rows stay empty where a column leaves a gap, so each
// control keeps its place beside the flags. The controls keep their natural size and
// places at any size of the panel: they stay together in the middle of it.
OptionPanel::OptionPanel(RunSettings& settings, UiPort& port, Colour foreground, Colour background,
                         QWidget* parent)
    : QDialog(parent), settings_(settings), port_(port) {
    setObjectName(QStringLiteral("option_panel"));
    setWindowTitle(QStringLiteral("Option Panel"));
    setModal(true);

    auto* body = named(new QWidget(this), "option_panel_body");
    auto* outer = new QGridLayout(this);
    outer->addWidget(body, 0, 0, Qt::AlignCenter);
    auto* grid = new QGridLayout(body);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    grid->setHorizontalSpacing(8);
    // Columns 1 and 4 hold no controls; their minimum width separates the three groups.
    for (int gap : {1, 4}) grid->setColumnMinimumWidth(gap, 16);

    for (const Heading& h : kHeadings) {
        auto* label = named(new QLabel(QString::fromLatin1(h.text), this), h.object_name);
        label->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, h.row, h.column, 1, h.span);
    }
    add_check_boxes(kFlagControls, *grid, kFlagsRow, kFlagsColumn);
    add_check_boxes(kSelectionControls, *grid, kSelectionRow, kSelectionColumn);

    tunings_ = new QButtonGroup(this);
    int row = kTuningsRow;
    for (const TuningControl& t : kTuningControls) {
        auto* radio = named(new QRadioButton(QString::fromLatin1(t.text), this), t.object_name);
        // With the control number as its id, the group can return the radio button directly, so no
        // property is needed.
        tunings_->addButton(radio, t.number);
        connect(radio, &QRadioButton::clicked, this,
                [this, tuning = t.tuning] { settings_.tuning = tuning; });
        grid->addWidget(radio, row++, kTuningsColumn, 1, 2, Qt::AlignLeft);
    }

    for (const TextBoxControl& c : kTextBoxes) {
        auto* edit = named(new QLineEdit(this), c.object_name);
        edit->setProperty("control", c.number);
        auto* label = named(new QLabel(QString::fromLatin1(c.label), this), c.label_name);
        label->setBuddy(edit);
        if (c.below) {
            // Only a minimum is set here, so the box can fill both columns of its group.
            edit->setMinimumWidth(box_width(*edit, c));
            grid->addWidget(label, c.row, c.column, 1, 2);
            grid->addWidget(edit, c.row + 1, c.column, 1, 2);
        } else {
            edit->setFixedWidth(box_width(*edit, c));
            grid->addWidget(label, c.row, c.column);
            grid->addWidget(edit, c.row, c.column + 1, Qt::AlignLeft);
        }
    }
    // The lookup searches existing children, so these calls must follow the loop that creates the
    // boxes; earlier, box() would return null.
    box(panel::open_strings_box)->setPlaceholderText(QStringLiteral("E2,A2,D3,G3,B3,E4"));
    box(panel::open_strings_box)
        ->setToolTip(QStringLiteral(
            "Six open strings, low to high, as names (C4 is MIDI 60) or MIDI numbers; empty for "
            "the tuning chosen under Tunings"));
    box(panel::capo_box)->setToolTip(QStringLiteral("The fret the capo is at: 0 (none) to 12"));

    fingering_ = named(new QComboBox(this), "fingering_choice");
    for (const char* item : kFingeringItems) fingering_->addItem(QString::fromLatin1(item));
    // The signal comes only from a user's choice, not from setCurrentIndex. The cast relies on the
    // items standing in the order of the Fingering values.
    connect(fingering_, &QComboBox::activated, this,
            [this](int index) { settings_.fingering = static_cast<Fingering>(index); });
    auto* fingering_label =
        named(new QLabel(QStringLiteral("Fingering:"), this), "fingering_label");
    fingering_label->setBuddy(fingering_);
    grid->addWidget(fingering_label, kFingeringRow, kFingeringColumn);
    grid->addWidget(fingering_, kFingeringRow, kFingeringColumn + 1);

    grid->setRowMinimumHeight(kCloseRow - 1, 12);
    auto* close = named(new QPushButton(QStringLiteral("Close"), this), "close_button");
    // No default button: Enter in a box does not close the panel.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &OptionPanel::close_clicked);
    grid->addWidget(close, kCloseRow, 0, 1, kColumns, Qt::AlignHCenter);

    apply_dialog_colours(*this, foreground, background);

    // The flag must be set first, because update_checkboxes returns at once while it is 0 and the
    // controls would stay unfilled.
    option_panel_showing_ = 1;
    update_checkboxes();
}

// Also covers a panel that is destroyed without having gone through a successful close.
OptionPanel::~OptionPanel() { option_panel_showing_ = 0; }

// Overwrites what the controls show, including text typed but not yet taken over. Widgets are used
// without a null check, so every table row must already have its control.
void OptionPanel::update_checkboxes() {
    if (!option_panel_showing_) return;
    for (const FlagControl& f : kFlagControls) button(f.number)->setChecked(shown(settings_, f));
    for (const SelectionControl& c : kSelectionControls)
        button(c.number)->setChecked(shown(settings_, c));
    box(panel::transpose_box)->setText(QString::number(settings_.transpose));
    box(panel::tab_line_count_box)->setText(QString::number(settings_.tab_line_count));
    box(panel::capo_box)->setText(QString::number(settings_.capo));
    box(panel::open_strings_box)
        ->setText(QString::fromStdString(open_strings_text(settings_.open_strings)));
    // A tuning outside the four buttons checks none of them.
    tunings_->setExclusive(false);
    for (const TuningControl& t : kTuningControls) {
        button(t.number)->setChecked(settings_.tuning == t.tuning);
    }
    // Qt does not let the checked button of an exclusive group be unchecked, hence the pause
    // around the loop; from here a click again clears the other buttons.
    tunings_->setExclusive(true);
    fingering_->setCurrentIndex(static_cast<int>(settings_.fingering));
}

// Tuning buttons are found through their group, check boxes through their property. A number that
// belongs to neither, such as a text box's, gives null.
QAbstractButton* OptionPanel::button(int number) const {
    if (QAbstractButton* radio = tunings_->button(number)) return radio;
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        if (box->property("control").toInt() == number) return box;
    }
    return nullptr;
}

QLineEdit* OptionPanel::box(int number) const {
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        if (edit->property("control").toInt() == number) return edit;
    }
    return nullptr;
}

bool OptionPanel::is_checked(int number) const {
    const QAbstractButton* b = button(number);
    return b && b->isChecked();
}

// An unknown number gives an empty text, just as an empty box does.
QString OptionPanel::box_text(int number) const {
    const QLineEdit* edit = box(number);
    return edit ? edit->text() : QString();
}

void OptionPanel::click(int number) {
    // Close is handled first because button() searches only tuning buttons and check boxes.
    if (number == panel::close) return press_close();
    // A programmatic click sends the same signal as the user's, so the setting is stored as well.
    if (QAbstractButton* b = button(number)) b->click();
}

// Changes the text only; the setting follows when the panel closes.
void OptionPanel::set_box_text(int number, const QString& text) {
    if (QLineEdit* edit = box(number)) edit->setText(text);
}

void OptionPanel::press_close() { close_clicked(); }

void OptionPanel::keyPressEvent(QKeyEvent* event) {
    // Plain Escape goes through the same checks as Close, so a bad value keeps the panel open.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close_clicked();
        return;
    }
    QDialog::keyPressEvent(event);
}

namespace {

std::string latin1(const QLineEdit& edit) { return edit.text().toLatin1().toStdString(); }

// The capo's box: a fret from 0 to 12. The message, or null when `capo` took it.
const char* read_capo(std::string_view text, int16_t& capo) {
    const std::optional<int16_t> fret = parse_box_int(text);
    if (!fret) return kInvalidCapo;
    if (*fret < 0 || *fret > kCapoMax) return kCapoRange;
    // Written only after both checks, so text that is no number, or a fret such as -1, leaves the
    // old capo in place.
    capo = *fret;
    return nullptr;
}

}  // namespace

// The boxes are read in a fixed order and the first message stops the close, so the user sees one
// error at a time. A capo accepted here stays stored even when the open strings are refused
// afterwards.
void OptionPanel::close_clicked() {
    if (const char* message =
            close_panel_numbers(latin1(*box(panel::transpose_box)),
                                latin1(*box(panel::tab_line_count_box)), settings_)) {
        port_.error_box(message);
        return;
    }
    if (const char* message = read_capo(latin1(*box(panel::capo_box)), settings_.capo)) {
        port_.error_box(message);
        return;
    }
    // The fingering passed is the current choice, already stored by its own handler. Success here
    // is an empty string, not a null pointer as in the two steps above.
    if (std::string message = read_open_strings(latin1(*box(panel::open_strings_box)),
                                                settings_.fingering, settings_.open_strings);
        !message.empty()) {
        port_.error_box(message);
        return;
    }
    // With the flag down, a later update_checkboxes does nothing.
    option_panel_showing_ = 0;
    done(1);
}

}  // namespace fretloom
