// The dialogs of the Options and Chords menus, run modally by their commands.
#include <QSettings>

#include "chord_viewer.h"
#include "main_window.h"
#include "option_panel.h"
#include "program_settings.h"

namespace fretloom {

// 504 "&Option Panel": it changes the settings itself and ends only through Close. What
// the options file does not hold is kept for the next session; a changed option offers
// to convert the shown file again.
void MainWindow::option_panel() {
    OptionPanel panel(shell_->settings(), shell_->port(), shell_->foreground_color(),
                      shell_->background_color(), this);
    panel.exec();
    QSettings store;
    keep_program_settings(store, shell_->settings());
    shell_->options_closed();
}

// 519 "&Display Chord"
void MainWindow::display_chord() {
    ChordViewer viewer(shell_->port(), shell_->foreground_color(), shell_->background_color(),
                       this);
    viewer.exec();
}

}  // namespace fretloom
