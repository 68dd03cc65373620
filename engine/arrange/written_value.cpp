#include "engine/arrange/written_value.h"

#include <cstring>
#include <numeric>

#include "engine/text_format.h"

namespace fretloom {

namespace {

// Plain values from a whole note to a 64th.
constexpr Units kPlain[] = {192, 96, 48, 24, 12, 6, 3};

}  // namespace

std::string value_fraction(Units length) {
    char text[48];
    return std::string(text, write_value_fraction(text, length));
}

char* write_value_fraction(char* at, Units length) {
    if (length == 0) {
        std::memcpy(at, "0/1", 3);
        return at + 3;
    }
    const Units common = std::gcd(length, kUnitsPerWhole);
    at = write_uint(at, length / common);
    *at++ = '/';
    return write_uint(at, kUnitsPerWhole / common);
}

std::optional<NoteSymbol> note_symbol(Units length) {
    for (Units base : kPlain) {
        if (length == base) return NoteSymbol{base, 0, false};
        if (base >= 6 && length * 2 == base * 3) return NoteSymbol{base, 1, false};
        if (length * 3 == base * 2) return NoteSymbol{base, 0, true};
    }
    return std::nullopt;
}

char value_letter(Units base) {
    constexpr const char* kLetters = "whqestx";
    for (int i = 0; i < 7; ++i)
        if (kPlain[i] == base) return kLetters[i];
    return '?';
}

std::vector<Units> tied_values(Units length) {
    std::vector<Units> pieces;
    tied_values(length, pieces);
    return pieces;
}

void tied_values(Units length, std::vector<Units>& pieces) {
    // A length on the straight grid (a multiple of a 64th) is written with plain and dotted
    // values; any other with a triplet's first, the largest that fits.
    pieces.clear();
    if (note_symbol(length)) {  // one symbol (the loops below would find it alone too)
        pieces.push_back(length);
        return;
    }
    // Whole notes and longer: one whole at a time, until a dotted whole or less is left.
    while (length > kUnitsPerWhole * 3 / 2) {
        pieces.push_back(kUnitsPerWhole);
        length -= kUnitsPerWhole;
    }
    while (length > 0) {
        Units take = 0;
        const bool straight = length % 3 == 0;
        for (Units base : kPlain) {
            const Units choices[] = {base * 3 / 2, base, base * 2 / 3};
            for (Units c : choices) {
                if (c > length || straight != (c % 3 == 0)) continue;
                if (!note_symbol(c)) continue;
                if (c > take) take = c;
            }
        }
        if (take == 0) take = length;
        pieces.push_back(take);
        length -= take;
    }
}

std::vector<WrittenPiece> written_pieces(const Meter& meter, Units start, Units length) {
    std::vector<WrittenPiece> pieces;
    const Units end = start + length;
    Units at = start;
    while (at < end) {
        const uint64_t index = meter.bar_at_unit(at);
        const Bar bar = meter.bar(index);
        const Units part_end = std::min(end, bar.unit + bar.units);
        for (Units piece : tied_values(part_end - at)) {
            pieces.push_back({at, piece, index});
            at += piece;
        }
        at = part_end;
    }
    return pieces;
}

}  // namespace fretloom
