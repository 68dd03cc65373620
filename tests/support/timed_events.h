// A track's events written at absolute ticks, for fixtures about time: notes with their
// lengths, meters, keys, tempos, the pitch wheel. track() sorts them (at one tick: note-offs,
// then meta and controller events, then note-ons) and writes the delta times.
//
//   Bytes file = MidiBuilder().header(0, 1, 96)
//                    .track(TimedEvents().meter(0, 3, 2).note(0, 96, 60).track())
//                    .bytes();
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "support/midi_builder.h"

namespace fretloom::test {

class TimedEvents {
public:
    TimedEvents& note(uint32_t tick, uint32_t length, uint8_t key, uint8_t channel = 0,
                      uint8_t velocity = 64) {
        add(tick, 3, {static_cast<uint8_t>(0x90 | channel), key, velocity});
        add(tick + length, 0, {static_cast<uint8_t>(0x80 | channel), key, 0x40});
        return *this;
    }
    // Several notes at one tick, of one length.
    TimedEvents& chord(uint32_t tick, uint32_t length, std::initializer_list<uint8_t> keys) {
        for (uint8_t k : keys) note(tick, length, k);
        return *this;
    }
    // A time signature: `denominator_power` 2 is a quarter note (the file's own field).
    TimedEvents& meter(uint32_t tick, uint8_t numerator, uint8_t denominator_power) {
        return raw(tick, {0xFF, 0x58, 0x04, numerator, denominator_power, 24, 8});
    }
    TimedEvents& key(uint32_t tick, int8_t fifths, bool minor = false) {
        return raw(tick, {0xFF, 0x59, 0x02, static_cast<uint8_t>(fifths),
                          minor ? uint8_t{1} : uint8_t{0}});
    }
    TimedEvents& tempo(uint32_t tick, uint32_t usec_per_quarter) {
        return raw(tick, {0xFF, 0x51, 0x03, static_cast<uint8_t>(usec_per_quarter >> 16),
                          static_cast<uint8_t>(usec_per_quarter >> 8),
                          static_cast<uint8_t>(usec_per_quarter)});
    }
    TimedEvents& text(uint32_t tick, uint8_t type, const std::string& text) {
        Bytes b{0xFF, type};
        Bytes len = vlq(static_cast<uint32_t>(text.size()));
        b.insert(b.end(), len.begin(), len.end());
        b.insert(b.end(), text.begin(), text.end());
        return raw(tick, b);
    }
    // The wheel at `value`, -8192 to 8191 (0 at rest).
    TimedEvents& wheel(uint32_t tick, int value, uint8_t channel = 0) {
        const int v = value + 8192;
        return raw(tick, {static_cast<uint8_t>(0xE0 | channel), static_cast<uint8_t>(v & 0x7F),
                          static_cast<uint8_t>(v >> 7 & 0x7F)});
    }
    TimedEvents& controller(uint32_t tick, uint8_t number, uint8_t value, uint8_t channel = 0) {
        return raw(tick, {static_cast<uint8_t>(0xB0 | channel), number, value});
    }
    // Registered parameter 0: the wheel's range, in semitones.
    TimedEvents& bend_range(uint32_t tick, uint8_t semitones, uint8_t channel = 0) {
        return controller(tick, 101, 0, channel)
            .controller(tick, 100, 0, channel)
            .controller(tick, 6, semitones, channel);
    }
    // Any event's bytes (status first), at a tick.
    TimedEvents& raw(uint32_t tick, const Bytes& bytes) {
        add(tick, 1, bytes);
        return *this;
    }

    // The track's events with delta times, and its end (at `end_tick` or the last event).
    Bytes track(uint32_t end_tick = 0) const {
        std::vector<Event> sorted = events_;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) {
            return std::tie(a.tick, a.order) < std::tie(b.tick, b.order);
        });
        Bytes out;
        uint32_t at = 0;
        for (const Event& e : sorted) {
            Bytes dt = vlq(e.tick - at);
            out.insert(out.end(), dt.begin(), dt.end());
            out.insert(out.end(), e.bytes.begin(), e.bytes.end());
            at = e.tick;
        }
        Bytes end = end_of_track(end_tick > at ? end_tick - at : 0);
        out.insert(out.end(), end.begin(), end.end());
        return out;
    }

private:
    struct Event {
        uint32_t tick;
        int order;
        Bytes bytes;
    };
    void add(uint32_t tick, int order, const Bytes& bytes) {
        events_.push_back({tick, order, bytes});
    }
    std::vector<Event> events_;
};

// At 96 ticks a quarter: 4/4, then 3/4 from bar 2 and 4/4 again from bar 3, holding a
// whole note, a dotted half and a whole note; then a bar of silence and a last whole note.
inline TimedEvents changing_meters() {
    constexpr uint32_t q = 96;
    TimedEvents e;
    e.meter(0, 4, 2).meter(4 * q, 3, 2).meter(7 * q, 4, 2);
    e.note(0, 4 * q, 52).note(4 * q, 3 * q, 55).note(7 * q, 4 * q, 57).note(15 * q, 4 * q, 59);
    return e;
}

}  // namespace fretloom::test
