// How a fuzz input chooses its run: the first four bytes are the program and the run
// settings, the rest is the MIDI file. Shared by the harness and the seed generator.
//
//   byte 0  bit 0 debug, 1 adjust, 2 raw, 3 printing off, 4 fit_fret, 5 override,
//           6 show_channel, 7 show_special
//   byte 1  bit 0 show_chord, 1 the window's program, 2 wait_line, 3-4 tuning,
//           5-7 all set: version, else bit 5 three threads for the playable fingering
//           (one thread otherwise, never one per processor: inputs run side by side
//           already)
//   byte 2  transpose, a signed byte folded into the program's range
//   byte 3  tab_line_count, folded into the program's range
//   byte 4  bit 0 playable fingering, 1-2 format (0 and 3 report, 1 ascii, 2 json),
//           3 no drums, 4 split channels, 5 capo 2, 6 only track 2, 7 a seven-string
//           tuning (refused by the report) with the width at its least
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/run_settings.h"

namespace fretloom::fuzz {

inline constexpr std::size_t kSettingsBytes = 5;

struct Choice {
    Program program = Program::tabcmd;
    RunSettings settings;
    std::size_t used = 0;  // bytes taken from the input
};

// The ranges the front ends allow: -t -40..40 and -c 10..49 on the command line, the
// option panel's -30..30 and 1..26 in the window.
inline Choice settings_from(const uint8_t* data, std::size_t size) {
    uint8_t b[kSettingsBytes] = {};
    Choice c;
    c.used = size < kSettingsBytes ? size : kSettingsBytes;
    for (std::size_t i = 0; i < c.used; ++i) b[i] = data[i];

    RunSettings& s = c.settings;
    s.debug = b[0] & 1;
    s.adjust = (b[0] >> 1) & 1;
    s.raw = (b[0] >> 2) & 1;
    s.doprint = ((b[0] >> 3) & 1) ? 0 : 1;
    s.fit_fret = (b[0] >> 4) & 1;
    s.override = (b[0] >> 5) & 1;
    s.show_channel = (b[0] >> 6) & 1;
    s.show_special = (b[0] >> 7) & 1;
    s.show_chord = b[1] & 1;
    c.program = (b[1] >> 1) & 1 ? Program::tab : Program::tabcmd;
    s.wait_line = (b[1] >> 2) & 1;
    s.tuning = static_cast<int16_t>((b[1] >> 3) & 3);
    s.version = (b[1] >> 5) == 7 ? 1 : 0;
    s.threads = !s.version && (b[1] >> 5) & 1 ? 3 : 1;
    const bool window = c.program == Program::tab;
    const int transpose = static_cast<int8_t>(b[2]);
    s.transpose = static_cast<int16_t>(transpose % (window ? 31 : 41));
    s.tab_line_count = static_cast<int16_t>(window ? 1 + b[3] % 26 : 10 + b[3] % 40);
    s.fingering = b[4] & 1 ? Fingering::playable : Fingering::classic;
    static constexpr OutputFormat kFormats[4] = {OutputFormat::report, OutputFormat::ascii,
                                                 OutputFormat::json, OutputFormat::musicxml};
    s.format = kFormats[(b[4] >> 1) & 3];
    // ASCII tab's line of note values shares the bit of the threads, which it never needs.
    s.rhythm = s.format == OutputFormat::ascii && (b[1] >> 5) == 1;
    s.no_drums = (b[4] >> 3) & 1;
    s.split_channels = (b[4] >> 4) & 1;
    s.capo = (b[4] >> 5) & 1 ? 2 : 0;
    if ((b[4] >> 6) & 1) s.tracks = {2};
    if ((b[4] >> 7) & 1) {
        s.open_strings = {35, 40, 45, 50, 55, 59, 64};
        s.width = 40;
    }
    return c;
}

// The bytes that settings_from reads back as `program` and `s` (within the ranges above).
inline std::array<uint8_t, kSettingsBytes> settings_bytes(Program program, const RunSettings& s) {
    const bool window = program == Program::tab;
    std::array<uint8_t, kSettingsBytes> b{};
    b[0] = static_cast<uint8_t>((s.debug & 1) | (s.adjust & 1) << 1 | (s.raw & 1) << 2 |
                                (s.doprint ? 0 : 1) << 3 | (s.fit_fret & 1) << 4 |
                                (s.override & 1) << 5 | (s.show_channel & 1) << 6 |
                                (s.show_special & 1) << 7);
    b[1] = static_cast<uint8_t>((s.show_chord & 1) | (window ? 2 : 0) | (s.wait_line & 1) << 2 |
                                (s.tuning & 3) << 3 |
                                (s.version                   ? 0xE0
                                 : s.threads > 1 || s.rhythm ? 0x20
                                                             : 0));
    b[2] = static_cast<uint8_t>(static_cast<int8_t>(s.transpose));
    b[3] = static_cast<uint8_t>(window ? s.tab_line_count - 1 : s.tab_line_count - 10);
    const int format = s.format == OutputFormat::ascii      ? 1
                       : s.format == OutputFormat::json     ? 2
                       : s.format == OutputFormat::musicxml ? 3
                                                            : 0;
    b[4] = static_cast<uint8_t>((s.fingering == Fingering::playable ? 1 : 0) | format << 1 |
                                (s.no_drums ? 8 : 0) | (s.split_channels ? 16 : 0) |
                                (s.capo ? 32 : 0) | (s.tracks.empty() ? 0 : 64) |
                                (s.open_strings.empty() ? 0 : 128));
    return b;
}

}  // namespace fretloom::fuzz
