// The Options and Chords menus of the main window: the option panel, options files and
// the chord viewer run from here. Each hook is called by its menu command.
#include "main_window.h"

namespace fretloom {

void MainWindow::option_panel() {}   // 504 "&Option Panel"
void MainWindow::save_options() {}   // 505 "&Save Options"
void MainWindow::load_options() {}   // 506 "&Load Options"
void MainWindow::display_chord() {}  // 519 "&Display Chord"

}  // namespace fretloom
