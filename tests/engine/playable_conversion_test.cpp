// The playable fingering through a whole conversion: a fingering piece written as a MIDI
// file (tempo in a conductor track, note-offs giving the durations, strums spread over
// ticks), converted with --fingering=playable to the report, and its staves read back.
// What the report shows must be what the strategy places on the piece's own track, and
// as near the player's strings and frets, so the run's wiring (the strum window from the
// file's tempo, the durations kept for ringing strings, tuning and capo) is what the
// strategy tests assume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/conversion.h"
#include "support/fingering_fixture.h"
#include "support/fingering_pieces.h"

namespace fretloom::test {
namespace {

// The piece's notes as a format 1 file: a conductor track with the tempo, then one track
// with a note-on and a note-off (velocity 0) for each note.
Bytes midi_of(const FingeringPiece& piece) {
    struct Event {
        uint32_t tick;
        bool on;
        uint8_t key;
    };
    std::vector<Event> events;
    uint32_t tick = 0;
    for (std::size_t i = 0; i < piece.track.atoms.size(); ++i) {
        tick += piece.track.atoms[i].dt;
        const uint8_t key = piece.track.atoms[i].note;
        events.push_back({tick, true, key});
        events.push_back({tick + piece.track.durations[i], false, key});
    }
    // Note-offs first where they meet the next onsets, as a sequencer writes them.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : !a.on && b.on;
    });
    Bytes notes;
    uint32_t last = 0;
    for (const Event& e : events) {
        const Bytes ev = note_on(e.tick - last, e.key, e.on ? 80 : 0);
        notes.insert(notes.end(), ev.begin(), ev.end());
        last = e.tick;
    }
    const uint32_t usec =
        piece.tempo.changes.empty() ? 500000 : piece.tempo.changes[0].usec_per_quarter;
    const std::string tempo{static_cast<char>(usec >> 16), static_cast<char>(usec >> 8),
                            static_cast<char>(usec)};
    return MidiBuilder()
        .header(1, 2, static_cast<uint16_t>(piece.division))
        .track(cat({meta(0, 0x51, tempo), end_of_track()}))
        .track(cat({meta(0, 0x03, "guitar"), notes, end_of_track()}))
        .bytes();
}

// One column of a staff as the report prints it: (string, fret) of each note, strings
// from the highest.
using StaffColumn = std::vector<std::pair<int, int>>;

// Every note column of the report's staves, in order. A staff is six rows starting with
// '|' or '-'; a fret's digits start one character into its cell, at the same place on
// every row of the column.
std::vector<StaffColumn> read_staves(const std::string& report) {
    std::vector<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    const auto is_row = [](const std::string& l) {
        return !l.empty() && (l[0] == '|' || l[0] == '-');
    };
    std::vector<StaffColumn> columns;
    for (std::size_t i = 0; i + 6 <= lines.size();) {
        if (!std::all_of(lines.begin() + static_cast<long>(i),
                         lines.begin() + static_cast<long>(i + 6), is_row)) {
            ++i;
            continue;
        }
        std::size_t width = 0;
        for (int s = 0; s < 6; ++s) width = std::max(width, lines[i + s].size());
        for (std::size_t at = 0; at < width; ++at) {
            StaffColumn column;
            for (int s = 0; s < 6; ++s) {
                const std::string& row = lines[i + s];
                const auto digit = [&](std::size_t k) {
                    return k < row.size() && std::isdigit(static_cast<unsigned char>(row[k]));
                };
                if (!digit(at) || (at > 0 && digit(at - 1))) continue;
                int fret = row[at] - '0';
                if (digit(at + 1)) fret = fret * 10 + (row[at + 1] - '0');
                column.emplace_back(s, fret);
            }
            if (!column.empty()) columns.push_back(column);
        }
        i += 6;
    }
    return columns;
}

StaffColumn as_staff_column(const PlacedColumn& placed) {
    StaffColumn column;
    for (const NotePlacement& p : placed.notes)
        if (p.why == Unplaced::none) column.emplace_back(p.string, p.fret);
    std::sort(column.begin(), column.end());
    return column;
}

class PlayableConversion : public ::testing::TestWithParam<PieceFloor> {};

TEST_P(PlayableConversion, ReportShowsWhatTheStrategyPlaces) {
    const PieceFloor& c = GetParam();
    const FingeringPiece piece =
        read_fingering_piece(std::string(TEST_DATA_DIR) + "/fingering/" + c.file);

    RunSettings settings;
    settings.fingering = Fingering::playable;
    for (int s = piece.tuning.strings - 1; s >= 0; --s)
        settings.open_strings.push_back(piece.tuning.open[s]);
    settings.capo = piece.tuning.capo;
    const Conversion run = convert(midi_of(piece), settings);
    ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    EXPECT_EQ(run.text.find("Notes not placed:"), std::string::npos) << run.text;
    const std::vector<StaffColumn> shown = read_staves(run.text);

    PlayableStrategy strategy(piece.tuning);
    const auto placed = place_track(strategy, piece.track, piece.division, piece.tempo);
    ASSERT_EQ(shown.size(), placed.size()) << c.file << "\n" << run.text;

    // The player's notes, column by column as the piece writes them.
    std::vector<StaffColumn> truth;
    for (const FingeredNote& n : piece.truth) {
        if (truth.size() <= static_cast<std::size_t>(n.column)) truth.resize(n.column + 1);
        truth[n.column].emplace_back(n.string, n.fret);
    }
    ASSERT_EQ(shown.size(), truth.size()) << c.file << ": a strum split or chords merged";

    std::size_t exact = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i], as_staff_column(placed[i])) << c.file << ": column " << i;
        for (const auto& note : truth[i])
            exact += std::count(shown[i].begin(), shown[i].end(), note);
    }
    const double accuracy = static_cast<double>(exact) / static_cast<double>(piece.truth.size());
    std::printf("%s through MIDI: %zu of %zu notes on the player's string and fret (%.1f %%)\n",
                c.file, exact, piece.truth.size(), 100.0 * accuracy);
    EXPECT_GE(exact, c.exact) << c.file;
}

// Spread strums (the window from the tempo), ringing basses (the durations), drop D and
// a capo (the tuning settings), barres up the neck.
INSTANTIATE_TEST_SUITE_P(Pieces, PlayableConversion, ::testing::ValuesIn(pieces_through_midi()),
                         [](const auto& param) { return piece_test_name(param.param.file); });

// Seven tracks of their own notes (single notes and chords on three channels, from a
// fixed seed) and an empty one among them, behind a conductor track.
Bytes many_tracks() {
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    MidiBuilder file;
    file.header(1, 9, 96).track(cat({meta(0, 0x51, std::string("\x07\xA1\x20")), end_of_track()}));
    for (int t = 0; t < 8; ++t) {
        Bytes events = meta(0, 0x03, "part " + std::to_string(t));
        for (int column = 0; t != 4 && column < 300; ++column) {
            const uint8_t channel = static_cast<uint8_t>(column % 3);
            const uint32_t notes = next(4) == 0 ? 3 + next(3) : 1;
            std::vector<uint8_t> keys;
            for (uint32_t k = 0; k < notes; ++k)
                keys.push_back(static_cast<uint8_t>(40 + next(40)));
            for (std::size_t k = 0; k < keys.size(); ++k)
                events = cat({events, note_on(k == 0 ? 0 : next(3), keys[k], 80, channel)});
            for (std::size_t k = 0; k < keys.size(); ++k)
                events =
                    cat({events, note_on(k == 0 ? 24 + 24 * next(3) : 0, keys[k], 0, channel)});
        }
        file.track(cat({events, end_of_track()}));
    }
    return file.bytes();
}

// However many threads finger the tracks, and whichever tracks the run keeps, the output
// is the one of a track after another on one thread.
TEST(PlayableThreads, TracksSideBySideWriteWhatOneAfterAnotherDoes) {
    const Bytes file = many_tracks();
    std::vector<RunSettings> runs(5);
    runs[1].format = OutputFormat::json;
    runs[1].show_chord = 1;
    runs[2].tracks = {3, 5, 6, 9};
    runs[3].split_channels = true;
    runs[4].format = OutputFormat::ascii;
    runs[4].channels = 0x5;
    for (RunSettings settings : runs) {
        settings.fingering = Fingering::playable;
        settings.threads = 1;
        const Conversion alone = convert(file, settings);
        ASSERT_TRUE(alone.errors.empty()) << alone.errors.front();
        ASSERT_GT(alone.text.size(), 10000u);
        for (int16_t threads : {2, 3, 16}) {
            settings.threads = threads;
            const Conversion side_by_side = convert(file, settings);
            EXPECT_TRUE(side_by_side.errors.empty());
            EXPECT_TRUE(side_by_side.text == alone.text)
                << threads << " threads, format " << static_cast<int>(settings.format);
        }
    }
}

}  // namespace
}  // namespace fretloom::test
