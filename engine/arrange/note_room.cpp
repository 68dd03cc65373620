/*
 * Provides raw memory for note vectors, from the heap below a size threshold and from an anonymous
 * mapping at or above it. No record of the choice is kept: freeing and trimming work it out again
 * from the same byte counts, so callers must pass the values used to allocate.
 */
#include "engine/arrange/note_room.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace fretloom {

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{1} << 21;
constexpr std::uintptr_t kPage = 4096;

// Works only when the second argument is a power of two.
std::uintptr_t round_up(std::uintptr_t n, std::uintptr_t to) { return (n + to - 1) & ~(to - 1); }

}  // namespace

void* allocate_note_room(std::size_t bytes, std::size_t mapped_from) {
#if defined(MADV_HUGEPAGE)
    if (bytes >= mapped_from) {
        // Mapped a large page longer than asked, then cut down to an aligned start.
        const std::size_t size = round_up(bytes, kLargePage);
        void* mapped = ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = round_up(start, kLargePage);
        // With 4 MB wanted, 6 MB is mapped; a start 1 MB past a boundary loses 1 MB here and 1 MB
        // at the tail. An aligned start skips this call, as munmap rejects a zero length.
        if (aligned != start) ::munmap(mapped, aligned - start);
        const std::uintptr_t end = start + size + kLargePage;
        if (end != aligned + size)
            ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
        void* room = reinterpret_cast<void*>(aligned);
        ::madvise(room, size, MADV_HUGEPAGE);  // a hint: without it the room still works
        return room;
    }
#else
    (void)mapped_from;
#endif
    return ::operator new(bytes);
}

void free_note_room(void* room, std::size_t bytes, std::size_t mapped_from) {
#if defined(MADV_HUGEPAGE)
    if (bytes >= mapped_from) {
        ::munmap(room, round_up(bytes, kLargePage));
        return;
    }
#else
    (void)mapped_from;
#endif
    ::operator delete(room);
}

void release_spare_note_room(const void* room, std::size_t used, std::size_t bytes,
                             std::size_t mapped_from) {
#if defined(MADV_HUGEPAGE)
    if (bytes < mapped_from) return;
    const auto start = reinterpret_cast<std::uintptr_t>(room);
    // Rounded up so the page holding the last used byte survives: from a page-aligned start, 10000
    // used bytes keep 12288. The range stays mapped, so the room can still be freed at its full
    // size.
    const std::uintptr_t first = round_up(start + used, kPage);
    const std::uintptr_t last = start + round_up(bytes, kLargePage);
    if (first < last) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
#else
    (void)room;
    (void)used;
    (void)bytes;
    (void)mapped_from;
#endif
}

}  // namespace fretloom
