#include "staff.h"

#include <cstring>

namespace fretloom {

namespace {

const char* const begin_track_vect[6] = {"|--", "|Z-", "|E-", "|K-", "|O-", "|--"};
const char* const end_track_vect[6] = {"--|", "-Z|", "-E|", "-K|", "-O|", "--|"};

}  // namespace

void Staff::eject_line() {
    ReportWriter& out = ctx_.out;
    const RunSettings& s = ctx_.settings;
    const int columns = board_.tab_pos;
    const auto& tab = board_.tab;

    for (int string = 0; string < 6; ++string) {
        for (int i = 0; i < columns; ++i) {
            const TAB_NODE& c = tab[i];
            switch (c.info) {
            case kNotes: {
                int fret = c.frets[string];
                if (fret == -1) {
                    out.put("---", 3);
                } else if (fret >= 0 && fret <= 9) {
                    char cell[3] = {'-', static_cast<char>('0' + fret), '-'};
                    out.put(cell, 3);
                } else {
                    out.printf("-%2d", fret);
                }
                break;
            }
            case kTooLow: out.put(string == 5 ? "-?-" : "---", 3); break;
            case kUnplaced: out.put(string == 0 ? "-?-" : "---", 3); break;
            case kBar: out.put(i == s.tab_line_count - 1 ? "--|" : "| |", 3); break;
            case kLeftEdge: out.put(begin_track_vect[string], 3); break;
            case kRightEdge: out.put(end_track_vect[string], 3); break;
            default:
                ctx_.end_error(format_message("Unknown internal info label %d.", c.info));
                return;
            }
        }
        out.put("\r\n", 2);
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
        // Row k shows characters 3k to 3k+2 of every name, right-aligned.
        for (std::size_t from = 0; from == 0 || from < longest; from += 3) {
            for (int i = 0; i < columns; ++i) {
                std::size_t len = std::strlen(names[i]);
                const char* part = len > from ? names[i] + from : "";
                out.printf("%3.3s", part);
            }
            out.put("\r\n", 2);
        }
    }

    out.put("\r\n", 2);

    if (s.wait_line) {
        out.flush();
        ctx_.frontend.wait_for_line();
    }
}

}  // namespace fretloom
