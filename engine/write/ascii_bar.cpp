/*
 * Lays out one bar of tab as strings of characters and spells a length of time in note letters.
 * Drawing takes two passes: the first finds a step of time and a number of characters per step
 * that suit all the columns, the second fills the lines and writes the texts over them, marking
 * where a text must not be cut. The rhythm text is made separately and reaches the drawing as a
 * column's lower text.
 */
#include "engine/write/ascii_bar.h"

#include <algorithm>
#include <numeric>

#include "engine/arrange/written_value.h"

namespace fretloom {

namespace {

// Overwrites in place, so the line keeps its length unless the text runs past its end. `at` may
// equal the line's size but not exceed it, or replace throws.
void put(std::string& line, std::size_t at, const std::string& text) {
    line.replace(at, text.size(), text);
}

}  // namespace

DrawnBar draw_bar(Units units, const std::vector<DrawnColumn>& columns, std::size_t strings,
                  const std::string& lead, bool show_above, bool show_below) {
    DrawnBar bar;
    draw_bar(units, columns, strings, lead, show_above, show_below, bar);
    return bar;
}

void draw_bar(Units units, const std::vector<DrawnColumn>& columns, std::size_t strings,
              const std::string& lead, bool show_above, bool show_below, DrawnBar& bar) {
    // The bar's time is cut into steps of the largest length that every column's place
    // (and the bar's length) is a whole number of; each step gets the same characters, as
    // many as the column that needs the most per unit of its time asks for.
    Units step = units;
    // A bar of 192 with columns at 0, 48 and 96 gives a step of 48; a position of 0 leaves the
    // divisor as it is.
    for (const DrawnColumn& c : columns) step = std::gcd(step, c.position);
    // A bar of no length with no column past 0 leaves 0 here, and the divisions below need a
    // divisor.
    if (step == 0) step = 1;
    std::size_t per_step =
        static_cast<std::size_t>((step + kUnitsPerCharacter - 1) / kUnitsPerCharacter);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Units next = i + 1 < columns.size() ? columns[i + 1].position : units;
        // Where the next place is not later, one step is taken, which keeps `steps` from being 0.
        const Units length = next > columns[i].position ? next - columns[i].position : step;
        std::size_t need = 0;
        for (const std::string& f : columns[i].frets) need = std::max(need, f.size());
        if (show_above) need = std::max(need, columns[i].above.size());
        if (show_below) need = std::max(need, columns[i].below.size());
        need += 1;  // a dash before the next
        const std::size_t steps = static_cast<std::size_t>(length / step);
        // Rounded up: "5b7r5" needs 6 characters with its dash, so 6 per step when it lasts one
        // step, 3 when it lasts two.
        per_step = std::max(per_step, (need + steps - 1) / steps);
    }
    // Position 0 has at least one place before it; a lead of "3/4" makes that four, its own three
    // and a gap.
    const std::size_t lead_width = std::max<std::size_t>(1, lead.empty() ? 1 : lead.size() + 1);
    const std::size_t width = lead_width + static_cast<std::size_t>(units / step) * per_step;

    bar.rows.resize(strings);
    for (std::string& row : bar.rows) row.assign(width, '-');
    bar.above.assign(width, ' ');
    bar.below.assign(width, ' ');
    // The extra entry stands for the bar's end, after its last character.
    bar.may_cut.assign(width + 1, true);
    auto write = [&](std::string& line, std::size_t at, const std::string& text) {
        put(line, at, text);
        // The place of the first character stays open to a cut: "12" written at 5 closes only 6.
        for (std::size_t k = at + 1; k < at + text.size() && k < bar.may_cut.size(); ++k)
            bar.may_cut[k] = false;
    };
    write(bar.above, 0, lead);
    for (const DrawnColumn& c : columns) {
        const std::size_t at = lead_width + static_cast<std::size_t>(c.position / step) * per_step;
        for (std::size_t s = 0; s < strings && s < c.frets.size(); ++s)
            write(bar.rows[s], at, c.frets[s]);
        if (show_above) write(bar.above, at, c.above);
        if (show_below) write(bar.below, at, c.below);
    }
}

}  // namespace fretloom

namespace fretloom {

namespace {

void append_symbol(std::string& text, const NoteSymbol& symbol) {
    text += value_letter(symbol.base);
    if (symbol.dots) text += '.';
    if (symbol.triplet) text += '3';
}

}  // namespace

std::string rhythm_text(Units length) {
    std::string text;
    if (const std::optional<NoteSymbol> symbol = note_symbol(length)) {  // one value, untied
        append_symbol(text, *symbol);
        return text;
    }
    std::vector<Units> pieces = tied_values(length);
    // Many whole notes tied are counted: "12w".
    std::size_t wholes = 0;
    while (wholes < pieces.size() && pieces[wholes] == kUnitsPerWhole) ++wholes;
    // Four wholes are still written out as "w~w~w~w"; five become "5w", and their pieces are
    // dropped so that the loop adds only the rest.
    if (wholes > 4) {
        text = std::to_string(wholes) + "w";
        pieces.erase(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(wholes));
    }
    for (Units piece : pieces) {
        if (!text.empty()) text += '~';
        const std::optional<NoteSymbol> symbol = note_symbol(piece);
        if (!symbol) {
            text += '?';
            continue;
        }
        append_symbol(text, *symbol);
    }
    return text;
}

}  // namespace fretloom
