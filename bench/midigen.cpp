// Writes a large Standard MIDI File for the benchmark: NOTES note-ons spread over TRACKS
// tracks, from a fixed seed, so that every run of the benchmark reads the same bytes.
//
//   midigen NOTES TRACKS SEED OUT.mid
//
// The file is format 1. The first track carries the tempo and time signature and a tempo
// change now and then; every track has a name, an instrument and a program change. Notes
// come as single notes and chords (several note-ons at delta 0), each followed by its
// note-offs, written with running status wherever the status repeats: half the note-offs
// are 0x80 events, half note-ons with velocity 0. Controller and pitch-wheel events and
// lyric and marker texts are mixed in, and a few keys fall below or above the fretboard.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// xorshift64*: small, fast and the same on every platform.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
    }
    uint32_t below(uint32_t n) { return next() % n; }

private:
    uint64_t state_;
};

class TrackWriter {
public:
    void delta(uint32_t v) {
        uint8_t tmp[5];
        int n = 0;
        tmp[n++] = static_cast<uint8_t>(v & 0x7F);
        while (v >>= 7) tmp[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
        while (n) body.push_back(tmp[--n]);
    }
    // A channel event; the status byte is left out when it repeats (running status).
    void channel(uint32_t dt, uint8_t status, uint8_t a, int b = -1) {
        delta(dt);
        if (status != running_) body.push_back(status);
        running_ = status;
        body.push_back(a);
        if (b >= 0) body.push_back(static_cast<uint8_t>(b));
    }
    // A meta event; it ends running status.
    void meta(uint32_t dt, uint8_t type, const Bytes& data) {
        delta(dt);
        body.push_back(0xFF);
        body.push_back(type);
        delta(static_cast<uint32_t>(data.size()));
        body.insert(body.end(), data.begin(), data.end());
        running_ = 0;
    }
    void text(uint32_t dt, uint8_t type, const std::string& s) {
        meta(dt, type, Bytes(s.begin(), s.end()));
    }

    Bytes body;

private:
    uint8_t running_ = 0;
};

void put32(std::FILE* f, uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    std::fwrite(b, 1, 4, f);
}

void put16(std::FILE* f, uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    std::fwrite(b, 1, 2, f);
}

// Intervals of the chords the generator plays: major, minor, seventh, minor seventh, and
// two shapes that name no chord.
const std::vector<std::vector<int>> kShapes = {
    {0, 4, 7}, {0, 3, 7}, {0, 4, 7, 10}, {0, 3, 7, 10}, {0, 7}, {0, 5, 12},
};

Bytes make_track(Random& rng, uint32_t index, uint64_t notes, bool conductor) {
    TrackWriter t;
    const uint8_t ch = static_cast<uint8_t>(index % 16);
    t.text(0, 0x03, "Generated track " + std::to_string(index + 1));
    t.text(0, 0x04, "Acoustic Guitar");
    if (conductor) {
        t.meta(0, 0x51, {0x07, 0xA1, 0x20});        // 120 beats per minute
        t.meta(0, 0x58, {0x04, 0x02, 0x18, 0x08});  // 4/4
        t.text(0, 0x01, "Benchmark input, seed " + std::to_string(rng.next()));
    }
    t.channel(0, static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(24 + index % 8));

    static const uint32_t gaps[] = {0, 0, 12, 24, 48};
    static const uint32_t lengths[] = {24, 48, 48, 96, 192};
    uint64_t written = 0;
    uint64_t group = 0;
    uint8_t keys[8];
    while (written < notes) {
        // A single note three times in five, otherwise a chord.
        std::size_t count = 1;
        int root = 40 + static_cast<int>(rng.below(40));  // a few lie below the low E
        if (rng.below(5) >= 3) {
            const std::vector<int>& shape =
                kShapes[rng.below(static_cast<uint32_t>(kShapes.size()))];
            count = shape.size();
            for (std::size_t i = 0; i < count; ++i) keys[i] = static_cast<uint8_t>(root + shape[i]);
        } else {
            keys[0] = static_cast<uint8_t>(rng.below(50) == 0 ? 100 + rng.below(20) : root + 12);
        }
        if (count > notes - written) count = static_cast<std::size_t>(notes - written);

        const uint8_t on = static_cast<uint8_t>(0x90 | ch);
        for (std::size_t i = 0; i < count; ++i)
            t.channel(i == 0 ? gaps[rng.below(5)] : 0, on, keys[i],
                      64 + static_cast<int>(rng.below(60)));
        written += count;

        if (rng.below(40) == 0) t.channel(0, static_cast<uint8_t>(0xB0 | ch), 64, 127);  // sustain
        if (rng.below(60) == 0)
            t.channel(0, static_cast<uint8_t>(0xE0 | ch), 0, 0x40 + rng.below(8));

        const bool explicit_off = rng.below(2) == 0;
        uint32_t length = lengths[rng.below(5)];
        for (std::size_t i = 0; i < count; ++i) {
            if (explicit_off)
                t.channel(i == 0 ? length : 0, static_cast<uint8_t>(0x80 | ch), keys[i], 64);
            else
                t.channel(i == 0 ? length : 0, on, keys[i], 0);
        }

        ++group;
        if (conductor && group % 1000 == 0)
            t.meta(0, 0x51, {0x07, static_cast<uint8_t>(rng.below(256)), 0x20});
        if (group % 500 == 0) t.text(0, 0x05, "la la " + std::to_string(group));
        if (group % 2000 == 0) t.text(0, 0x06, "Section " + std::to_string(group / 2000));
    }
    t.meta(0, 0x2F, {});
    return std::move(t.body);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s NOTES TRACKS SEED OUT.mid\n", argv[0]);
        return 2;
    }
    const uint64_t notes = std::strtoull(argv[1], nullptr, 10);
    const unsigned long tracks = std::strtoul(argv[2], nullptr, 10);
    const uint64_t seed = std::strtoull(argv[3], nullptr, 10);
    if (tracks < 1 || tracks > 32767) {
        std::fprintf(stderr, "%s: TRACKS must be 1 to 32767\n", argv[0]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[4], "wb");
    if (!out) {
        std::perror(argv[4]);
        return 1;
    }
    std::fwrite("MThd", 1, 4, out);
    put32(out, 6);
    put16(out, 1);
    put16(out, static_cast<uint16_t>(tracks));
    put16(out, 96);

    Random rng(seed);
    for (unsigned long i = 0; i < tracks; ++i) {
        // The notes are shared out evenly; the first tracks take the remainder.
        uint64_t share = notes / tracks + (i < notes % tracks ? 1 : 0);
        Bytes body = make_track(rng, static_cast<uint32_t>(i), share, i == 0);
        std::fwrite("MTrk", 1, 4, out);
        put32(out, static_cast<uint32_t>(body.size()));
        std::fwrite(body.data(), 1, body.size(), out);
    }
    if (std::fclose(out) != 0) {
        std::perror(argv[4]);
        return 1;
    }
    return 0;
}
