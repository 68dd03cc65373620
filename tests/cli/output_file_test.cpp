// `-n FILE` over a file that already exists: when tabcmd ends, the file holds the report
// and nothing of what was there, however long that was, and naming the input itself
// empties it before it is read, as creating the file always did.
#include <gtest/gtest.h>

#include <string>

#include "support/midi_builder.h"
#include "support/process.h"

namespace fretloom::test {
namespace {

Bytes tune() {
    Bytes notes;
    for (int i = 0; i < 60; ++i)
        notes = cat({notes, note_on(48, static_cast<uint8_t>(52 + i % 20))});
    return MidiBuilder().header(0, 1, 96).track(notes).bytes();
}

TEST(OutputFile, WrittenOverHoldsTheReportAlone) {
    TempDir dir;
    const std::string midi = dir.write("tune.mid", tune());
    const ProcessResult fresh = run_tabcmd({"-n", dir.file("fresh.txt"), midi});
    ASSERT_EQ(fresh.status, 1);
    const std::string report = read_file(dir.file("fresh.txt"));
    ASSERT_GT(report.size(), 1000u);
    // Longer and shorter than the report, and an unreadable input (the report then holds
    // only what was written before the error).
    for (const std::size_t before : {report.size() * 3, report.size() / 2, std::size_t{1}}) {
        const std::string out = dir.write("out.txt", std::string(before, 'x'));
        EXPECT_EQ(run_tabcmd({"-n", out, midi}).status, 1);
        EXPECT_EQ(read_file(out), report) << before;
        dir.write("out.txt", std::string(before, 'x'));
        const ProcessResult missing = run_tabcmd({"-n", out, dir.file("missing.mid")});
        EXPECT_EQ(missing.status, 255);
        EXPECT_EQ(read_file(out), "") << before;
    }
}

TEST(OutputFile, TheInputItselfIsEmptiedBeforeItIsRead) {
    TempDir dir;
    for (const bool output_first : {true, false}) {
        const std::string midi = dir.write("tune.mid", tune());
        const ProcessResult r =
            output_first ? run_tabcmd({"-n", midi, midi}) : run_tabcmd({midi, "-n", midi});
        EXPECT_EQ(r.status, 255);
        EXPECT_NE((r.out + r.err).find("Can't read MIDI file header"), std::string::npos);
        EXPECT_EQ(read_file(midi), "");
    }
}

}  // namespace
}  // namespace fretloom::test
