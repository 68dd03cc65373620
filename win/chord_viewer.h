// The chord viewer: a chord name typed in, its fingering diagram shown in a large
// fixed-pitch font.
#pragma once

#include <QDialog>

#include <cstddef>
#include <string>
#include <string_view>

#include "ui_port.h"

class QLineEdit;
class QPlainTextEdit;

namespace fretloom {

// Control numbers of the viewer.
namespace viewer {
inline constexpr int input_box = 131;
inline constexpr int output_box = 133;
inline constexpr int close = 134;
inline constexpr int display = 135;
inline constexpr int prompt = 136;
}  // namespace viewer

// The longest chord name a lookup takes.
inline constexpr std::size_t kChordNameMax = 99;

inline constexpr const char* kNoChordEntered = "Did you enter a CHORD ?";
inline constexpr const char* kUnknownChord = "Unknown CHORD name.";

// What one press of Display comes to.
struct ChordLookup {
    const char* message = nullptr;  // the error box's text; null when `chord_str` is shown
    bool clear_input = false;       // every lookup that reached the dictionary empties it
    std::string chord_str;          // the diagram, rows ending in CR LF
};

// Looks up the typed name (its first 99 characters) in the window program's dictionary.
ChordLookup look_up_chord(std::string_view input);

class ChordViewer : public QDialog {
    Q_OBJECT

public:
    // Its error boxes go to `port`; the colours are the main window's at the moment of
    // opening.
    ChordViewer(UiPort& port, Colour foreground, Colour background, QWidget* parent = nullptr);

    // What the boxes show; the output with "\n" line ends.
    QString input_text() const;
    QString output_text() const;
    // The output box's font.
    QFont output_font() const;

    // What the user does.
    void set_input_text(const QString& text);
    void press_display();

public slots:
    // Escape, the window's close button and Close end the viewer; Return in the input
    // box presses Display.
    void reject() override { done(1); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    UiPort& port_;
    QLineEdit* input_ = nullptr;
    QPlainTextEdit* output_ = nullptr;
};

}  // namespace fretloom
