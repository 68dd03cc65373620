/*
 * Stores tracks and their notes in file order and remembers where the last note went, so that
 * later events can mark it. A track has to be added before its notes. Since end_error may return,
 * the failure paths leave their method themselves.
 */
#include "music_db.h"

#include <new>
#include <stdexcept>

namespace fretloom {

void MusicDb::add_track() {
    bool first = tracks_.empty();
    try {
        tracks_.emplace_back();
    } catch (const std::bad_alloc&) {
        ctx_.end_error(first ? "Memory exhausted!" : "Memory Exhausted!");
        return;
    }
    current_track_ = static_cast<int>(tracks_.size()) - 1;
}

void MusicDb::add_note(uint32_t dt, int16_t note, int16_t channel) {
    if (note < lowest_note) lowest_note = note;
    if (note > highest_note) highest_note = note;
    if (ctx_.settings.debug) ctx_.out.printf("CH = %d.%s", channel, "\r\n");
    track_node* track = current_track();
    if (!track) {
        ctx_.end_error("Uninitalized track !!!!");
        return;
    }
    try {
        track->atoms.push_back(
            atom_node{dt, static_cast<uint8_t>(note), static_cast<uint8_t>(channel), ' '});
    } catch (const std::bad_alloc&) {
        ctx_.end_error("Memory Exhausted!");
        return;
    }
    // Kept as indices, not a pointer, because both vectors may move their elements as they grow.
    atom_track_ = current_track_;
    atom_index_ = track->atoms.size() - 1;
}

void MusicDb::reserve_notes(std::size_t count) {
    track_node* track = current_track();
    if (!track) return;
    try {
        track->atoms.reserve(count);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
}

void MusicDb::add_special(char special) {
    // A later mark replaces an earlier one: a controller and then a wheel event leave 'W'. Before
    // the first stored note the mark is dropped.
    if (atom_track_ >= 0) tracks_[atom_track_].atoms[atom_index_].special = special;
}

int16_t MusicDb::empty_tracks() const {
    int16_t count = 0;
    for (const track_node& t : tracks_)
        if (t.atoms.empty()) ++count;
    return count;
}

void MusicDb::free_music_db() {
    tracks_.clear();
    tracks_.shrink_to_fit();
    // With both indices at -1, current_track gives null and add_special does nothing, where old
    // values would index the emptied vector.
    current_track_ = -1;
    atom_track_ = -1;
}

}  // namespace fretloom
