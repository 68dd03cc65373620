// The notes' room: a track long enough to be mapped on its own holds its notes like any
// other, and giving back the room past them leaves every note as it was.
#include <gtest/gtest.h>

#include "engine/arrange/music_db.h"
#include "engine/arrange/note_room.h"

namespace fretloom {
namespace {

atom_node nth_atom(std::size_t i) {
    return atom_node{static_cast<uint32_t>(i * 7), static_cast<uint8_t>(i % 128),
                     static_cast<uint8_t>(i % 16), static_cast<char>('a' + i % 26)};
}

bool holds_atoms(const AtomList& atoms, std::size_t count) {
    if (atoms.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const atom_node want = nth_atom(i);
        const atom_node& a = atoms[i];
        if (a.dt != want.dt || a.note != want.note || a.channel != want.channel ||
            a.special != want.special)
            return false;
    }
    return true;
}

TEST(NoteRoom, RoomsSmallAndMappedHoldTheirNotesAfterTheSpareIsGivenBack) {
    // Room from a few notes to well past the size that is mapped on its own; the notes end
    // inside a page, on a page's end and inside a large page, and one room is never used.
    const std::size_t per_large_page = (std::size_t{1} << 21) / sizeof(atom_node);
    const std::size_t per_page = 4096 / sizeof(atom_node);
    struct Case {
        std::size_t room;
        std::size_t notes;
    };
    const Case cases[] = {
        {16, 5},
        {per_large_page, per_large_page},
        {3 * per_large_page, 0},
        {3 * per_large_page, per_large_page - 3},
        {3 * per_large_page + 5, 2 * per_page},
        {5 * per_large_page, 4 * per_large_page + 1},
    };
    for (const Case& c : cases) {
        AtomList atoms;
        atoms.reserve(c.room);
        for (std::size_t i = 0; i < c.notes; ++i) atoms.push_back(nth_atom(i));
        release_spare_note_room(atoms.data(), atoms.size() * sizeof(atom_node),
                                atoms.capacity() * sizeof(atom_node));
        EXPECT_TRUE(holds_atoms(atoms, c.notes)) << c.room << " " << c.notes;
        // The room given back can take notes again (it reads as zeros until written).
        atoms.push_back(nth_atom(c.notes));
        EXPECT_TRUE(holds_atoms(atoms, c.notes + 1)) << c.room << " " << c.notes;
        // A copy, and growth past the room, move the notes to a room of their own.
        AtomList copy = atoms;
        copy.resize(copy.capacity() + 1);
        copy.resize(c.notes + 1);
        EXPECT_TRUE(holds_atoms(copy, c.notes + 1)) << c.room << " " << c.notes;
    }
}

}  // namespace
}  // namespace fretloom
