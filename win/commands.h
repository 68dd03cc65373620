// The menu of the window program: command numbers, item texts, their popups, and what
// each command does. The menu table is the one place a command number leads to its work.
#pragma once

#include <span>

#include "ui_port.h"

namespace fretloom {

namespace cmd {
inline constexpr int open_midifile = 500;
inline constexpr int print_tab = 501;
inline constexpr int copy = 502;
inline constexpr int quit = 503;
inline constexpr int option_panel = 504;
inline constexpr int save_options = 505;
inline constexpr int load_options = 506;
inline constexpr int paste = 507;
inline constexpr int cut = 508;
inline constexpr int select_all = 509;
inline constexpr int clear_buffer = 510;
inline constexpr int undo = 511;
inline constexpr int save_tabulature = 512;
inline constexpr int print_setup = 513;
inline constexpr int help = 514;
inline constexpr int all_tracks = 515;
inline constexpr int font_small = 516;
inline constexpr int font_medium = 517;
inline constexpr int font_huge = 518;
inline constexpr int display_chord = 519;
inline constexpr int foreground_first = 520;  // 520..524: Black, White, Cyan, Wheat, Yellow
inline constexpr int background_first = 530;  // 530..534: the same colours
inline constexpr int invert = 540;
// Converts the shown file again with the current options.
inline constexpr int reload = 550;
inline constexpr int first_track = 1000;  // track n has 999 + n
inline constexpr int track_end = 2000;    // track commands lie below this
// The about box has no number in the command table; its item carries this one.
inline constexpr int about = -1;
}  // namespace cmd

// What the menu's commands act on (the shell). Colours are given by their index in the
// Colors menu.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual void open_midifile() = 0;
    virtual void reload() = 0;
    virtual void save_tabulature() = 0;
    virtual void print_tab() = 0;
    virtual void print_setup() = 0;
    virtual void quit() = 0;
    virtual void edit(EditCommand command) = 0;
    virtual void all_tracks() = 0;
    virtual void show_track(int tnum) = 0;  // from 1
    virtual void set_font(DisplayFont font) = 0;
    virtual void option_panel() = 0;
    virtual void load_options() = 0;
    virtual void save_options() = 0;
    virtual void display_chord() = 0;
    virtual void set_foreground(int colour) = 0;
    virtual void set_background(int colour) = 0;
    virtual void invert() = 0;
    virtual void help() = 0;
    virtual void about() = 0;
};

// One line of the menu. A popup starts with a `popup` row and ends at its `end` row;
// popups nest. The `track_items` row stands for the track items the Tracks popup gets
// after a conversion: commands first_track up to track_end (exclusive).
struct MenuRow {
    enum Kind { popup, item, track_items, end } kind;
    const char* text;  // "&" marks the access key
    int command;       // items: the item's number; track_items: the first track's
    // What the command does; `number` is the command's own (a track item's tells the track).
    void (*run)(CommandTarget& target, int number) = nullptr;
    const char* shortcut = nullptr;  // a key sequence in the platform's portable form
};

// The whole menu, in order.
std::span<const MenuRow> menu_rows();

// The row that runs command `number`, or null when no row does.
const MenuRow* find_command(int number);

// Runs command `number` on `target` as its row says; a number no row runs does nothing.
void run_command(CommandTarget& target, int number);

// The position of the Tracks popup among the top-level popups.
inline constexpr int kTracksPopup = 2;

}  // namespace fretloom
