// The Options and Chords menus of the main window: the option panel, options files and
// the chord viewer run from here. Each hook is called by its menu command.
#include "chord_viewer.h"
#include "main_window.h"
#include "option_panel.h"
#include "options_file.h"

namespace fretloom {

// 504 "&Option Panel": modal; it changes the settings itself and ends only through Close.
void MainWindow::option_panel() {
    OptionPanel panel(shell_->settings(), shell_->port(), shell_->foreground_color(),
                      shell_->background_color(), this);
    panel.exec();
}

// 505 "&Save Options"
void MainWindow::save_options() { fretloom::save_options(shell_->port(), shell_->settings()); }

// 506 "&Load Options"
void MainWindow::load_options() { fretloom::load_options(shell_->port(), shell_->settings()); }

// 519 "&Display Chord"
void MainWindow::display_chord() {
    ChordViewer viewer(shell_->port(), shell_->foreground_color(), shell_->background_color(),
                       this);
    viewer.exec();
}

}  // namespace fretloom
