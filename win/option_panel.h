// The option panel: check boxes, tuning buttons and the fingering choice that change the
// run settings the moment they are used, and the boxes typed into (Tab Values/Line,
// Transpose Steps, Capo, Open Strings) that are checked and taken on Close. The panel can
// only be left through Close with all of them good. Every control comes from a table.
#pragma once

#include <QDialog>

#include <cstdint>

#include "engine/run_settings.h"
#include "ui_port.h"

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QKeyEvent;

namespace fretloom {

// Control numbers of the panel.
namespace panel {
inline constexpr int flags_label = 308;
inline constexpr int suppress_tab_output = 103;
inline constexpr int suggest_transpose = 104;
inline constexpr int debug_output = 105;
inline constexpr int force_fit = 106;
inline constexpr int override_errors = 107;
inline constexpr int show_special = 108;
inline constexpr int show_channel = 109;
inline constexpr int show_chords = 110;
inline constexpr int values_label = 309;
inline constexpr int tab_line_count_label = 114;
inline constexpr int tab_line_count_box = 113;
inline constexpr int transpose_label = 116;
inline constexpr int transpose_box = 115;
inline constexpr int tunings_label = 311;
inline constexpr int drop_d = 121;
inline constexpr int open_g = 122;
inline constexpr int d_modal = 123;
inline constexpr int standard_tuning = 124;
inline constexpr int close = 125;
// Beyond the options file's settings.
inline constexpr int guitar_label = 312;
inline constexpr int fingering_label = 131;
inline constexpr int fingering_choice = 132;
inline constexpr int capo_label = 133;
inline constexpr int capo_box = 134;
inline constexpr int open_strings_label = 135;
inline constexpr int open_strings_box = 136;
inline constexpr int selection_label = 313;
inline constexpr int skip_drums = 126;
inline constexpr int split_channels = 127;
}  // namespace panel

// One check box of the panel and the setting it stands for.
struct FlagControl {
    int number;
    const char* text;
    const char* object_name;
    int16_t RunSettings::*setting;
    bool inverted;  // checked means 0
};

// The check boxes in the panel's order, top to bottom.
extern const FlagControl kFlagControls[8];

// One tuning button and the tuning it selects.
struct TuningControl {
    int number;
    const char* text;
    const char* object_name;
    int16_t tuning;
};

// The tuning buttons in the panel's order.
extern const TuningControl kTuningControls[4];

// One check box of what is tabbed, and its setting.
struct SelectionControl {
    int number;
    const char* text;
    const char* object_name;
    bool RunSettings::*setting;
};

extern const SelectionControl kSelectionControls[2];

// One box the user types into, checked on Close, and its label.
struct TextBoxControl {
    int number;
    const char* label;
    const char* label_name;
    const char* object_name;
    int row, column;  // the label's place; the box is right of it, or below when `below`
    bool below;
};

extern const TextBoxControl kTextBoxes[4];

inline constexpr const char* kInvalidCapo = "Invalid Capo value.";
inline constexpr const char* kCapoRange = "Capo value must be between 0 and 12.";

class OptionPanel : public QDialog {
    Q_OBJECT

public:
    // `settings` are the run settings the panel changes; its error boxes go to `port`; the
    // colours are the main window's.
    OptionPanel(RunSettings& settings, UiPort& port, Colour foreground, Colour background,
                QWidget* parent = nullptr);
    ~OptionPanel() override;

    // 1 while the panel is open, 0 once Close has ended it.
    int16_t option_panel_showing() const { return option_panel_showing_; }

    // Copies the run settings into the controls (nothing when the panel is not showing).
    void update_checkboxes();

    // What the controls show, by control number.
    bool is_checked(int number) const;
    QString box_text(int number) const;

    // What the user does: click a check box or tuning button, type into a box, press
    // Close. Each has the effect a mouse or keyboard would.
    void click(int number);
    void set_box_text(int number, const QString& text);
    void press_close();

public slots:
    // The window's close button does nothing: only Close (or Escape, which presses it)
    // leaves the panel.
    void reject() override {}

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    template <class Table>
    void add_check_boxes(const Table& table, QGridLayout& grid, int row, int column);
    QAbstractButton* button(int number) const;
    QLineEdit* box(int number) const;
    void close_clicked();

    RunSettings& settings_;
    UiPort& port_;
    int16_t option_panel_showing_ = 0;
    QButtonGroup* tunings_ = nullptr;
    QComboBox* fingering_ = nullptr;
};

// Colours of a dialog's texts and background (the main window's, as 0x00BBGGRR).
void apply_dialog_colours(QWidget& dialog, Colour foreground, Colour background);

}  // namespace fretloom
