// Builds Standard MIDI File bytes for test fixtures, so a test shows the bytes it feeds in.
//
//   MidiBuilder().header(1, 2, 96)
//       .track({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00})
//       .bytes();
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace fretloom::test {

using Bytes = std::vector<uint8_t>;

class MidiBuilder {
public:
    // "MThd", length 6, format, track count, division.
    MidiBuilder& header(uint16_t type, uint16_t ntracks, uint16_t division) {
        raw({'M', 'T', 'h', 'd', 0, 0, 0, 6});
        be16(type);
        be16(ntracks);
        be16(division);
        return *this;
    }
    // "MTrk" with the length of `events`.
    MidiBuilder& track(const Bytes& events) { return chunk("MTrk", events); }
    MidiBuilder& track(std::initializer_list<uint8_t> events) { return track(Bytes(events)); }
    // A chunk of any type with the true length.
    MidiBuilder& chunk(const char type[4], const Bytes& body) {
        return chunk_declaring(type, static_cast<uint32_t>(body.size()), body);
    }
    // A chunk whose declared length may lie.
    MidiBuilder& chunk_declaring(const char type[4], uint32_t length, const Bytes& body) {
        raw({static_cast<uint8_t>(type[0]), static_cast<uint8_t>(type[1]),
             static_cast<uint8_t>(type[2]), static_cast<uint8_t>(type[3])});
        be32(length);
        bytes_.insert(bytes_.end(), body.begin(), body.end());
        return *this;
    }
    MidiBuilder& raw(const Bytes& b) {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    MidiBuilder& raw(std::initializer_list<uint8_t> b) { return raw(Bytes(b)); }

    const Bytes& bytes() const { return bytes_; }

private:
    void be16(uint16_t v) { raw({static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}); }
    void be32(uint32_t v) {
        raw({static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
             static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
    }
    Bytes bytes_;
};

// Event helpers, for readable fixtures.
inline Bytes vlq(uint32_t value) {
    Bytes out{static_cast<uint8_t>(value & 0x7F)};
    while (value >>= 7) out.insert(out.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
    return out;
}
inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
inline Bytes note_on(uint32_t dt, uint8_t key, uint8_t velocity = 64, uint8_t channel = 0) {
    return cat({vlq(dt), {static_cast<uint8_t>(0x90 | channel), key, velocity}});
}
inline Bytes meta(uint32_t dt, uint8_t type, const std::string& data) {
    return cat({vlq(dt),
                {0xFF, type},
                vlq(static_cast<uint32_t>(data.size())),
                Bytes(data.begin(), data.end())});
}
inline Bytes end_of_track(uint32_t dt = 0) { return cat({vlq(dt), {0xFF, 0x2F, 0x00}}); }

}  // namespace fretloom::test
