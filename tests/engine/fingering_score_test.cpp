// The fingering tools' scorer, and pieces of players' kinds fingered through MIDI and
// scored by it: a jazz melody in position, a distorted lead in its box, closed comping
// grips, a scale shifting up the neck, open strums (tests/data/pieces: each piece's JSON
// with the MIDI file tools/fingering/piece_to_midi.py writes from it).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fingering/fingering_piece.h"
#include "fingering/json_value.h"
#include "support/conversion.h"

namespace fretloom::test {
namespace {

using fingering::PlacedNote;

fingering::Piece two_notes_and_a_chord() {
    fingering::Piece piece;
    piece.open_low_to_high = {40, 45, 50, 55, 59, 64};
    // E4 on the B string, then G4 on the high E string, then a C chord's C3 E3 G3.
    piece.notes = {{0.0, 0.5, 64, 2, 5},
                   {0.5, 1.0, 67, 1, 3},
                   {1.0, 2.0, 48, 5, 3},
                   {1.0, 2.0, 52, 4, 2},
                   {1.0, 2.0, 55, 3, 0}};
    return piece;
}

TEST(FingeringScore, MatchesByPitchInTimeOrderAndCountsTheSameStringAndFret) {
    struct Case {
        const char* what;
        std::vector<PlacedNote> placed;
        std::size_t matched, exact;
        int max_span;
        std::size_t very_wide;
    } cases[] = {
        {"the player's own",
         {{0, 64, 2, 5}, {1, 67, 1, 3}, {2, 48, 5, 3}, {2, 52, 4, 2}, {2, 55, 3, 0}},
         5,
         5,
         1,
         0},
        {"open strings where the player fretted",
         {{0, 64, 1, 0}, {1, 67, 1, 3}, {2, 48, 5, 3}, {2, 52, 4, 2}, {2, 55, 3, 0}},
         5,
         4,
         1,
         0},
        {"a note left out, a note of no pitch of the player's",
         {{0, 64, 2, 5}, {1, 66, 1, 2}, {2, 48, 5, 3}, {2, 52, 4, 2}},
         3,
         3,
         1,
         0},
        {"a chord written in any order",
         {{0, 64, 2, 5}, {1, 67, 1, 3}, {2, 55, 3, 0}, {2, 48, 5, 3}, {2, 52, 4, 2}},
         5,
         5,
         1,
         0},
        {"a column wider than a hand",
         {{0, 64, 2, 5}, {1, 67, 1, 3}, {2, 48, 5, 3}, {2, 52, 6, 12}, {2, 55, 3, 0}},
         5,
         4,
         9,
         1},
    };
    const fingering::Piece piece = two_notes_and_a_chord();
    for (const Case& c : cases) {
        const fingering::Score s = fingering::score(piece, c.placed);
        EXPECT_EQ(s.notes, 5u) << c.what;
        EXPECT_EQ(s.matched, c.matched) << c.what;
        EXPECT_EQ(s.exact, c.exact) << c.what;
        EXPECT_EQ(s.max_span, c.max_span) << c.what;
        EXPECT_EQ(s.very_wide, c.very_wide) << c.what;
    }
    // The lowest fret of each note: all the player's but the E4, an open string there.
    EXPECT_EQ(fingering::score(piece, fingering::finger_lowest_fret(piece)).exact, 4u);
}

// A note matches only the earliest unmatched one of its pitch among the next few: a note
// played far from where the player has it matches nothing.
TEST(FingeringScore, ANoteFarFromItsPlaceMatchesNothing) {
    fingering::Piece piece;
    piece.open_low_to_high = {40, 45, 50, 55, 59, 64};
    for (int i = 0; i < 40; ++i) piece.notes.push_back({i * 0.5, i * 0.5 + 0.5, 60 + i % 2, 2, 1});
    piece.notes.push_back({20.0, 21.0, 72, 1, 8});
    std::vector<PlacedNote> placed = {{0, 72, 1, 8}};
    EXPECT_EQ(fingering::score(piece, placed).matched, 0u);
}

struct PlayerPiece {
    const char* name;
    std::size_t exact;  // floor: notes on the player's string and fret today
};

class PlayersPiece : public ::testing::TestWithParam<PlayerPiece> {};

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Converted from its MIDI file as tabcmd --fingering=playable --format=json does, every
// note kept, no column wider than a hand, and no fewer notes on the player's string and
// fret than today.
TEST_P(PlayersPiece, FingeredThroughMidiAsThePlayerDoes) {
    const PlayerPiece& c = GetParam();
    const std::string base = std::string(TEST_DATA_DIR) + "/pieces/" + c.name;
    const fingering::Piece piece = fingering::read_piece(base + ".json");
    const std::string midi = read_all(base + ".mid");
    ASSERT_FALSE(midi.empty()) << base;

    RunSettings settings;
    settings.fingering = Fingering::playable;
    settings.format = OutputFormat::json;
    settings.open_strings = piece.open_low_to_high;
    settings.capo = static_cast<int16_t>(piece.capo);
    const Conversion run = convert(Bytes(midi.begin(), midi.end()), settings);
    ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    const json::JsonValue doc = json::parse_json(run.text);
    std::vector<PlacedNote> placed;
    for (const json::JsonValue& track : doc["tracks"].array) {
        EXPECT_TRUE(track["unplaced"].array.empty()) << c.name;
        for (const json::JsonValue& n : track["notes"].array)
            placed.push_back({static_cast<std::size_t>(n["column"].as_int()), n["pitch"].as_int(),
                              n["string"].as_int(), n["fret"].as_int()});
    }
    const fingering::Score s = fingering::score(piece, placed);
    std::printf("%s: %zu of %zu notes on the player's string and fret (%.1f %%)\n", c.name, s.exact,
                s.notes, 100.0 * s.accuracy());
    EXPECT_EQ(s.matched, s.notes) << c.name;
    EXPECT_EQ(s.very_wide, 0u) << c.name;
    EXPECT_GE(s.exact, c.exact) << c.name;
    // The same notes fingered in the process from the piece's JSON alone.
    const fingering::Score direct =
        fingering::score(piece, fingering::finger_playable(piece, cost::PositionCosts{}));
    EXPECT_EQ(direct.exact, s.exact) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Pieces, PlayersPiece,
                         ::testing::Values(PlayerPiece{"jazz_melody_in_position", 21},
                                           PlayerPiece{"distorted_lead_box", 30},
                                           PlayerPiece{"closed_comping_up_the_neck", 96},
                                           PlayerPiece{"scale_shifting_up", 30},
                                           PlayerPiece{"open_strums", 128}),
                         [](const auto& param) {
                             std::string name = param.param.name;
                             std::erase(name, '_');
                             return name;
                         });

}  // namespace
}  // namespace fretloom::test
