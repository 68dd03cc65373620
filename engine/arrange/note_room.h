// Memory for a track's notes and their durations. A large room (a long track, reserved
// from its chunk's size before it is read) is mapped on its own, aligned to the
// processor's large pages and marked for them: faulting in a few large pages costs far
// less than the thousands of small ones the same notes take otherwise. Smaller rooms come
// from the usual heap.
#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace fretloom {

// From room for this many notes on, a room is mapped on its own (4 MB of notes, 2 MB of
// their durations): a large page it does not fill costs at most half again what it holds
// while the track is read, and what is left unfilled goes back after it.
inline constexpr std::size_t kMappedRoomNotes = std::size_t{1} << 19;

// `bytes` of room (an exception when there is none), mapped on its own from `mapped_from`
// bytes on; freed with the same sizes.
void* allocate_note_room(std::size_t bytes, std::size_t mapped_from);
void free_note_room(void* room, std::size_t bytes, std::size_t mapped_from);
// Gives back what a room of `bytes` holds past its first `used` bytes, when it is mapped
// on its own: a large page of it that the notes only began to fill is split, and the rest
// returns to the system.
void release_spare_note_room(const void* room, std::size_t used, std::size_t bytes,
                             std::size_t mapped_from);

template <typename T>
struct NoteRoomAllocator {
    using value_type = T;
    static constexpr std::size_t kMappedFrom = kMappedRoomNotes * sizeof(T);
    NoteRoomAllocator() = default;
    template <typename U>
    NoteRoomAllocator(const NoteRoomAllocator<U>&) {}
    T* allocate(std::size_t n) {
        return static_cast<T*>(allocate_note_room(n * sizeof(T), kMappedFrom));
    }
    void deallocate(T* p, std::size_t n) { free_note_room(p, n * sizeof(T), kMappedFrom); }
    // The elements a resize adds are left unwritten, for the caller to write (the reader
    // makes room for a run's durations ahead and writes each before it reads it): a room
    // zeroed only to be overwritten costs its writes twice.
    template <typename U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const NoteRoomAllocator<U>&) const {
        return true;
    }
};

// release_spare_note_room for a vector in a note room: the room past its elements.
template <typename T>
void release_spare_room(const std::vector<T, NoteRoomAllocator<T>>& v) {
    release_spare_note_room(v.data(), v.size() * sizeof(T), v.capacity() * sizeof(T),
                            NoteRoomAllocator<T>::kMappedFrom);
}

}  // namespace fretloom
