// A track's written time kept in a few bytes a note, so that a track timed once can be
// timed again without working it out: each note's written onset (from the note before)
// and its written length as variable-length numbers (7 bits a byte), and the few bent notes
// apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fretloom {

struct WrittenNote;

class PackedTime {
public:
    bool empty() const { return !packed_; }
    void pack(const std::vector<WrittenNote>& notes);
    // The same a note at a time: start(), then add() for each note in order, then finish().
    void start(std::size_t notes);
    void add(const WrittenNote& note);
    void finish();
    // Sets the start, length and bend of `notes` (as many as were packed) as they were.
    void unpack(std::vector<WrittenNote>& notes) const;

private:
    struct BentNote {
        uint32_t index;
        float semitones;
        bool released;
    };
    std::vector<uint8_t> bytes_;
    std::vector<BentNote> bent_;
    // While packing: the bytes of bytes_ written, the onset of the note added last and how
    // many were.
    std::size_t used_ = 0;
    uint64_t last_start_ = 0;
    uint32_t added_ = 0;
    bool packed_ = false;
};

}  // namespace fretloom
