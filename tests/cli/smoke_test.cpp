/*
 * Two quick checks that the program works at all: -v alone prints the version text and exits 0,
 * and a one-note MIDI file built in memory converts to a staff line showing 0.
 */
#include <gtest/gtest.h>

#include "support/conversion.h"
#include "support/process.h"

namespace fretloom::test {
namespace {

TEST(TabcmdProcess, VersionAloneExitsZero) {
    ProcessResult r = run_tabcmd({"-v"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\nThis is version 1.7 of FRETLOOM, completed 05/18/95.\n");
}

TEST(Conversion, SingleNoteTrack) {
    Bytes file = MidiBuilder().header(0, 1, 96).track(cat({note_on(0, 76), end_of_track()})).bytes();
    Conversion c = convert(file);
    EXPECT_EQ(c.result, 1);
    EXPECT_NE(c.text.find("|---0---|\r\n"), std::string::npos) << c.text;
}

}  // namespace
}  // namespace fretloom::test
