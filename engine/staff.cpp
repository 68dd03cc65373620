#include "staff.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace fretloom {

namespace {

const char* const begin_track_vect[6] = {"|--", "|Z-", "|E-", "|K-", "|O-", "|--"};
const char* const end_track_vect[6] = {"--|", "-Z|", "-E|", "-K|", "-O|", "--|"};

// A cell as the string rows show it: its text in a word that is copied whole, and how many
// of its bytes count (3, or more for a fret printed wider by "-%2d").
struct Cell {
    char text[8];
    std::size_t width;
};

Cell cell(const char* text) {
    Cell c{{}, 3};
    std::memcpy(c.text, text, 3);
    return c;
}

// Frets -1 (string not played) to 99, built once.
const Cell* fret_cells() {
    static const auto table = [] {
        std::array<Cell, 101> t{};
        t[0] = cell("---");
        for (int fret = 0; fret <= 99; ++fret) {
            char text[8] = {'-', static_cast<char>('0' + fret), '-'};
            if (fret > 9) std::snprintf(text, sizeof text, "-%2d", fret);
            t[static_cast<std::size_t>(fret + 1)] = cell(text);
        }
        return t;
    }();
    return table.data();
}

Cell fret_cell(int fret) {
    if (fret >= -1 && fret <= 99) return fret_cells()[fret + 1];
    Cell c{{}, 0};
    c.width = static_cast<std::size_t>(std::snprintf(c.text, sizeof c.text, "-%2d", fret));
    return c;
}

}  // namespace

void Staff::eject_line() {
    ReportWriter& out = ctx_.out;
    const RunSettings& s = ctx_.settings;
    const int columns = board_.tab_pos;
    const auto& tab = board_.tab;

    // Each column's six cells are worked out first (one decision per column, not per cell),
    // then each string row is copied together from them. A line has at most the 50 columns
    // of `tab`; a column with an unknown label ends the line there, after the part of the
    // first row before it.
    Cell cells[50][6];
    int good = 0;
    for (; good < columns; ++good) {
        const TAB_NODE& c = tab[good];
        Cell* col = cells[good];
        switch (c.info) {
        case kNotes:
            for (int string = 0; string < 6; ++string) col[string] = fret_cell(c.frets[string]);
            continue;
        case kTooLow:
            for (int string = 0; string < 6; ++string) col[string] = cell(string == 5 ? "-?-" : "---");
            continue;
        case kUnplaced:
            for (int string = 0; string < 6; ++string) col[string] = cell(string == 0 ? "-?-" : "---");
            continue;
        case kBar:
            for (int string = 0; string < 6; ++string)
                col[string] = cell(good == s.tab_line_count - 1 ? "--|" : "| |");
            continue;
        case kLeftEdge:
            for (int string = 0; string < 6; ++string) col[string] = cell(begin_track_vect[string]);
            continue;
        case kRightEdge:
            for (int string = 0; string < 6; ++string) col[string] = cell(end_track_vect[string]);
            continue;
        default: break;
        }
        break;
    }

    // Each cell is copied as its whole word; the row has room for the last one's spare bytes.
    char row[50 * 8 + 8];
    for (int string = 0; string < 6; ++string) {
        char* p = row;
        for (int i = 0; i < good; ++i) {
            std::memcpy(p, cells[i][string].text, sizeof cells[i][string].text);
            p += cells[i][string].width;
        }
        if (good < columns) {
            out.put(row, static_cast<std::size_t>(p - row));
            ctx_.end_error(format_message("Unknown internal info label %d.", tab[good].info));
            return;
        }
        *p++ = '\r';
        *p++ = '\n';
        out.put(row, static_cast<std::size_t>(p - row));
    }

    if (s.show_channel) {
        for (int i = 0; i < columns; ++i) {
            int ch = tab[i].channel;
            if (ch == -1) {
                out.put("   ", 3);
            } else {
                char cell[3] = {' ', "0123456789ABCDEF"[ch & 0x0F], ' '};
                out.put(cell, 3);
            }
        }
        out.put("\r\n", 2);
    }

    if (s.show_special) {
        for (int i = 0; i < columns; ++i) {
            char cell[3] = {' ', static_cast<char>(tab[i].special), ' '};
            out.put(cell, 3);
        }
        out.put("\r\n", 2);
    }

    if (s.show_chord) {
        const char* names[50];
        std::size_t longest = 0;
        for (int i = 0; i < columns; ++i) {
            names[i] = chords_.get_chord(tab[i], board_.note_vect);
            longest = std::max(longest, std::strlen(names[i]));
        }
        // Row k shows characters 3k to 3k+2 of every name, right-aligned ("%3.3s").
        for (std::size_t from = 0; from == 0 || from < longest; from += 3) {
            char* p = row;
            for (int i = 0; i < columns; ++i) {
                std::size_t len = std::strlen(names[i]);
                std::size_t n = len > from ? std::min<std::size_t>(len - from, 3) : 0;
                for (std::size_t k = n; k < 3; ++k) *p++ = ' ';
                if (n) std::memcpy(p, names[i] + from, n);
                p += n;
            }
            *p++ = '\r';
            *p++ = '\n';
            out.put(row, static_cast<std::size_t>(p - row));
        }
    }

    out.put("\r\n", 2);

    if (s.wait_line) {
        out.flush();
        ctx_.frontend.wait_for_line();
    }
}

}  // namespace fretloom
