#include "engine/write/staff.h"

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

// The six cells a column shows, or false when one of them is not a three-character cell
// (a fret beyond 99, an unknown label).
bool regular_cells(const TAB_NODE& c, bool last_of_line, const Cell* (&col)[6]) {
    switch (c.info) {
    case kNotes:
        for (int string = 0; string < 6; ++string) {
            int fret = c.frets[string];
            if (fret < -1 || fret > 99) return false;
            col[string] = &kFretCells[static_cast<std::size_t>(fret + 1)];
        }
        return true;
    case kTooLow:
        for (int string = 0; string < 6; ++string) col[string] = string == 5 ? &kMark : &kOpen;
        return true;
    case kUnplaced:
        for (int string = 0; string < 6; ++string) col[string] = string == 0 ? &kMark : &kOpen;
        return true;
    case kBar:
        for (int string = 0; string < 6; ++string)
            col[string] = last_of_line ? &kBarAtEnd : &kBarInLine;
        return true;
    case kLeftEdge:
        for (int string = 0; string < 6; ++string) col[string] = &kBeginTrack[string];
        return true;
    case kRightEdge:
        for (int string = 0; string < 6; ++string) col[string] = &kEndTrack[string];
        return true;
    default: return false;
    }
}

}  // namespace

void Staff::put(int cell, const TAB_NODE& column) {
    if (cell >= irregular_) return;
    const std::size_t at = static_cast<std::size_t>(3 * cell);
    if (column.info == kNotes) {
        // The common column, drawn straight from the fret table: four bytes a string, the
        // next cell overwriting the spare one.
        for (int string = 0; string < 6; ++string) {
            unsigned entry = static_cast<unsigned>(column.frets[string] + 1);
            if (entry > 100) {
                irregular_ = cell;
                return;
            }
            std::memcpy(rows_[string] + at, kFretCells[entry].text, 4);
        }
        return;
    }
    const Cell* col[6];
    if (!regular_cells(column, cell == ctx_.settings.tab_line_count - 1, col)) {
        irregular_ = cell;
        return;
    }
    // Whole 8-byte cells; the next cell overwrites the spare bytes.
    for (int string = 0; string < 6; ++string)
        std::memcpy(rows_[string] + at, col[string], sizeof(Cell));
}

void Staff::put_frets(int cell, const NotePlacement* notes, std::size_t count) {
    // Four bytes a string, as put() draws a column of notes; the next cell overwrites the
    // spare one. (Copied with the builtin: each copy is one store, which the fortified
    // copy would check.)
    const std::size_t at = static_cast<std::size_t>(3 * cell);
#pragma GCC unroll 6
    for (int string = 0; string < 6; ++string) __builtin_memcpy(rows_[string] + at, kOpen.text, 4);
    for (std::size_t i = 0; i < count; ++i) {
        const NotePlacement& n = notes[i];
        if (n.string < 0) continue;
        __builtin_memcpy(rows_[n.string] + at,
                         kFretCells[static_cast<std::size_t>(n.fret + 1)].text, 4);
    }
}

Staff::Placed Staff::put_placed(int cell, const NotePlacement* notes, std::size_t count) {
    if (cell >= irregular_) return Placed::needs_cells;
    // The cell's place in the first row; the others follow a row's length apart (the rows
    // are read here as the bytes of the whole array).
    char* const at = reinterpret_cast<char*>(&rows_) + 3 * cell;
    constexpr std::size_t kRow = sizeof rows_[0];
#pragma GCC unroll 6
    for (std::size_t string = 0; string < 6; ++string)
        __builtin_memcpy(at + string * kRow, kOpen.text, 4);
    unsigned reasons = 0;  // any bit: a note not placed
    bool shown = false;
    for (const NotePlacement *n = notes, *end = notes + count; n != end; ++n) {
        reasons |= static_cast<unsigned>(n->why);
        const int string = n->string;
        if (string < 0) continue;
        shown |= n->why == Unplaced::none;
        const auto entry = static_cast<unsigned>(n->fret + 1);
        // (What was drawn of the cell, put() draws again or leaves off the line.)
        if (static_cast<unsigned>(string) >= 6 || entry > 100) [[unlikely]]
            return Placed::needs_cells;
        __builtin_memcpy(at + static_cast<std::size_t>(string) * kRow, kFretCells[entry].text, 4);
    }
    if (!shown) [[unlikely]] {
#pragma GCC unroll 6
        for (std::size_t string = 0; string < 6; ++string)
            __builtin_memcpy(at + string * kRow, string == 0 ? kMark.text : kOpen.text, 4);
    }
    return reasons != 0 ? Placed::drawn_left_out : Placed::drawn;
}

void Staff::put_bar(int cell) {
    if (cell >= irregular_) return;
    const std::size_t at = static_cast<std::size_t>(3 * cell);
    const Cell& bar = cell == ctx_.settings.tab_line_count - 1 ? kBarAtEnd : kBarInLine;
#pragma GCC unroll 6
    for (int string = 0; string < 6; ++string) __builtin_memcpy(rows_[string] + at, bar.text, 4);
}

void Staff::put_rows_of_irregular_line(const TAB_NODE* tab, int columns, int drawn) {
    ReportWriter& out = ctx_.out;
    // The cells drawn are three characters each, as the rows hold them; from the first
    // other one on, frets beyond 99 print as "-%2d" would, wider than a cell, and a column
    // with an unknown label ends the line there, after the part of the first row before it.
    char row[50 * 8 + 8];
    for (int string = 0; string < 6; ++string) {
        std::memcpy(row, rows_[string], static_cast<std::size_t>(3 * drawn));
        char* p = row + 3 * drawn;
        for (int i = drawn; i < columns; ++i) {
            const Cell* col[6];
            if (regular_cells(tab[i], i == ctx_.settings.tab_line_count - 1, col)) {
                std::memcpy(p, col[string], sizeof(Cell));
                p += 3;
            } else if (tab[i].info == kNotes) {
                p += std::snprintf(p, 8, "-%2d", tab[i].frets[string]);
            } else {
                out.put(row, static_cast<std::size_t>(p - row));
                ctx_.end_error(format_message("Unknown internal info label %d.", tab[i].info));
                irregular_line_ended_ = true;
                return;
            }
        }
        put_row_end(row, p);
    }
}

void Staff::put_row_end(char* row, char* end) {
    *end++ = '\r';
    *end++ = '\n';
    ctx_.out.put(row, static_cast<std::size_t>(end - row));
}

void Staff::eject(const TAB_NODE* tab, int columns) {
    ReportWriter& out = ctx_.out;
    const RunSettings& s = ctx_.settings;
    const int drawn = irregular_;
    const bool irregular = drawn < columns;
    irregular_ = kRegular;
    if (irregular) {
        irregular_line_ended_ = false;
        put_rows_of_irregular_line(tab, columns, drawn);
        if (irregular_line_ended_) return;
    } else {
        // Each row copied whole, its spare bytes over the start of the next (a copy of a
        // fixed size is a few wide stores, where one of the row's own length was a call).
        const std::size_t row = static_cast<std::size_t>(3 * columns + 2);
        static_assert(6 * sizeof rows_[0] <= ReportWriter::kRoomLimit);
        char* const to = out.room(5 * row + sizeof rows_[0]);
        for (int string = 0; string < 6; ++string) {
            char* end = rows_[string] + 3 * columns;
            end[0] = '\r';
            end[1] = '\n';
            __builtin_memcpy(to + static_cast<std::size_t>(string) * row, rows_[string],
                             sizeof rows_[0]);
        }
        out.commit(to + 6 * row);
    }

    // The optional rows are each formatted whole, then written in one piece.
    char row[50 * 8 + 8];
    if (s.show_channel) {
        char* p = row;
        for (int i = 0; i < columns; ++i, p += 3) {
            const int ch = tab[i].channel;
            p[0] = ' ';
            p[1] = ch == -1 ? ' ' : "0123456789ABCDEF"[ch & 0x0F];
            p[2] = ' ';
        }
        put_row_end(row, p);
    }

    if (s.show_special) {
        char* p = row;
        for (int i = 0; i < columns; ++i, p += 3) {
            p[0] = ' ';
            p[1] = static_cast<char>(tab[i].special);
            p[2] = ' ';
        }
        put_row_end(row, p);
    }

    if (s.show_chord) {
        const char* names[50];
        std::size_t lengths[50];
        std::size_t longest = 0;
        for (int i = 0; i < columns; ++i) {
            names[i] = chords_.name(tab[i]);
            lengths[i] = std::strlen(names[i]);
            longest = std::max(longest, lengths[i]);
        }
        // Row k shows characters 3k to 3k+2 of every name, right-aligned ("%3.3s").
        for (std::size_t from = 0; from == 0 || from < longest; from += 3) {
            char* p = row;
            for (int i = 0; i < columns; ++i) {
                std::size_t len = lengths[i];
                std::size_t n = len > from ? std::min<std::size_t>(len - from, 3) : 0;
                for (std::size_t k = n; k < 3; ++k) *p++ = ' ';
                if (n == 3)
                    std::memcpy(p, names[i] + from, 3);  // the common case, in one copy
                else if (n)
                    std::memcpy(p, names[i] + from, n);
                p += n;
            }
            put_row_end(row, p);
        }
    }

    out.put("\r\n", 2);

    if (s.wait_line) {
        out.flush();
        ctx_.frontend.wait_for_line();
    }
}

}  // namespace fretloom
