// One bar of ASCII tab drawn to scale: each column at its place in the bar's time (a half
// note about twice a quarter's width), never closer to the next than its widest text
// needs, with a line above (chord names, a change of meter) and a line below (note values).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/arrange/meter.h"

namespace fretloom {

struct DrawnColumn {
    Units position = 0;              // from the bar's start
    std::vector<std::string> frets;  // per string, highest first; empty: not played
    std::string above;               // a chord name
    std::string below;               // a note value
};

struct DrawnBar {
    std::vector<std::string> rows;  // per string: the bar without its closing bar line
    std::string above;              // as wide as the rows, blanks where nothing is written
    std::string below;
    // Per place, whether a line may end just before it (no text is cut there).
    std::vector<bool> may_cut;
    std::size_t width() const { return rows.empty() ? 0 : rows[0].size(); }
};

// Draws a bar of `units` (written length) from its columns, in order of position (one per
// position). `lead` goes above the bar's first place (a new meter), which it widens.
// Texts above or below count in the spacing only when `show_above`/`show_below`.
DrawnBar draw_bar(Units units, const std::vector<DrawnColumn>& columns, std::size_t strings,
                  const std::string& lead, bool show_above, bool show_below);
// The same into `bar`, whose storage is reused.
void draw_bar(Units units, const std::vector<DrawnColumn>& columns, std::size_t strings,
              const std::string& lead, bool show_above, bool show_below, DrawnBar& bar);

// Places that are a sixteenth note long get at least one character.
inline constexpr Units kUnitsPerCharacter = 12;

}  // namespace fretloom

namespace fretloom {

// A length as rhythm notation writes it under tab: w h q e s t x for a whole note down to
// a 64th, "." after a dotted value, "3" after a triplet's ("e3": an eighth of a triplet),
// and the tied values of any other length joined by "~" ("q~s"; more than four whole notes
// counted: "12w~h").
std::string rhythm_text(Units length);

}  // namespace fretloom
