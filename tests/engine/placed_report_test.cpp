// The report's staves drawn straight from a strategy's per-note placements
// (StaffReport::print_placed) against the same columns placed one by one and printed as
// cells (StaffReport::columns): the same text, whatever the placements hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/write/staff_report.h"
#include "support/conversion.h"
#include "support/placed_tracks.h"

namespace fretloom::test {
namespace {

const Tuning kStandard = tuning_of({40, 45, 50, 55, 59, 64});

// The report of one track of the columns, placed as given, printed either way.
std::string report_of(const HandTrack& h, int16_t width, bool from_placements) {
    // Everything here is new for each call, so the two printings of a case share only the track
    // and its placements.
    RunSettings s;
    s.tab_line_count = width;
    s.fingering = Fingering::playable;
    RecordingFrontend frontend(false);
    MemorySink sink;
    RunContext ctx(Program::tabcmd, s, frontend, sink);
    StaffReport report(ctx);
    const std::string filename = "placed.mid";
    const TempoMap tempo;
    report.begin_file(FileInfo{filename, 0, 1, 96, tempo, kStandard, Fingering::playable});
    // Without this the print_placed() branch would be run on a report that does not draw from
    // placements.
    EXPECT_TRUE(report.prints_placed());
    report.begin_track({0, -1, &h.track});
    // The placements of all columns laid end to end, in the order of the track's notes.
    std::vector<NotePlacement> per_note;
    for (const PlacedColumn& p : h.placed)
        per_note.insert(per_note.end(), p.notes.begin(), p.notes.end());
    // In batches of three columns, as the run hands them over in batches.
    for (std::size_t at = 0; at < h.columns.size(); at += 3) {
        // The last batch may be short: 14 columns go over as 3, 3, 3, 3 and 2.
        const std::size_t n = std::min<std::size_t>(3, h.columns.size() - at);
        // print_placed() gets the per-note array from the track's start for each batch, as it does
        // the atoms, while columns() gets placements that begin at the batch's own first column.
        if (from_placements)
            report.print_placed(h.columns.data() + at, n, h.track.atoms.data(), per_note.data());
        else
            report.columns(h.columns.data() + at, n, h.track.atoms.data(), h.placed.data() + at);
    }
    report.end_track();
    report.end_file();
    // Closed before the sink's text is taken, so that the finished report is compared.
    ctx.out.close();
    EXPECT_TRUE(frontend.errors.empty());
    return sink.text;
}

struct PlacedCase {
    const char* name;
    int16_t width;
    std::vector<HandColumn> columns;
    // Notes given a string but left out all the same (column index, note index, reason).
    std::vector<std::array<int, 3>> left_out_on_a_string = {};
};

// A quarter note (96 ticks) apart: a bar every four columns.
std::vector<HandColumn> quarters(const std::vector<std::vector<HandNote>>& notes) {
    // Column 5, for example, falls in bar 1 and comes 96 ticks after column 4; the first column
    // has no gap before it. The 96 must agree with the division given to begin_file(), and four
    // columns to a bar with the quarter notes.
    std::vector<HandColumn> columns;
    for (std::size_t i = 0; i < notes.size(); ++i)
        columns.push_back({static_cast<uint32_t>(i / 4), i == 0 ? 0u : 96u, notes[i]});
    return columns;
}

// String -1 means the note has no string; the reason and the pitch then stand in place of a fret.
const HandNote kHigh{-1, 0, Unplaced::too_high, 120};
const HandNote kNoString{-1, 0, Unplaced::no_string, 64};
const HandNote kLow{-1, 0, Unplaced::too_low, 20};

TEST(PlacedReport, DrawnFromThePlacementsAsFromTheirCells) {
    const std::vector<PlacedCase> cases = {
        {"single notes and chords over several lines", 10,
         quarters({{{0, 0}},
                   {{0, 3}, {1, 5}},
                   {{5, 0}, {4, 2}, {3, 2}, {2, 1}, {1, 0}, {0, 0}},
                   {{2, 12}},
                   {{3, 7}},
                   {{4, 22}, {0, 17}},
                   {{1, 1}},
                   {{5, 3}},
                   {{0, 5}},
                   {{2, 9}, {3, 9}},
                   {{4, 0}},
                   {{1, 10}},
                   {{0, 0}},
                   {{5, 12}}})},
        {"a later note on a string over an earlier one", 12,
         quarters({{{0, 3}, {0, 5}}, {{1, 1}}})},
        {"notes no string takes, listed after the track", 12,
         quarters({{{0, 3}, kNoString, {1, 1}}, {kHigh}, {kLow, {5, 0}}, {{2, 2}}, {kNoString}})},
        {"a column of notes none of which is shown shows the mark", 12,
         quarters({{{0, 3}}, {kHigh, kNoString}, {{1, 1}}, {kLow}, {{2, 2}}})},
        {"a note on a string but left out does not show",
         12,
         quarters({{{0, 3}, {1, 1}}, {{2, 5}}, {{3, 4}}}),
         {{1, 0, static_cast<int>(Unplaced::no_string)},
          {0, 1, static_cast<int>(Unplaced::too_high)}}},
        {"frets beyond 99 widen the rest of their line only", 6,
         quarters({{{0, 3}},
                   {{1, 100}},
                   {{2, 5}},
                   {{0, 123}, {5, 0}},
                   {{3, 2}},
                   {{4, 4}},
                   {{1, 1}},
                   {{0, 0}},
                   {{2, 2}},
                   {{0, 1}}})},
        {"a fret of -1 on a string and a string past the sixth", 12,
         quarters({{{0, -1}}, {{6, 3}}, {{6, 2}, {1, 2}}, {{0, 1}}})},
        {"a bar in the last column and one past a full line", 4,
         quarters({{{0, 1}},
                   {{0, 2}},
                   {{0, 3}},
                   {{0, 4}},
                   {{0, 5}},
                   {{0, 6}},
                   {{0, 7}},
                   {{0, 8}},
                   {{0, 9}},
                   {{0, 10}}})},
    };
    // Each case is printed both ways from one HandTrack, and the text made from cells serves as
    // the expected one.
    for (const PlacedCase& c : cases) {
        HandTrack h = hand_track("", kStandard, c.columns);
        // The reason is set on the finished placement, which keeps its string and fret. Such a
        // note must be left out because of its reason alone, which a check for string -1 would
        // miss.
        for (const auto& [column, note, why] : c.left_out_on_a_string)
            h.placed[static_cast<std::size_t>(column)].notes[static_cast<std::size_t>(note)].why =
                static_cast<Unplaced>(why);
        const std::string cells = report_of(h, c.width, false);
        EXPECT_EQ(report_of(h, c.width, true), cells) << c.name;
        // Two empty reports would also be equal, so the track's heading must be there.
        EXPECT_NE(cells.find("Track 1:"), std::string::npos) << c.name;
    }
}

}  // namespace
}  // namespace fretloom::test
