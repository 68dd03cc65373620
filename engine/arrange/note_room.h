// Memory for a track's notes. A large room (a long track, reserved from its chunk's size
// before it is read) is mapped on its own, aligned to the processor's large pages and
// marked for them: faulting in a few large pages costs far less than the thousands of
// small ones the same notes take otherwise. Smaller rooms come from the usual heap.
#pragma once

#include <cstddef>
#include <vector>

namespace fretloom {

// `bytes` of room (an exception when there is none); freed with the same size.
void* allocate_note_room(std::size_t bytes);
void free_note_room(void* room, std::size_t bytes);
// Gives back what a room of `bytes` holds past its first `used` bytes, when it is mapped
// on its own: a large page of it that the notes only began to fill is split, and the rest
// returns to the system.
void release_spare_note_room(const void* room, std::size_t used, std::size_t bytes);

template <typename T>
struct NoteRoomAllocator {
    using value_type = T;
    NoteRoomAllocator() = default;
    template <typename U>
    NoteRoomAllocator(const NoteRoomAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocate_note_room(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { free_note_room(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const NoteRoomAllocator<U>&) const {
        return true;
    }
};

}  // namespace fretloom
