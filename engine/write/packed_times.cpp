#include "engine/write/packed_times.h"

#include <cstring>

namespace fretloom {

namespace {

// A note is: the onset's step from the one before (two's complement, zigzagged so that a
// small step back is small too), then the length times two plus one when a bend follows
// (its four bytes and whether it was released), as base-128 numbers, low bits first. A
// length too long to double (none a file's ticks can give) is written after a 0, which no
// note has: "written length, never 0".
constexpr Units kLongestDoubled = ~Units{0} >> 1;

void put_number(std::vector<uint8_t>& out, uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<uint8_t>(value));
}

uint64_t take_number(const uint8_t* bytes, std::size_t& at) {
    uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        const uint8_t byte = bytes[at++];
        value |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80) || shift >= 63) return value;
    }
}

uint64_t zigzag(Units step) {
    const auto s = static_cast<int64_t>(step);
    return (static_cast<uint64_t>(s) << 1) ^ static_cast<uint64_t>(s >> 63);
}

Units unzigzag(uint64_t z) { return static_cast<Units>((z >> 1) ^ (~(z & 1) + 1)); }

}  // namespace

void PackedTimes::add(const NoteTime& note) {
    if (count_ % kCheckpoint == 0) checkpoints_.push_back({bytes_.size(), last_start_});
    put_number(bytes_, zigzag(note.start - last_start_));
    last_start_ = note.start;
    uint32_t bend_bits;
    std::memcpy(&bend_bits, &note.bend, sizeof bend_bits);
    const bool bent = bend_bits != 0 || note.bend_released;
    if (note.length <= kLongestDoubled && note.length != 0) {
        put_number(bytes_, note.length * 2 + (bent ? 1 : 0));
    } else {
        put_number(bytes_, 0);
        put_number(bytes_, note.length);
        bytes_.push_back(bent ? 1 : 0);
    }
    if (bent) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(bend_bits >> (8 * i)));
        bytes_.push_back(note.bend_released ? 1 : 0);
    }
    ++count_;
}

void PackedTimes::Reader::decode_next() {
    const uint8_t* bytes = times_->bytes_.data();
    last_.start += unzigzag(take_number(bytes, offset_));
    uint64_t length = take_number(bytes, offset_);
    bool bent;
    if (length != 0) {
        bent = length & 1;
        length >>= 1;
    } else {
        length = take_number(bytes, offset_);
        bent = bytes[offset_++] != 0;
    }
    last_.length = length;
    last_.bend = 0;
    last_.bend_released = false;
    if (bent) {
        uint32_t bend_bits = 0;
        for (int i = 0; i < 4; ++i) bend_bits |= static_cast<uint32_t>(bytes[offset_++]) << (8 * i);
        std::memcpy(&last_.bend, &bend_bits, sizeof bend_bits);
        last_.bend_released = bytes[offset_++] != 0;
    }
    ++next_;
}

const NoteTime& PackedTimes::Reader::at(std::size_t index) {
    if (index + 1 == next_) return last_;
    if (index < next_ || index - next_ >= kCheckpoint) {
        const Checkpoint& from = times_->checkpoints_[index / kCheckpoint];
        next_ = index / kCheckpoint * kCheckpoint;
        offset_ = from.offset;
        last_.start = from.previous_start;
    }
    while (next_ <= index) decode_next();
    return last_;
}

}  // namespace fretloom
