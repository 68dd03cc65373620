#include "staff.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace fretloom {

namespace {

// A cell of a string row: up to 7 characters and how many of them count (3, or more for a
// fret printed wider by "-%2d"). A row is copied together a whole cell at a time.
struct Cell {
    char text[7];
    uint8_t width;
};
static_assert(sizeof(Cell) == 8);

constexpr Cell cell(const char (&t)[4]) { return Cell{{t[0], t[1], t[2]}, 3}; }

constexpr Cell kBeginTrack[6] = {cell("|--"), cell("|Z-"), cell("|E-"),
                                 cell("|K-"), cell("|O-"), cell("|--")};
constexpr Cell kEndTrack[6] = {cell("--|"), cell("-Z|"), cell("-E|"),
                               cell("-K|"), cell("-O|"), cell("--|")};
constexpr Cell kOpen = cell("---");
constexpr Cell kMark = cell("-?-");
constexpr Cell kBarInLine = cell("| |");
constexpr Cell kBarAtEnd = cell("--|");

// Frets -1 (string not played) to 99.
constexpr std::array<Cell, 101> kFretCells = [] {
    std::array<Cell, 101> t{};
    t[0] = kOpen;
    for (int fret = 0; fret <= 99; ++fret) {
        Cell c{{'-', static_cast<char>('0' + fret), '-'}, 3};
        if (fret > 9)
            c = Cell{{'-', static_cast<char>('0' + fret / 10), static_cast<char>('0' + fret % 10)},
                     3};
        t[static_cast<std::size_t>(fret + 1)] = c;
    }
    return t;
}();

}  // namespace

void Staff::eject_line(const TAB_NODE* tab, int columns, const NoteVect& note_vect) {
    ReportWriter& out = ctx_.out;
    const RunSettings& s = ctx_.settings;

    // Each column's six cells are chosen first (one decision per column, not per cell),
    // then each string row is copied together from them. A line has at most the 50 columns
    // of `tab`; a column with an unknown label ends the line there, after the part of the
    // first row before it.
    const Cell* cells[50][6];
    Cell wide[50][6];  // frets outside the table, formatted here
    int good = 0;
    for (; good < columns; ++good) {
        const TAB_NODE& c = tab[good];
        const Cell** col = cells[good];
        switch (c.info) {
        case kNotes:
            for (int string = 0; string < 6; ++string) {
                int fret = c.frets[string];
                if (fret >= -1 && fret <= 99) {
                    col[string] = &kFretCells[static_cast<std::size_t>(fret + 1)];
                } else {
                    char text[8];
                    int n = std::snprintf(text, sizeof text, "-%2d", fret);
                    Cell& w = wide[good][string];
                    std::memcpy(w.text, text, sizeof w.text);
                    w.width = static_cast<uint8_t>(n);
                    col[string] = &w;
                }
            }
            continue;
        case kTooLow:
            for (int string = 0; string < 6; ++string) col[string] = string == 5 ? &kMark : &kOpen;
            continue;
        case kUnplaced:
            for (int string = 0; string < 6; ++string) col[string] = string == 0 ? &kMark : &kOpen;
            continue;
        case kBar:
            for (int string = 0; string < 6; ++string)
                col[string] = good == s.tab_line_count - 1 ? &kBarAtEnd : &kBarInLine;
            continue;
        case kLeftEdge:
            for (int string = 0; string < 6; ++string) col[string] = &kBeginTrack[string];
            continue;
        case kRightEdge:
            for (int string = 0; string < 6; ++string) col[string] = &kEndTrack[string];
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
            std::memcpy(p, cells[i][string], sizeof(Cell));
            p += cells[i][string]->width;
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
            names[i] = chords_.get_chord(tab[i], note_vect);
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
