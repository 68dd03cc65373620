// Writes the fuzzer's seed corpus (seeds.h), each input behind the four bytes that choose
// its run (fuzz_settings.h).
//
//   fuzz_seeds DIR

#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_settings.h"
#include "fuzz/seeds.h"

using fretloom::fuzz::Seed;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    int written = 0;
    for (const Seed& seed : fretloom::fuzz::seeds()) {
        // The harness reads this prefix back through settings_from, so it must come before the
        // MIDI bytes.
        auto prefix = fretloom::fuzz::settings_bytes(seed.program, seed.settings);
        std::string path = std::string(argv[1]) + "/" + seed.name;
        // Binary mode keeps the bytes as they are on platforms that translate line ends.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // The checks run in order and stop at the first failure. An empty seed skips the second
        // write and leaves a file of settings alone; fclose comes last because buffered bytes may
        // fail only then.
        if (!f || std::fwrite(prefix.data(), 1, prefix.size(), f) != prefix.size() ||
            (!seed.midi.empty() &&
             std::fwrite(seed.midi.data(), 1, seed.midi.size(), f) != seed.midi.size()) ||
            std::fclose(f) != 0) {
            std::perror(path.c_str());
            return 1;
        }
        ++written;
    }
    std::printf("%d seeds in %s\n", written, argv[1]);
    return 0;
}
