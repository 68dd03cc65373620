// Inputs the fuzzer found, kept as fixtures: each shows the bytes that made a run crash,
// leak, hang or run out of memory, and what the run does with them now.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_settings.h"
#include "support/conversion.h"
#include "support/midi_builder.h"

namespace fretloom::test {
namespace {

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Over 1 s under the sanitizers with a 116-byte file: the header declares 0xFA01 tracks
// (a negative 16-bit count, so the 16-bit track loop also runs through the negative
// indices) and the one track chunk claims more bytes than the file holds. Reading stops at
// the early end and the report is written: in the window's program the missing tracks are
// reported (once) and the run goes on; the negative indices name no track and print
// nothing, though each still gets its separator.
TEST(FuzzFindings, ManyDeclaredTracksPrintTheFirstTrackOnce) {
    const Bytes file =
        MidiBuilder()
            .header(0, 0xFA01, 96)
            .chunk_declaring("MTrk", 1206, cat({note_on(0, 64), note_on(16, 66), {0x10, 0x90}}))
            .bytes();
    const std::string staff = crlf("|E--------E|\n|K--2--4--K|\n|O--------O|\n");

    Conversion window = convert(file, {}, Program::tab);
    EXPECT_EQ(window.result, 1);
    EXPECT_EQ(window.errors, std::vector<std::string>{"Invalid track."});
    // 0xFA01 widens to 0xFFFFFA01: indices -32768 to -1536 pass the unsigned comparison.
    const std::size_t negative = 0xFA01 - 0x8000;
    EXPECT_EQ(count(window.text, staff), 1u);
    EXPECT_EQ(count(window.text, "Track -"), 0u);
    EXPECT_EQ(count(window.text, std::string(1, kTrackSeparator)), 32768 + negative);

    // The command line ends at the first missing track.
    Conversion cli = convert(file);
    EXPECT_EQ(cli.result, -1);
    EXPECT_EQ(cli.errors, std::vector<std::string>{"Invalid track."});
    EXPECT_EQ(count(cli.text, staff), 1u);
}

// A use of the stack after its scope under clang's AddressSanitizer, every time: with three
// threads and stretches of 16 columns (the settings' bytes, read on past a broken header),
// the file's one track of notes was searched in stretches on threads of their own, and
// the function searching them returned while the last threads still called a function
// object of its frame. The run now finishes, and fingers as one thread does.
TEST(FuzzFindings, StretchesOnThreadsOutliveNothingTheyUse) {
    const Bytes input =
        cat({Bytes(8, '#'),
             Bytes(6, 0xFF),
             {0x5D, 0xFF, 0x10, 0x00, 'M',  'T',  'h',  'd',  0x00, 0x5E, 0x00, 0x00, 0x00,
              0x01, 0x6F, 0x04, 0x60, 0x14, 0x45, 0x00, 0x39, 0x08, 0x2E, 0x17, 0x41, 0x5A,
              0x00, 0x90, 0x44, 0x5A, 0x00, 0x90, 0x47, 0x5A, 0x30, 0x90, 0x3B},
             Bytes(57, 'M'),
             {0x30, 0x16, 0x09, 0x2E, 0x17, 0x48, 0x53, 0x18, 0x60, 0x78, 0x19},
             Bytes(16, '#'),
             {0x20, 0x00},
             Bytes(5, '#'),
             {0x00, 0x00, 0x00, 0xF2, 0xE1, 0x01, 0x00, 0x00},
             Bytes(6, 0xAD),
             {0x43, 0x40}});
    ASSERT_EQ(input.size(), 158u);
    const fuzz::Choice choice = fuzz::settings_from(input.data(), input.size());
    ASSERT_EQ(choice.settings.threads, 3);
    const Bytes file(input.begin() + static_cast<long>(choice.used), input.end());
    RunSettings one_thread = choice.settings;
    one_thread.threads = 1;
    for (int run = 0; run < 5; ++run)
        EXPECT_EQ(convert(file, choice.settings, choice.program).text,
                  convert(file, one_thread, choice.program).text);
}

}  // namespace
}  // namespace fretloom::test
