#include "engine/arrange/music_db.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>

namespace fretloom {

void MusicDb::add_track() {
    bool first = tracks_.empty();
    try {
        tracks_.emplace_back();
    } catch (const std::bad_alloc&) {
        sink_.error(first ? "Memory exhausted!" : "Memory Exhausted!");
        return;
    }
    current_track_ = static_cast<int>(tracks_.size()) - 1;
    inline_atoms_ = sink_.traces() ? nullptr : &tracks_.back().atoms;
}

void MusicDb::add_note_outside_room(uint32_t dt, int16_t note, int16_t channel) {
    if (sink_.traces()) sink_.note_stored(channel);
    track_node* track = current_track();
    if (!track) {
        sink_.error("Uninitalized track !!!!");
        return;
    }
    try {
        track->atoms.push_back(
            atom_node{dt, static_cast<uint8_t>(note), static_cast<uint8_t>(channel), ' '});
    } catch (const std::bad_alloc&) {
        sink_.error("Memory Exhausted!");
        return;
    }
    atom_track_ = current_track_;
}

void MusicDb::prefault_room(std::size_t count) {
#ifdef MADV_POPULATE_WRITE
    // Fresh pages faulted in one at a time, as the notes reach them, cost more than the
    // notes themselves; the kernel readies a block of them in one call for much less. Only
    // reserved room is readied, a block at a time, so the memory in use stays as it was.
    constexpr std::uintptr_t kPage = 4096;
    constexpr std::uintptr_t kBlock = std::uintptr_t{1} << 15;
    const AtomList& atoms = *inline_atoms_;
    const auto address = [](const atom_node* a) { return reinterpret_cast<std::uintptr_t>(a); };
    const std::uintptr_t end = address(atoms.data() + atoms.size() + count);
    if (atoms.data() == prefaulted_room_ && end <= prefaulted_to_) return;
    const std::uintptr_t from = address(atoms.data() + atoms.size()) & ~(kPage - 1);
    const std::uintptr_t room_end = address(atoms.data() + atoms.capacity()) & ~(kPage - 1);
    const std::uintptr_t to = std::min(from + kBlock, room_end);
    if (from < to) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    prefaulted_room_ = atoms.data();
    prefaulted_to_ = to;
#else
    (void)count;
#endif
}

void MusicDb::add_notes(const atom_node* notes, std::size_t count) {
    if (!inline_atoms_ || inline_atoms_->capacity() - inline_atoms_->size() < count) {
        for (std::size_t i = 0; i < count; ++i)
            add_note(notes[i].dt, notes[i].note, notes[i].channel);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        lowest_note = std::min<int16_t>(lowest_note, notes[i].note);
        highest_note = std::max<int16_t>(highest_note, notes[i].note);
    }
    prefault_room(count);
    inline_atoms_->insert(inline_atoms_->end(), notes, notes + count);
    if (count) atom_track_ = current_track_;
}

void MusicDb::reserve_notes(std::size_t count) {
    track_node* track = current_track();
    if (!track) return;
    try {
        track->atoms.reserve(count);
        // The durations grow with the notes: the same room spares their copies too.
        if (keep_durations_) track->durations.reserve(count);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
}

void MusicDb::release_spare_room() {
    const track_node* track = current_track();
    if (!track) return;
    fretloom::release_spare_room(track->atoms);
    fretloom::release_spare_room(track->durations);
    prefaulted_room_ = nullptr;  // what was readied past the notes is gone
    prefaulted_to_ = 0;
}

void MusicDb::add_special(char special) {
    if (atom_track_ >= 0) tracks_[atom_track_].atoms.back().special = special;
}

int16_t MusicDb::empty_tracks() const {
    int16_t count = 0;
    for (const track_node& t : tracks_)
        if (t.atoms.empty()) ++count;
    return count;
}

namespace {
constexpr uint32_t kDefaultUsecPerQuarter = 500000;  // 120 quarter notes a minute
}

std::size_t TempoMap::after(uint32_t tick) const {
    auto it = std::upper_bound(changes.begin(), changes.end(), tick,
                               [](uint32_t t, const TempoChange& c) { return t < c.tick; });
    return static_cast<std::size_t>(it - changes.begin());
}

uint32_t TempoMap::usec_per_quarter_at(uint32_t tick) const {
    // The last change at or before the tick; of several at one tick, the last one read.
    const std::size_t next = after(tick);
    return next == 0 ? kDefaultUsecPerQuarter : changes[next - 1].usec_per_quarter;
}

double TempoMap::seconds_at(uint32_t tick, uint32_t division) const {
    return seconds_before(after(tick), tick, division);
}

double TempoMap::seconds_at(uint32_t tick, uint32_t division, std::size_t& hint) const {
    const std::size_t n = changes.size();
    auto fits = [&](std::size_t next) {
        return next <= n && (next == 0 || changes[next - 1].tick <= tick) &&
               (next == n || tick < changes[next].tick);
    };
    if (!fits(hint)) hint = fits(hint + 1) ? hint + 1 : after(tick);
    return seconds_before(hint, tick, division);
}

double TempoMap::seconds_before(std::size_t next, uint32_t tick, uint32_t division) const {
    // A negative 16-bit division counts time code frames, not quarter notes: its high byte
    // is minus the frames a second (29 stands for 29.97), its low byte the ticks a frame.
    if (static_cast<int16_t>(division) < 0) {
        int frames = -static_cast<int8_t>(division >> 8 & 0xFF);
        double per_second = frames == 29 ? 30000.0 / 1001.0 : frames;
        uint32_t per_frame = division & 0xFF;
        return per_frame == 0 ? 0.0 : tick / (per_second * per_frame);
    }
    // Ticks times microseconds per quarter, summed exactly: at most 2^32 ticks of at most
    // 2^24 microseconds each.
    if (elapsed_.size() != changes.size()) {
        elapsed_.assign(changes.size(), 0);
        uint64_t sum = 0;
        uint32_t from = 0;
        uint32_t usec = kDefaultUsecPerQuarter;
        for (std::size_t i = 0; i < changes.size(); ++i) {
            sum += uint64_t{changes[i].tick - from} * usec;
            elapsed_[i] = sum;
            from = changes[i].tick;
            usec = changes[i].usec_per_quarter;
        }
    }
    uint64_t tick_usec = next == 0 ? uint64_t{tick} * kDefaultUsecPerQuarter
                                   : elapsed_[next - 1] + uint64_t{tick - changes[next - 1].tick} *
                                                              changes[next - 1].usec_per_quarter;
    if (division == 0) return 0.0;
    return static_cast<double>(tick_usec) / (static_cast<double>(division) * 1e6);
}

void MusicDb::free_music_db() {
    tempo_map.changes.clear();
    time_signatures.clear();
    key_signatures.clear();
    wheel.clear();
    bend_ranges.clear();
    tracks_.clear();
    tracks_.shrink_to_fit();
    current_track_ = -1;
    inline_atoms_ = nullptr;
    atom_track_ = -1;
}

}  // namespace fretloom
