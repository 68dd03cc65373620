#include "staff.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace fretloom {

namespace {

const char* const begin_track_vect[6] = {"|--", "|Z-", "|E-", "|K-", "|O-", "|--"};
const char* const end_track_vect[6] = {"--|", "-Z|", "-E|", "-K|", "-O|", "--|"};

// Writes the cell of fret `fret` ("-%2d" for frets the table does not cover) at p; returns
// the end.
char* put_fret(char* p, int fret) {
    if (fret == -1) {
        p[0] = p[1] = p[2] = '-';
        return p + 3;
    }
    if (fret >= 0 && fret <= 99) {
        p[0] = '-';
        p[1] = fret <= 9 ? static_cast<char>('0' + fret) : static_cast<char>('0' + fret / 10);
        p[2] = fret <= 9 ? '-' : static_cast<char>('0' + fret % 10);
        return p + 3;
    }
    return p + std::snprintf(p, 8, "-%2d", fret);
}

void put_cell(char* p, const char* cell) { std::memcpy(p, cell, 3); }

}  // namespace

void Staff::eject_line() {
    ReportWriter& out = ctx_.out;
    const RunSettings& s = ctx_.settings;
    const int columns = board_.tab_pos;
    const auto& tab = board_.tab;

    // One row at a time is built here and written in one piece; a fret cell is at most 7
    // bytes ("-%2d" of a 16-bit value), and a line has at most the 50 columns of `tab`.
    char row[50 * 7 + 2];
    for (int string = 0; string < 6; ++string) {
        char* p = row;
        for (int i = 0; i < columns; ++i) {
            const TAB_NODE& c = tab[i];
            switch (c.info) {
            case kNotes: p = put_fret(p, c.frets[string]); continue;
            case kTooLow: put_cell(p, string == 5 ? "-?-" : "---"); break;
            case kUnplaced: put_cell(p, string == 0 ? "-?-" : "---"); break;
            case kBar: put_cell(p, i == s.tab_line_count - 1 ? "--|" : "| |"); break;
            case kLeftEdge: put_cell(p, begin_track_vect[string]); break;
            case kRightEdge: put_cell(p, end_track_vect[string]); break;
            default:
                out.put(row, static_cast<std::size_t>(p - row));
                ctx_.end_error(format_message("Unknown internal info label %d.", c.info));
                return;
            }
            p += 3;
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
