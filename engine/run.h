// One conversion of a MIDI file into the tablature report.
#pragma once

#include <cstdint>
#include <string>

#include "engine/frontend.h"
#include "engine/profile.h"
#include "engine/run_settings.h"
#include "engine/write/output.h"

namespace fretloom {

// Runs one conversion of `midi_filename` into `sink` (which the report phase closes).
// 1 when the report (or the version line) was written; 0 after the failure was reported
// through the front end's end_error.
int16_t build_output(Program program, const RunSettings& settings, const std::string& midi_filename,
                     Frontend& frontend, OutputSink& sink);

// The same from bytes already in memory (the fuzzer, tests); `midi_filename` is only shown.
int16_t build_output_from_bytes(Program program, const RunSettings& settings,
                                const std::string& midi_filename, const uint8_t* data,
                                std::size_t size, Frontend& frontend, OutputSink& sink);

// The window program's run: the report goes into the temporary tab file at `path`,
// created or truncated without following a symbolic link. `num_tracks`, when given,
// receives the track count of the MIDI header (0 when no header was read).
inline constexpr const char* kTabFileName = "floomxx.tmp";
int16_t build_tab_file(const RunSettings& settings, const std::string& midi_filename,
                       Frontend& frontend, const std::string& path = kTabFileName,
                       uint32_t* num_tracks = nullptr);

// The window program's run into `sink` (which the report phase closes), for a window that
// keeps the report until the run has succeeded; `num_tracks` as above.
int16_t build_tab_output(const RunSettings& settings, const std::string& midi_filename,
                         Frontend& frontend, OutputSink& sink, uint32_t* num_tracks = nullptr);

// The version line of the window program's run (the command line writes its own).
std::string version_line(Program program);

}  // namespace fretloom
