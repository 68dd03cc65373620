// The written times of a track's notes as a score's parts need them (onset, length, bend),
// packed into a few bytes a note: the pass over every track before the first part keeps
// each track's, so the parts need not time the tracks again, and a million notes take a
// few megabytes where the time model's own timing of one track takes more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/arrange/time_model.h"

namespace fretloom {

// What a part takes of a written note.
struct NoteTime {
    Units start = 0;
    Units length = 0;
    float bend = 0;
    bool bend_released = false;
    bool operator==(const NoteTime&) const = default;
};

class PackedTimes {
public:
    // The next note of the track.
    void add(const NoteTime& note);
    std::size_t size() const { return count_; }

    // Reads the notes, fastest in order (a step back starts again from a checkpoint).
    class Reader {
    public:
        Reader() = default;
        explicit Reader(const PackedTimes& times) : times_(&times) {}
        // Note `index`, less than size().
        const NoteTime& at(std::size_t index);

    private:
        void decode_next();
        const PackedTimes* times_ = nullptr;
        std::size_t next_ = 0;    // the index of the note decoded next
        std::size_t offset_ = 0;  // where it starts in bytes_
        NoteTime last_;           // note next_ - 1
    };

private:
    // Every kCheckpoint notes, where a note starts and the onset before it.
    static constexpr std::size_t kCheckpoint = 64;
    struct Checkpoint {
        std::size_t offset;
        Units previous_start;
    };
    std::vector<uint8_t> bytes_;
    std::vector<Checkpoint> checkpoints_;
    std::size_t count_ = 0;
    Units last_start_ = 0;
};

}  // namespace fretloom
