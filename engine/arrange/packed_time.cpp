#include "engine/arrange/packed_time.h"

#include "engine/arrange/time_model.h"

namespace fretloom {

namespace {

// A number of up to 64 bits takes at most this many bytes.
constexpr std::size_t kLongestNumber = 10;

uint8_t* put_number(uint8_t* at, uint64_t value) {
    while (value >= 0x80) {
        *at++ = static_cast<uint8_t>(value | 0x80);
        value >>= 7;
    }
    *at++ = static_cast<uint8_t>(value);
    return at;
}

uint64_t take_number(const uint8_t*& at) {
    uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        const uint8_t byte = *at++;
        value |= uint64_t{byte & 0x7Fu} << shift;
        if (byte < 0x80) return value;
    }
}

// A step from one onset to the next, which goes back where a track's clock wrapped: small
// either way as a small number (0, -1, 1, -2, ... as 0, 1, 2, 3, ...).
uint64_t folded(Units from, Units to) {
    const auto step = static_cast<int64_t>(to - from);
    return (static_cast<uint64_t>(step) << 1) ^ static_cast<uint64_t>(step >> 63);
}

Units unfolded(Units from, uint64_t folded_step) {
    const uint64_t magnitude = folded_step >> 1;
    return folded_step & 1 ? from - magnitude - 1 : from + magnitude;
}

}  // namespace

void PackedTime::pack(const std::vector<WrittenNote>& notes) {
    start(notes.size());
    for (const WrittenNote& n : notes) add(n);
    finish();
}

void PackedTime::start(std::size_t notes) {
    bytes_.clear();
    bent_.clear();
    bytes_.resize(notes * 3 + 2 * kLongestNumber);
    used_ = 0;
    last_start_ = 0;
    added_ = 0;
    packed_ = false;
}

void PackedTime::add(const WrittenNote& n) {
    // (Room for the note's two numbers is there before they are written.)
    if (bytes_.size() - used_ < 2 * kLongestNumber)
        bytes_.resize(2 * bytes_.size() + 2 * kLongestNumber);
    uint8_t* at = bytes_.data() + used_;
    at = put_number(at, folded(last_start_, n.start));
    at = put_number(at, n.length);
    used_ = static_cast<std::size_t>(at - bytes_.data());
    last_start_ = n.start;
    if (n.bend != 0 || n.bend_released) bent_.push_back({added_, n.bend, n.bend_released});
    ++added_;
}

void PackedTime::finish() {
    bytes_.resize(used_);
    bytes_.shrink_to_fit();
    bent_.shrink_to_fit();
    packed_ = true;
}

void PackedTime::unpack(std::vector<WrittenNote>& notes) const {
    const uint8_t* at = bytes_.data();
    Units start = 0;
    auto bent = bent_.begin();
    for (std::size_t i = 0; i < notes.size(); ++i) {
        WrittenNote& n = notes[i];
        start = unfolded(start, take_number(at));
        n.start = start;
        n.length = take_number(at);
        n.bend = 0;
        n.bend_released = false;
        if (bent != bent_.end() && bent->index == i) {
            n.bend = bent->semitones;
            n.bend_released = bent->released;
            ++bent;
        }
    }
}

}  // namespace fretloom
