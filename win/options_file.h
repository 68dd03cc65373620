// Options files: the 36-byte OPTION record that holds thirteen run settings, its checks,
// the Save Options and Load Options commands, and the limits the option panel enforces on
// the same settings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/run_settings.h"
#include "ui_port.h"

namespace fretloom {

// Limits of the panel's two number boxes and of the tuning buttons. A loaded record must
// keep to them too, so nothing the panel would refuse reaches a conversion.
inline constexpr int16_t kTransposeMin = -30;
inline constexpr int16_t kTransposeMax = 30;
inline constexpr int16_t kTabLineCountMin = 1;
inline constexpr int16_t kTabLineCountMax = 26;
inline constexpr int16_t kTuningMax = 3;

inline constexpr std::size_t kOptionSize = 36;
inline constexpr std::size_t kMagicSize = 10;
// The record's first ten bytes: the text and its NUL.
inline constexpr std::array<char, kMagicSize> kOptionMagic{'F', 'L', 'O', 'O', 'M',
                                                           'V', '1', '.', '8', '\0'};

// The record as it lies in the file: ten magic bytes, then thirteen 16-bit signed fields,
// little-endian, in this order.
struct OPTION {
    std::array<char, kMagicSize> magic{};
    int16_t debug = 0;           // offset 10
    int16_t adjust = 0;          // 12
    int16_t raw = 0;             // 14
    int16_t version = 0;         // 16
    int16_t doprint = 0;         // 18
    int16_t fit_fret = 0;        // 20
    int16_t override = 0;        // 22
    int16_t show_channel = 0;    // 24
    int16_t show_special = 0;    // 26
    int16_t show_chord = 0;      // 28
    int16_t transpose = 0;       // 30
    int16_t tab_line_count = 0;  // 32
    int16_t tuning = 0;          // 34

    bool operator==(const OPTION&) const = default;
};

using OptionBytes = std::array<uint8_t, kOptionSize>;

// The magic and the thirteen recorded settings (`wait_line` is not recorded).
OPTION make_options(const RunSettings& settings);
// The thirteen fields into their settings; `wait_line` stays as it is.
void apply_options(const OPTION& options, RunSettings& settings);

// The file image, written field by field.
OptionBytes encode_options(const OPTION& options);
// The record of a file's bytes: exactly 36 of them, beginning with the magic. Values are
// taken as they stand (see options_in_range()).
std::optional<OPTION> decode_options(std::span<const uint8_t> bytes);
// Flags 0 or 1, transpose and tab_line_count within the panel's limits, tuning 0..3.
bool options_in_range(const OPTION& options);

// The commands' messages.
inline constexpr const char* kCantWriteOptions = "Can't open options file for write.";
inline constexpr const char* kCantReadOptions = "Can't open option file for read.";
inline constexpr const char* kNotOptionsFile = "Not a valid options file.";

// Save Options: the save dialog, then the record of `settings` written all or nothing.
// A cancelled dialog writes nothing. True when a file was written.
bool save_options(UiPort& port, const RunSettings& settings);
// Load Options: the open dialog, then the chosen file's record into `settings`. Anything
// but a whole, valid record leaves `settings` as they were. True when they were loaded.
bool load_options(UiPort& port, RunSettings& settings);

// The option panel's number boxes hold signed decimals: blanks around, an optional minus,
// digits, a value that fits 16 bits. Nothing otherwise.
std::optional<int16_t> parse_box_int(std::string_view text);

// The panel's Close: checks the Transpose Steps and Tab Values/Line texts in this order
// and returns the first message, or null when both are good, in which case (and only
// then) `settings` takes them.
const char* close_panel_numbers(std::string_view transpose_text,
                                std::string_view tab_line_count_text, RunSettings& settings);

inline constexpr const char* kInvalidTranspose = "Invalid Transpose value.";
inline constexpr const char* kInvalidTabLineCount = "Invalid Tab Line Count value.";
inline constexpr const char* kTransposeRange = "Transpose value must be between -30 and 30.";
inline constexpr const char* kTabLineCountRange = "Tab Line Count value must be between 1 and 26.";

}  // namespace fretloom
