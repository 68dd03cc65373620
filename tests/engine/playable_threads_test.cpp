// The playable fingering on several threads: the tab is a function of the file and the
// options alone. Generated files of long tracks (phrases in a position, power-chord riffs,
// closed seventh chords, strums, drones over a melody, rests) give the same bytes on 1, 2,
// 3 and 8 threads, and so does their MusicXML; a worker that runs out of memory hands its
// track back and the run goes on, failing only when the run's own thread cannot finger a
// track.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "engine/place/playable/fingering_scheduler.h"
#include "support/conversion.h"
#include "support/fingering_fixture.h"

namespace fretloom::test {
namespace {

// xorshift64*: the same numbers on every platform.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t below(uint32_t n) {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32) % n;
    }

private:
    uint64_t state_;
};

// One track of about `notes` notes, passage after passage, each note-on followed by its
// note-offs at the note's length (division 96).
Bytes generated_track(Random& rng, uint32_t notes, uint8_t channel) {
    static const int kMajor[] = {0, 2, 4, 5, 7, 9, 11};
    static const int kSevenths[][4] = {{0, 4, 7, 11}, {0, 3, 7, 10}, {0, 4, 7, 10}, {0, 3, 6, 10}};
    Bytes events = meta(0, 0x03, "generated");
    uint32_t written = 0, rest = 0;
    const auto add = [&](const Bytes& event) {
        events.insert(events.end(), event.begin(), event.end());
    };
    const auto column = [&](const std::vector<uint8_t>& keys, uint32_t spread, uint32_t length) {
        for (std::size_t k = 0; k < keys.size(); ++k)
            add(note_on(k == 0 ? rest : spread, keys[k], 90, channel));
        for (std::size_t k = 0; k < keys.size(); ++k)
            add(note_on(k == 0 ? length : 0, keys[k], 0, channel));
        written += static_cast<uint32_t>(keys.size());
        rest = 0;
    };
    while (written < notes) {
        const uint32_t kind = rng.below(6);
        const uint32_t length = 12 + rng.below(4) * 12;
        if (kind == 0) {  // a scale run in a position up the neck
            const int tonic = 52 + static_cast<int>(rng.below(14));
            int degree = static_cast<int>(rng.below(7));
            for (uint32_t i = 0, n = 8 + rng.below(40); i < n; ++i) {
                degree = std::max(0, std::min(13, degree + static_cast<int>(rng.below(5)) - 2));
                column({static_cast<uint8_t>(tonic + kMajor[degree % 7] + 12 * (degree / 7))}, 0,
                       length);
            }
        } else if (kind == 1) {  // a riff of power chords, palm-muted roots between
            for (uint32_t i = 0, n = 4 + rng.below(16); i < n; ++i) {
                const uint8_t root = static_cast<uint8_t>(40 + rng.below(12));
                if (rng.below(3) == 0)
                    column({root}, 0, length);
                else if (rng.below(2) == 0)
                    column({root, static_cast<uint8_t>(root + 7)}, 0, length);
                else
                    column({root, static_cast<uint8_t>(root + 7), static_cast<uint8_t>(root + 12)},
                           0, length);
            }
        } else if (kind == 2) {  // closed seventh chords, no pitch class twice
            for (uint32_t i = 0, n = 8 + rng.below(12); i < n; ++i) {
                const int root = 45 + static_cast<int>(rng.below(12));
                const int* shape = kSevenths[rng.below(4)];
                column(
                    {static_cast<uint8_t>(root + shape[0]), static_cast<uint8_t>(root + shape[1]),
                     static_cast<uint8_t>(root + shape[2]), static_cast<uint8_t>(root + shape[3])},
                    0, 2 * length);
            }
        } else if (kind == 3) {  // strummed open chords, spread over a few ticks
            static const uint8_t kChords[][6] = {{40, 47, 52, 56, 59, 64},
                                                 {45, 52, 57, 61, 64, 0},
                                                 {43, 47, 50, 55, 59, 67},
                                                 {48, 52, 55, 60, 64, 0}};
            for (uint32_t i = 0, n = 4 + rng.below(12); i < n; ++i) {
                const uint8_t* chord = kChords[rng.below(4)];
                std::vector<uint8_t> keys;
                for (int k = 0; k < 6 && chord[k]; ++k) keys.push_back(chord[k]);
                column(keys, rng.below(3), 48);
            }
        } else if (kind == 4) {  // a melody under and over an open treble string
            const uint8_t drone = rng.below(2) ? 64 : 59;
            for (uint32_t i = 0, n = 4 + rng.below(12); i < n; ++i)
                column({static_cast<uint8_t>(50 + rng.below(24)), drone}, 0, length);
        } else {  // anything: single notes and clusters, some off the neck
            for (uint32_t i = 0, n = 4 + rng.below(20); i < n; ++i) {
                std::vector<uint8_t> keys;
                for (uint32_t k = 0, m = 1 + rng.below(rng.below(4) == 0 ? 8 : 2); k < m; ++k)
                    keys.push_back(static_cast<uint8_t>(rng.below(50) == 0 ? 100 + rng.below(20)
                                                                           : 36 + rng.below(50)));
                column(keys, 0, length);
            }
        }
        // Now and then a rest: a half note or more ends a phrase and frees the hand.
        rest = rng.below(3) == 0 ? 48 + rng.below(300) : 0;
    }
    add(end_of_track());
    return events;
}

// A format 1 file of `tracks` tracks of 2,000 to 40,000 notes each behind a conductor.
Bytes generated_file(uint64_t seed, int tracks) {
    Random rng(seed);
    MidiBuilder file;
    file.header(1, static_cast<uint16_t>(tracks + 1), 96)
        .track(cat({meta(0, 0x51, std::string("\x07\xA1\x20")), end_of_track()}));
    for (int t = 0; t < tracks; ++t)
        file.track(generated_track(rng, 2000 + rng.below(38001), static_cast<uint8_t>(t % 9)));
    return file.bytes();
}

// The conversion of `file` on 2, 3 and 8 threads gives the bytes it gives on one.
void expect_same_on_any_threads(const Bytes& file, RunSettings settings, uint64_t seed) {
    settings.threads = 1;
    const Conversion alone = convert(file, settings);
    ASSERT_TRUE(alone.errors.empty()) << alone.errors.front();
    for (int16_t threads : {2, 3, 8}) {
        settings.threads = threads;
        const Conversion shared = convert(file, settings);
        EXPECT_TRUE(shared.errors.empty());
        EXPECT_TRUE(shared.text == alone.text) << "seed " << seed << ", " << threads << " threads";
    }
}

TEST(PlayableThreads, GeneratedTracksFingerTheSameOnAnyNumberOfThreads) {
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        const Bytes file = generated_file(seed, 3 + static_cast<int>(seed % 4));
        RunSettings settings;
        settings.fingering = Fingering::playable;
        settings.format = seed % 2 ? OutputFormat::json : OutputFormat::report;
        expect_same_on_any_threads(file, settings, seed);
    }
}

// MusicXML on several threads (tracks timed three at a time, the measures laid out and
// written in stretches by workers, written in order): the same bytes on any number.
TEST(PlayableThreads, MusicXmlIsTheSameOnAnyNumberOfThreads) {
    for (uint64_t seed = 5; seed <= 6; ++seed) {
        const Bytes file = generated_file(seed, 2 + static_cast<int>(seed % 3));
        RunSettings settings;
        settings.fingering = Fingering::playable;
        settings.format = OutputFormat::musicxml;
        settings.show_chord = seed % 2;
        expect_same_on_any_threads(file, settings, seed);
    }
}

// The fixture pieces in standard tuning, as the tracks of one run.
struct Tracks {
    std::vector<FingeringPiece> pieces;
    std::vector<TrackNotes> notes;
    std::vector<std::vector<NotePlacement>> alone;  // each fingered by a searcher of its own
};

Tracks fixture_tracks() {
    Tracks t;
    for (const char* file : {"open_chords.txt", "box_solo.txt", "power_chord_riff.txt",
                             "jazz_shells.txt", "treble_drones.txt", "bossa_nova.txt"})
        t.pieces.push_back(read_fingering_piece(std::string(TEST_DATA_DIR) + "/fingering/" + file));
    for (const FingeringPiece& piece : t.pieces) {
        t.notes.push_back(TrackNotes{piece.track, piece.division, piece.tempo});
        t.alone.push_back(FingeringSearch(playable_tuning(0, {}, 0, 0)).finger(t.notes.back()));
    }
    return t;
}

bool same(const std::vector<NotePlacement>& a, const std::vector<NotePlacement>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].string != b[i].string || a[i].fret != b[i].fret || a[i].why != b[i].why ||
            a[i].pitch != b[i].pitch)
            return false;
    return true;
}

// Waits (a few seconds at most) for `done`.
void wait_for(const std::atomic<bool>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The one worker of two threads fails on the track it takes (the run's thread waits for
// that before its own first track): it hands the track back and stops, and the run's
// thread fingers every track as it would alone.
TEST(FingeringScheduler, AWorkerOutOfMemoryHandsItsTrackBackAndStops) {
    const Tracks t = fixture_tracks();
    const Tuning standard = playable_tuning(0, {}, 0, 0);
    std::atomic<bool> worker_failed{false};
    std::atomic<int> worker_calls{0};
    FingeringScheduler scheduler(standard, t.notes.data(), t.notes.size(), 2,
                                 [&](std::size_t, bool worker) {
                                     if (worker) {
                                         ++worker_calls;
                                         worker_failed = true;
                                         throw std::bad_alloc();
                                     }
                                     wait_for(worker_failed);
                                 });
    FingeringSearch own(standard);
    for (std::size_t i = 0; i < t.notes.size(); ++i)
        EXPECT_TRUE(same(scheduler.take(i, own), t.alone[i])) << "track " << i;
    EXPECT_EQ(worker_calls, 1);
    EXPECT_EQ(scheduler.workers_running(), 0u);
}

// Workers failing on some tracks, on more threads than tracks: the others and the run's
// thread finger the rest, each track as alone.
TEST(FingeringScheduler, TracksHandedBackAreFingeredAsAlone) {
    const Tracks t = fixture_tracks();
    const Tuning standard = playable_tuning(0, {}, 0, 0);
    for (unsigned threads : {3u, 4u, 8u}) {
        std::atomic<int> failures{0};
        FingeringScheduler scheduler(standard, t.notes.data(), t.notes.size(), threads,
                                     [&](std::size_t index, bool worker) {
                                         if (worker && index % 2 == 1) {
                                             ++failures;
                                             throw std::bad_alloc();
                                         }
                                     });
        FingeringSearch own(standard);
        for (std::size_t i = 0; i < t.notes.size(); ++i)
            EXPECT_TRUE(same(scheduler.take(i, own), t.alone[i]))
                << threads << " threads, track " << i;
        EXPECT_LE(failures, static_cast<int>(threads) - 1);
    }
}

// The run's thread out of memory stops the workers and tries once more; only when that
// fails too does the failure reach the run (which says "Memory exhausted!").
TEST(FingeringScheduler, TheRunFailsOnlyWhenItsOwnThreadCannotGoOn) {
    const Tracks t = fixture_tracks();
    const Tuning standard = playable_tuning(0, {}, 0, 0);
    {
        std::atomic<int> own_calls{0};
        FingeringScheduler scheduler(standard, t.notes.data(), t.notes.size(), 4,
                                     [&](std::size_t index, bool worker) {
                                         if (!worker && index == 0 && own_calls++ == 0)
                                             throw std::bad_alloc();
                                     });
        FingeringSearch own(standard);
        for (std::size_t i = 0; i < t.notes.size(); ++i)
            EXPECT_TRUE(same(scheduler.take(i, own), t.alone[i])) << "track " << i;
        EXPECT_EQ(scheduler.workers_running(), 0u);
    }
    {
        FingeringScheduler scheduler(standard, t.notes.data(), t.notes.size(), 4,
                                     [&](std::size_t, bool worker) {
                                         if (!worker) throw std::bad_alloc();
                                     });
        FingeringSearch own(standard);
        EXPECT_THROW(scheduler.take(0, own), std::bad_alloc);
    }
}

}  // namespace
}  // namespace fretloom::test
