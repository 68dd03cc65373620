#include "option_panel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "options_file.h"
#include "program_settings.h"

namespace fretloom {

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

const TuningControl kTuningControls[4] = {
    {panel::standard_tuning, "Standard Tuning", "standard_tuning_button", 0},
    {panel::drop_d, "Drop D", "drop_d_button", 1},
    {panel::open_g, "Open G", "open_g_button", 2},
    {panel::d_modal, "D Modal", "d_modal_button", 3},
};

const SelectionControl kSelectionControls[2] = {
    {panel::skip_drums, "Skip drums", "skip_drums_box", &RunSettings::no_drums},
    {panel::split_channels, "Split channels", "split_channels_box", &RunSettings::split_channels},
};

namespace {

// The fingering choice's items, in the order of the Fingering values.
constexpr const char* kFingeringItems[] = {"Classic", "Playable"};

QColor to_qcolor(Colour c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

QLabel* heading(const char* text, const char* name, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* label_for(const char* text, const char* name, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(buddy);
    return label;
}

QLineEdit* number_box(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-00000")) + 12);
    return edit;
}

}  // namespace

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

OptionPanel::OptionPanel(RunSettings& settings, UiPort& port, Colour foreground, Colour background,
                         QWidget* parent)
    : QDialog(parent), settings_(settings), port_(port) {
    setObjectName(QStringLiteral("option_panel"));
    setWindowTitle(QStringLiteral("Option Panel"));
    setModal(true);

    // Ten rows of the height of one check box, two columns: the flags on the left; the
    // values and the tunings on the right; Close centred below. Rows stay empty where the
    // right column leaves a gap, so each control keeps its place beside the flags. The
    // controls keep their natural size and places at any size of the panel: they stay
    // together in the middle of it.
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("option_panel_body"));
    auto* outer = new QGridLayout(this);
    outer->addWidget(body, 0, 0, Qt::AlignCenter);
    auto* grid = new QGridLayout(body);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    grid->setHorizontalSpacing(8);
    grid->setColumnMinimumWidth(1, 16);

    grid->addWidget(heading("Flags:", "flags_label", this), 0, 0);
    int row = 1;
    for (const FlagControl& f : kFlagControls) {
        auto* box = new QCheckBox(QString::fromLatin1(f.text), this);
        box->setObjectName(QString::fromLatin1(f.object_name));
        box->setProperty("control", f.number);
        connect(box, &QCheckBox::clicked, this, [this, f](bool checked) {
            const int16_t state = checked ? 1 : 0;
            settings_.*f.setting = f.inverted ? static_cast<int16_t>(1 - state) : state;
        });
        grid->addWidget(box, row++, 0, Qt::AlignLeft);
    }

    grid->addWidget(heading("Values:", "values_label", this), 0, 2, 1, 2);
    auto* tab_label = new QLabel(QStringLiteral("Tab Values/Line:"), this);
    tab_label->setObjectName(QStringLiteral("tab_line_count_label"));
    tab_line_count_ = number_box("tab_line_count_box", this);
    tab_label->setBuddy(tab_line_count_);
    grid->addWidget(tab_label, 2, 2);
    grid->addWidget(tab_line_count_, 2, 3);
    auto* transpose_label = new QLabel(QStringLiteral("Transpose Steps:"), this);
    transpose_label->setObjectName(QStringLiteral("transpose_label"));
    transpose_ = number_box("transpose_box", this);
    transpose_label->setBuddy(transpose_);
    grid->addWidget(transpose_label, 4, 2);
    grid->addWidget(transpose_, 4, 3);

    grid->addWidget(heading("Tunings:", "tunings_label", this), 6, 2, 1, 2);
    tunings_ = new QButtonGroup(this);
    row = 7;
    for (const TuningControl& t : kTuningControls) {
        auto* radio = new QRadioButton(QString::fromLatin1(t.text), this);
        radio->setObjectName(QString::fromLatin1(t.object_name));
        tunings_->addButton(radio, t.number);
        connect(radio, &QRadioButton::clicked, this,
                [this, tuning = t.tuning] { settings_.tuning = tuning; });
        grid->addWidget(radio, row++, 2, 1, 2, Qt::AlignLeft);
    }

    // The third column: how the guitar is played, and what is tabbed.
    grid->setColumnMinimumWidth(4, 16);
    grid->addWidget(heading("Guitar:", "guitar_label", this), 0, 5, 1, 2);
    fingering_ = new QComboBox(this);
    fingering_->setObjectName(QStringLiteral("fingering_choice"));
    for (const char* item : kFingeringItems) fingering_->addItem(QString::fromLatin1(item));
    connect(fingering_, &QComboBox::activated, this,
            [this](int index) { settings_.fingering = static_cast<Fingering>(index); });
    grid->addWidget(label_for("Fingering:", "fingering_label", fingering_, this), 2, 5);
    grid->addWidget(fingering_, 2, 6);
    capo_ = new QSpinBox(this);
    capo_->setObjectName(QStringLiteral("capo_box"));
    capo_->setRange(0, kCapoMax);
    connect(capo_, &QSpinBox::valueChanged, this,
            [this](int fret) { settings_.capo = static_cast<int16_t>(fret); });
    grid->addWidget(label_for("Capo:", "capo_label", capo_, this), 4, 5);
    grid->addWidget(capo_, 4, 6, Qt::AlignLeft);
    open_strings_ = new QLineEdit(this);
    open_strings_->setObjectName(QStringLiteral("open_strings_box"));
    open_strings_->setPlaceholderText(QStringLiteral("E2,A2,D3,G3,B3,E4"));
    open_strings_->setToolTip(QStringLiteral(
        "Six open strings, low to high, as names (C4 is MIDI 60) or MIDI numbers; empty for "
        "the tuning chosen under Tunings"));
    open_strings_->setMinimumWidth(
        open_strings_->fontMetrics().horizontalAdvance(QStringLiteral("Eb2,Ab2,Db3,Gb3,Bb3,Eb4")) +
        12);
    grid->addWidget(label_for("Open Strings:", "open_strings_label", open_strings_, this), 6, 5, 1,
                    2);
    grid->addWidget(open_strings_, 7, 5, 1, 2);
    grid->addWidget(heading("Selection:", "selection_label", this), 8, 5, 1, 2);
    row = 9;
    for (const SelectionControl& c : kSelectionControls) {
        auto* box = new QCheckBox(QString::fromLatin1(c.text), this);
        box->setObjectName(QString::fromLatin1(c.object_name));
        box->setProperty("control", c.number);
        connect(box, &QCheckBox::clicked, this,
                [this, c](bool checked) { settings_.*c.setting = checked; });
        grid->addWidget(box, row++, 5, 1, 2, Qt::AlignLeft);
    }

    grid->setRowMinimumHeight(11, 12);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("close_button"));
    // No default button: Enter in a number box does not close the panel.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &OptionPanel::close_clicked);
    grid->addWidget(close, 12, 0, 1, 7, Qt::AlignHCenter);

    apply_dialog_colours(*this, foreground, background);

    option_panel_showing_ = 1;
    update_checkboxes();
}

OptionPanel::~OptionPanel() { option_panel_showing_ = 0; }

void OptionPanel::update_checkboxes() {
    if (!option_panel_showing_) return;
    for (const FlagControl& f : kFlagControls) {
        const bool set = settings_.*f.setting != 0;
        button(f.number)->setChecked(f.inverted ? !set : set);
    }
    transpose_->setText(QString::number(settings_.transpose));
    tab_line_count_->setText(QString::number(settings_.tab_line_count));
    // A tuning outside the four buttons checks none of them.
    tunings_->setExclusive(false);
    for (const TuningControl& t : kTuningControls) {
        button(t.number)->setChecked(settings_.tuning == t.tuning);
    }
    tunings_->setExclusive(true);
    for (const SelectionControl& c : kSelectionControls)
        button(c.number)->setChecked(settings_.*c.setting);
    fingering_->setCurrentIndex(static_cast<int>(settings_.fingering));
    capo_->setValue(settings_.capo);
    open_strings_->setText(QString::fromStdString(open_strings_text(settings_.open_strings)));
}

QAbstractButton* OptionPanel::button(int number) const {
    if (QAbstractButton* radio = tunings_->button(number)) return radio;
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        if (box->property("control").toInt() == number) return box;
    }
    return nullptr;
}

QLineEdit* OptionPanel::box(int number) const {
    if (number == panel::transpose_box) return transpose_;
    if (number == panel::tab_line_count_box) return tab_line_count_;
    if (number == panel::open_strings_box) return open_strings_;
    return nullptr;
}

bool OptionPanel::is_checked(int number) const {
    const QAbstractButton* b = button(number);
    return b && b->isChecked();
}

QString OptionPanel::box_text(int number) const {
    const QLineEdit* edit = box(number);
    return edit ? edit->text() : QString();
}

void OptionPanel::click(int number) {
    if (number == panel::close) return press_close();
    if (QAbstractButton* b = button(number)) b->click();
}

void OptionPanel::set_box_text(int number, const QString& text) {
    if (QLineEdit* edit = box(number)) edit->setText(text);
}

void OptionPanel::press_close() { close_clicked(); }

void OptionPanel::close_clicked() {
    const QByteArray transpose = transpose_->text().toLatin1();
    const QByteArray tab_line_count = tab_line_count_->text().toLatin1();
    if (const char* message =
            close_panel_numbers(transpose.toStdString(), tab_line_count.toStdString(), settings_)) {
        port_.error_box(message);
        return;
    }
    const QByteArray open_strings = open_strings_->text().toLatin1();
    if (std::string message = read_open_strings(open_strings.toStdString(), settings_.fingering,
                                                settings_.open_strings);
        !message.empty()) {
        port_.error_box(message);
        return;
    }
    option_panel_showing_ = 0;
    done(1);
}

}  // namespace fretloom
