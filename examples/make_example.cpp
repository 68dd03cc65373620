// Writes examples/little-tune.mid: the opening of a well-known folk melody (in the public
// domain) over a chord track, four bars at 96 ticks per quarter note.
//
//   c++ -std=c++20 -o make_example examples/make_example.cpp && ./make_example
//   examples/little-tune.mid

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void vlq(Bytes& out, uint32_t v) {
    Bytes tmp{static_cast<uint8_t>(v & 0x7F)};
    while (v >>= 7) tmp.insert(tmp.begin(), static_cast<uint8_t>(0x80 | (v & 0x7F)));
    out.insert(out.end(), tmp.begin(), tmp.end());
}

void meta(Bytes& out, uint8_t type, const std::string& text) {
    vlq(out, 0);
    out.insert(out.end(), {0xFF, type});
    vlq(out, static_cast<uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

struct Event {
    uint32_t at;  // absolute tick
    std::vector<uint8_t> keys;
    uint32_t length;
};

// Note on/off pairs for chords and single notes, in time order.
Bytes track(const std::string& name, uint8_t channel, uint8_t program,
            const std::vector<Event>& events) {
    Bytes t;
    meta(t, 0x03, name);
    vlq(t, 0);
    t.insert(t.end(), {static_cast<uint8_t>(0xC0 | channel), program});
    uint32_t now = 0;
    for (const Event& e : events) {
        for (std::size_t i = 0; i < e.keys.size(); ++i) {
            vlq(t, i == 0 ? e.at - now : 0);
            t.insert(t.end(), {static_cast<uint8_t>(0x90 | channel), e.keys[i], 80});
        }
        now = e.at;
        for (std::size_t i = 0; i < e.keys.size(); ++i) {
            vlq(t, i == 0 ? e.length : 0);
            t.insert(t.end(), {static_cast<uint8_t>(0x80 | channel), e.keys[i], 0});
        }
        now += e.length;
    }
    vlq(t, 0);
    t.insert(t.end(), {0xFF, 0x2F, 0x00});
    return t;
}

void chunk(Bytes& file, const char* id, const Bytes& body) {
    file.insert(file.end(), id, id + 4);
    uint32_t n = static_cast<uint32_t>(body.size());
    file.insert(file.end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                             static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
    file.insert(file.end(), body.begin(), body.end());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.mid\n", argv[0]);
        return 2;
    }
    const uint32_t q = 96;  // ticks per quarter note
    // E E F G | G F E D | C C D E | E. D D-
    const uint8_t melody[] = {64, 64, 65, 67, 67, 65, 64, 62, 60, 60, 62, 64};
    std::vector<Event> tune;
    for (uint32_t i = 0; i < 12; ++i) tune.push_back({i * q, {melody[i]}, q - 8});
    tune.push_back({12 * q, {64}, q + q / 2 - 8});
    tune.push_back({13 * q + q / 2, {62}, q / 2 - 4});
    tune.push_back({14 * q, {62}, 2 * q - 8});

    // Two chords a bar, voiced in the middle of the neck: C Am | F G | C Am | G C.
    const std::vector<uint8_t> c{64, 67, 72}, am{69, 72, 76}, f{65, 69, 72}, g{62, 67, 71};
    const std::vector<uint8_t> bars[] = {c, am, f, g, c, am, g, c};
    std::vector<Event> chords;
    for (uint32_t i = 0; i < 8; ++i) chords.push_back({i * 2 * q, bars[i], 2 * q - 8});

    Bytes tempo;
    meta(tempo, 0x03, "Little Tune");
    meta(tempo, 0x02, "Made for the FRETLOOM examples");
    vlq(tempo, 0);
    tempo.insert(tempo.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});  // 120 quarter notes a minute
    vlq(tempo, 0);
    tempo.insert(tempo.end(), {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});  // 4/4
    vlq(tempo, 0);
    tempo.insert(tempo.end(), {0xFF, 0x2F, 0x00});

    Bytes file;
    chunk(file, "MThd", {0x00, 0x01, 0x00, 0x03, 0x00, static_cast<uint8_t>(q)});
    chunk(file, "MTrk", tempo);
    chunk(file, "MTrk", track("Melody", 0, 24, tune));
    chunk(file, "MTrk", track("Chords", 1, 25, chords));

    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() ||
        std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
