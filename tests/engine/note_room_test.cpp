// The notes' room: a track long enough to be mapped on its own holds its notes (and their
// durations) like any other, and giving back the room past them leaves every one as it was.
#include <gtest/gtest.h>

#include <string>

#include "engine/arrange/music_db.h"
#include "engine/arrange/note_room.h"

namespace fretloom {
namespace {

atom_node nth_atom(std::size_t i) {
    return atom_node{static_cast<uint32_t>(i * 7), static_cast<uint8_t>(i % 128),
                     static_cast<uint8_t>(i % 16), static_cast<char>('a' + i % 26)};
}
bool same(const atom_node& a, const atom_node& b) {
    return a.dt == b.dt && a.note == b.note && a.channel == b.channel && a.special == b.special;
}
uint32_t nth_duration(std::size_t i) { return static_cast<uint32_t>(i * 2654435761u); }
bool same(uint32_t a, uint32_t b) { return a == b; }

template <class List, class Nth>
bool holds(const List& list, std::size_t count, Nth nth) {
    if (list.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!same(list[i], nth(i))) return false;
    return true;
}

// Room from a few elements to well past the size that is mapped on its own; the elements
// end inside a page, on a page's end and inside a large page, and one room is never used.
template <class List, class Nth>
void rooms_hold_their_elements(Nth nth) {
    using T = typename List::value_type;
    const std::size_t per_large_page = (std::size_t{1} << 21) / sizeof(T);
    const std::size_t per_page = 4096 / sizeof(T);
    struct Case {
        std::size_t room;
        std::size_t elements;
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
        SCOPED_TRACE(std::to_string(c.room) + " " + std::to_string(c.elements));
        List list;
        list.reserve(c.room);
        for (std::size_t i = 0; i < c.elements; ++i) list.push_back(nth(i));
        release_spare_room(list);
        EXPECT_TRUE(holds(list, c.elements, nth));
        // The room given back can take elements again (it reads as zeros until written).
        list.push_back(nth(c.elements));
        EXPECT_TRUE(holds(list, c.elements + 1, nth));
        // A copy, and growth past the room, move the elements to a room of their own.
        List copy = list;
        copy.resize(copy.capacity() + 1);
        copy.resize(c.elements + 1);
        EXPECT_TRUE(holds(copy, c.elements + 1, nth));
    }
}

TEST(NoteRoom, RoomsSmallAndMappedHoldTheirNotesAfterTheSpareIsGivenBack) {
    rooms_hold_their_elements<AtomList>(nth_atom);
}

// The durations' rooms are mapped from as many notes on as the notes' rooms, at half the
// bytes.
TEST(NoteRoom, RoomsOfDurationsHoldThemAfterTheSpareIsGivenBack) {
    static_assert(NoteRoomAllocator<uint32_t>::kMappedFrom * 2 ==
                  NoteRoomAllocator<atom_node>::kMappedFrom);
    rooms_hold_their_elements<DurationList>(nth_duration);
}

}  // namespace
}  // namespace fretloom
