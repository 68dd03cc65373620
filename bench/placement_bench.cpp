// The placement stage on its own: the classic and the playable strategy on one generated
// track of NOTES notes (single notes and chords, some strummed, with durations), timed
// over the columns a run walks. Prints the time per note of each and their ratio; a
// figure to read, never a check.
//
//   cmake --build build --target placement_bench && build/placement_bench 100000 1000000

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/arrange/columns.h"
#include "engine/place/classic_placement.h"
#include "engine/place/playable/playable_fingering.h"

namespace {

using namespace fretloom;

// A guitar-like track: three columns in five a single note, the others triads and seventh
// chords, half of those spread as a strum; from a fixed seed.
track_node generated_track(uint32_t notes) {
    uint64_t state = 0x2545F4914F6CDD1Dull;
    auto next = [&state](uint32_t n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state % n);
    };
    static const int kChords[][4] = {{0, 4, 7, -1}, {0, 3, 7, -1}, {0, 4, 7, 10}, {0, 7, 12, -1}};
    static const uint32_t kGaps[] = {120, 240, 240, 480};
    track_node track;
    track.atoms.reserve(notes);
    track.durations.reserve(notes);
    while (track.atoms.size() < notes) {
        const uint32_t gap = track.atoms.empty() ? 0 : kGaps[next(4)];
        const int root = 40 + static_cast<int>(next(30));
        const uint32_t length = kGaps[next(4)];
        if (next(5) < 3) {
            track.atoms.push_back({gap, static_cast<uint8_t>(root + 12), 0, ' '});
            track.durations.push_back(length);
            continue;
        }
        const int* chord = kChords[next(4)];
        const uint32_t spread = next(2) ? 6 : 0;
        for (int i = 0; i < 4 && chord[i] >= 0 && track.atoms.size() < notes; ++i) {
            track.atoms.push_back(
                {i == 0 ? gap : spread, static_cast<uint8_t>(root + chord[i]), 0, ' '});
            track.durations.push_back(length);
        }
    }
    return track;
}

double seconds_to_place(PlacementStrategy& strategy, const track_node& track) {
    const TempoMap tempo;
    const TrackNotes notes{track, 480, tempo};
    const auto start = std::chrono::steady_clock::now();
    strategy.begin_track(notes);
    ColumnBuilder columns(track, 480, strategy.column_window(notes));
    PlacedColumn placed;
    Column column;
    long checksum = 0;
    while (columns.next(column)) {
        strategy.place(column, track.atoms.data(), placed);
        if (!placed.notes.empty()) checksum += placed.notes[0].fret;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (checksum == 42) std::puts("");  // keeps the loop's work observable
    return took.count();
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("| notes | classic ns/note | playable ns/note | playable / classic |\n");
    std::printf("|---:|---:|---:|---:|\n");
    for (int a = 1; a < argc; ++a) {
        const uint32_t notes = static_cast<uint32_t>(std::strtoul(argv[a], nullptr, 10));
        const track_node track = generated_track(notes);
        ClassicStrategy classic(tuned_note_vect(0, 0), 0, false, 26, 480);
        PlayableStrategy playable(playable_tuning(0, {}, 0, 0));
        const double c = seconds_to_place(classic, track);
        const double p = seconds_to_place(playable, track);
        std::printf("| %u | %.1f | %.1f | %.2fx |\n", notes, c * 1e9 / notes, p * 1e9 / notes,
                    p / c);
    }
    return 0;
}
