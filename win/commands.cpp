/*
 * One constant table describes the whole menu, and the functions at the end all read it: one hands
 * it out for building menus, one searches it by command number, and one calls the function of the
 * row it finds. Every handler has the same signature, so simple calls, edit commands, fonts,
 * colours and tracks fit in one table of plain function pointers. Colour and track handlers work
 * out their argument from the command number.
 */
#include "commands.h"

#include <array>

namespace fretloom {

namespace {

using R = MenuRow;
using T = CommandTarget;

// The handlers of the rows, each a plain function of the target and the command number.
template <void (T::*command)()>
void call(T& target, int) {
    (target.*command)();
}
// A plain function pointer carries no state, so the edit command is a template argument and each
// command gets a function of its own.
template <EditCommand command>
void edit(T& target, int) {
    target.edit(command);
}
template <DisplayFont size>
void font(T& target, int) {
    target.set_font(size);
}
// The number becomes an index from 0: 523 - 520 = 3, which is Wheat. The rows in the table must
// keep that colour order.
void foreground(T& target, int number) { target.set_foreground(number - cmd::foreground_first); }
void background(T& target, int number) { target.set_background(number - cmd::background_first); }
// Tracks count from 1, so command 1000 gives 1000 - 999 = 1.
void track(T& target, int number) { target.show_track(number - (cmd::first_track - 1)); }

// Each popup row needs its end row, because the menu builder nests by them. Tracks must stay the
// third top-level popup to agree with kTracksPopup. Item and track rows need a handler, since
// run_command calls it without a null check. The R on each row lets std::array deduce its element
// type and size.
constexpr std::array kMenu{
    R{R::popup, "&File", 0},
    R{R::item, "&Open Midifile", cmd::open_midifile, call<&T::open_midifile>, "Ctrl+O"},
    R{R::item, "&Reload", cmd::reload, call<&T::reload>, "F5"},
    R{R::item, "&Save Tabulature", cmd::save_tabulature, call<&T::save_tabulature>, "Ctrl+S"},
    R{R::item, "&Print Tab", cmd::print_tab, call<&T::print_tab>, "Ctrl+P"},
    R{R::item, "Print &Setup", cmd::print_setup, call<&T::print_setup>},
    R{R::item, "&Quit", cmd::quit, call<&T::quit>, "Ctrl+Q"},
    R{R::end, nullptr, 0},

    R{R::popup, "&Edit", 0},
    // The text window takes these keys itself while it has the focus; the menu shows them.
    R{R::item, "&Undo", cmd::undo, edit<EditCommand::undo>, "Ctrl+Z"},
    R{R::item, "&Copy", cmd::copy, edit<EditCommand::copy>, "Ctrl+C"},
    R{R::item, "&Paste", cmd::paste, edit<EditCommand::paste>, "Ctrl+V"},
    R{R::item, "Cu&t", cmd::cut, edit<EditCommand::cut>, "Ctrl+X"},
    R{R::item, "&Select All", cmd::select_all, edit<EditCommand::select_all>, "Ctrl+A"},
    R{R::item, "Clear &Buffer", cmd::clear_buffer, edit<EditCommand::clear_buffer>},
    R{R::end, nullptr, 0},

    R{R::popup, "&Tracks", 0},
    R{R::item, "&All Tracks", cmd::all_tracks, call<&T::all_tracks>},
    R{R::track_items, nullptr, cmd::first_track, track},
    R{R::end, nullptr, 0},

    R{R::popup, "&Display", 0},
    R{R::item, "&Small", cmd::font_small, font<DisplayFont::small>},
    R{R::item, "&Medium", cmd::font_medium, font<DisplayFont::medium>},
    R{R::item, "&Huge", cmd::font_huge, font<DisplayFont::huge>},
    R{R::end, nullptr, 0},

    R{R::popup, "&Options", 0},
    R{R::item, "&Option Panel", cmd::option_panel, call<&T::option_panel>},
    R{R::item, "&Load Options", cmd::load_options, call<&T::load_options>},
    R{R::item, "&Save Options", cmd::save_options, call<&T::save_options>},
    R{R::end, nullptr, 0},

    R{R::popup, "&Chords", 0},
    R{R::item, "&Display Chord", cmd::display_chord, call<&T::display_chord>},
    R{R::end, nullptr, 0},

    R{R::popup, "C&olors", 0},
    R{R::popup, "&Foreground", 0},
    R{R::item, "&Black", cmd::foreground_first + 0, foreground},
    R{R::item, "&White", cmd::foreground_first + 1, foreground},
    R{R::item, "&Cyan", cmd::foreground_first + 2, foreground},
    R{R::item, "W&heat", cmd::foreground_first + 3, foreground},
    R{R::item, "&Yellow", cmd::foreground_first + 4, foreground},
    R{R::end, nullptr, 0},
    R{R::popup, "&Background", 0},
    R{R::item, "&Black", cmd::background_first + 0, background},
    R{R::item, "&White", cmd::background_first + 1, background},
    R{R::item, "&Cyan", cmd::background_first + 2, background},
    R{R::item, "W&heat", cmd::background_first + 3, background},
    R{R::item, "&Yellow", cmd::background_first + 4, background},
    R{R::end, nullptr, 0},
    R{R::item, "&Invert", cmd::invert, call<&T::invert>},
    R{R::end, nullptr, 0},

    R{R::popup, "&Help", 0},
    R{R::item, "&FRETLOOM", cmd::help, call<&T::help>, "F1"},
    R{R::item, "&About FRETLOOM", cmd::about, call<&T::about>},
    R{R::end, nullptr, 0},
};

}  // namespace

// The span refers to a table with static storage, so it stays valid for the whole run.
std::span<const MenuRow> menu_rows() { return kMenu; }

// The kind is tested as well as the number, so popup and end rows, whose command is 0, are never
// returned. The single track row answers for 1000 to 1999, whether or not the shown file has such
// a track.
const MenuRow* find_command(int number) {
    for (const MenuRow& row : kMenu) {
        if (row.kind == MenuRow::item && row.command == number) return &row;
        if (row.kind == MenuRow::track_items && number >= row.command && number < cmd::track_end)
            return &row;
    }
    return nullptr;
}

// The number is passed on because one row can serve many commands: 1004 finds the track row, whose
// handler then shows track 1004 - 999 = 5.
void run_command(CommandTarget& target, int number) {
    if (const MenuRow* row = find_command(number)) row->run(target, number);
}

}  // namespace fretloom
