// The window's settings beyond the options file's thirteen: the fingering, the tuning as
// open pitches, the capo and what is tabbed (drums, channels split). The option panel sets
// them; the program's settings (QSettings) keep them from one session to the next. The
// 36-byte options file does not hold them and keeps its format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run_settings.h"

class QSettings;

namespace fretloom {

// Takes what `store` holds into `settings`. A value that is missing or that the panel
// would refuse leaves its setting as it is.
void restore_program_settings(const QSettings& store, RunSettings& settings);
// Writes them into `store`.
void keep_program_settings(QSettings& store, const RunSettings& settings);

// The panel's Open Strings box: empty (blanks do not count) for the tuning buttons, else
// six pitches low to high, which only the playable fingering plays at (the classic one
// has pitches of its own). The message for a text it refuses, or empty when it is good,
// in which case (and only then) `open_strings` takes it.
std::string read_open_strings(std::string_view text, Fingering fingering,
                              std::vector<int16_t>& open_strings);
// What the box shows for `open_strings`: "E2,A2,D3,G3,B3,E4", or empty.
std::string open_strings_text(const std::vector<int16_t>& open_strings);

inline constexpr int16_t kCapoMax = 12;
inline constexpr std::size_t kReportStrings = 6;

}  // namespace fretloom
