#include "commands.h"

#include <array>

namespace fretloom {

namespace {

using R = MenuRow;

constexpr std::array kMenu{
    R{R::popup, "&File", 0},
    R{R::item, "&Open Midifile", cmd::open_midifile, "Ctrl+O"},
    R{R::item, "&Save Tabulature", cmd::save_tabulature, "Ctrl+S"},
    R{R::item, "&Print Tab", cmd::print_tab, "Ctrl+P"},
    R{R::item, "Print &Setup", cmd::print_setup},
    R{R::item, "&Quit", cmd::quit, "Ctrl+Q"},
    R{R::end, nullptr, 0},

    R{R::popup, "&Edit", 0},
    R{R::item, "&Undo", cmd::undo},
    R{R::item, "&Copy", cmd::copy},
    R{R::item, "&Paste", cmd::paste},
    R{R::item, "Cu&t", cmd::cut},
    R{R::item, "&Select All", cmd::select_all},
    R{R::item, "Clear &Buffer", cmd::clear_buffer},
    R{R::end, nullptr, 0},

    R{R::popup, "&Tracks", 0},
    R{R::item, "&All Tracks", cmd::all_tracks},
    R{R::end, nullptr, 0},

    R{R::popup, "&Display", 0},
    R{R::item, "&Small", cmd::font_small},
    R{R::item, "&Medium", cmd::font_medium},
    R{R::item, "&Huge", cmd::font_huge},
    R{R::end, nullptr, 0},

    R{R::popup, "&Options", 0},
    R{R::item, "&Option Panel", cmd::option_panel},
    R{R::item, "&Load Options", cmd::load_options},
    R{R::item, "&Save Options", cmd::save_options},
    R{R::end, nullptr, 0},

    R{R::popup, "&Chords", 0},
    R{R::item, "&Display Chord", cmd::display_chord},
    R{R::end, nullptr, 0},

    R{R::popup, "C&olors", 0},
    R{R::popup, "&Foreground", 0},
    R{R::item, "&Black", cmd::foreground_first + 0},
    R{R::item, "&White", cmd::foreground_first + 1},
    R{R::item, "&Cyan", cmd::foreground_first + 2},
    R{R::item, "W&heat", cmd::foreground_first + 3},
    R{R::item, "&Yellow", cmd::foreground_first + 4},
    R{R::end, nullptr, 0},
    R{R::popup, "&Background", 0},
    R{R::item, "&Black", cmd::background_first + 0},
    R{R::item, "&White", cmd::background_first + 1},
    R{R::item, "&Cyan", cmd::background_first + 2},
    R{R::item, "W&heat", cmd::background_first + 3},
    R{R::item, "&Yellow", cmd::background_first + 4},
    R{R::end, nullptr, 0},
    R{R::item, "&Invert", cmd::invert},
    R{R::end, nullptr, 0},

    R{R::popup, "&Help", 0},
    R{R::item, "&FRETLOOM", cmd::help, "F1"},
    R{R::item, "&About FRETLOOM", cmd::about},
    R{R::end, nullptr, 0},
};

}  // namespace

std::span<const MenuRow> menu_rows() { return kMenu; }

}  // namespace fretloom
