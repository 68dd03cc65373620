// Written note values: a length in written units as a fraction of a whole note ("3/8"),
// as one note symbol (plain, dotted or a triplet's), and as the tied symbols that write a
// length no single symbol does.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/arrange/meter.h"

namespace fretloom {

// The length as a fraction of a whole note in lowest terms: "1/4", "3/8", "1/12", "1/1",
// "2/1"; "0/1" for nothing.
std::string value_fraction(Units length);
// The same at `at` (room for 40 characters); returns the end.
char* write_value_fraction(char* at, Units length);

struct NoteSymbol {
    Units base = 0;  // the plain value the symbol is drawn as: a whole note is 192
    int dots = 0;    // 0 or 1
    bool triplet = false;
    Units length() const { return triplet ? base * 2 / 3 : base * (dots ? 3 : 2) / 2; }
};

// The symbol of a length: a whole note down to a 64th, plain, dotted (down to a 32nd) or
// the third of two (down to a 64th's); nothing for any other length.
std::optional<NoteSymbol> note_symbol(Units length);

// The letter common rhythm notation gives a plain value: w h q e s t x (a whole note down
// to a 64th); '?' for anything else.
char value_letter(Units base);

// Symbols that tied together make up `length`, longest first (a length of a 64th's
// triplet grid and coarser always comes out whole; a finer remainder is one piece of its own
// length, which no symbol draws).
std::vector<Units> tied_values(Units length);
// The same into `pieces` (cleared first), for a caller that reuses one vector.
void tied_values(Units length, std::vector<Units>& pieces);

// A written span as the pieces a score ties: cut at every bar line of `meter` in it, then
// each part into tied symbols; the pieces' positions and lengths in order.
struct WrittenPiece {
    Units start = 0;
    Units length = 0;
    uint64_t bar = 0;
};
std::vector<WrittenPiece> written_pieces(const Meter& meter, Units start, Units length);

}  // namespace fretloom
