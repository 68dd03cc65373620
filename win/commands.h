// The menu of the window program: command numbers, item texts and their popups.
#pragma once

#include <span>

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
inline constexpr int first_track = 1000;  // track n has 999 + n
inline constexpr int track_end = 2000;    // track commands lie below this
// The about box has no number in the command table; its item carries this one.
inline constexpr int about = -1;
}  // namespace cmd

// One line of the menu. A popup starts with a `popup` row and ends at its `end` row;
// popups nest.
struct MenuRow {
    enum Kind { popup, item, end } kind;
    const char* text;                // "&" marks the access key
    int command;                     // items only
    const char* shortcut = nullptr;  // a key sequence in the platform's portable form
};

// The whole menu, in order.
std::span<const MenuRow> menu_rows();

// The position of the Tracks popup among the top-level popups.
inline constexpr int kTracksPopup = 2;

}  // namespace fretloom
