/*
 * Turns the run settings into a fixed binary record and back, and reads and writes that record in
 * a file the user picks. One table, kFields, ties each setting to its record field, byte offset
 * and limits, and copying, encoding, decoding and range checking all loop over it. Saving goes
 * from settings to OPTION to bytes to file. Loading goes the other way, with the size, magic and
 * range checks ahead of the first change to the settings. The last two functions parse the option
 * panel's typed numbers and hold them to the same limits.
 */
#include "options_file.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

#include "shell.h"

namespace fretloom {

namespace {

// One recorded setting: where it lies in the file, its field, its setting, its limits.
struct OptionField {
    // Counted from the start of the record, magic included, so the first setting lies at 10.
    std::size_t offset;
    int16_t OPTION::*field;
    int16_t RunSettings::*setting;
    // Both limits are inclusive. Only options_in_range() reads them; saving doesn't check them.
    int16_t min;
    int16_t max;
};

constexpr OptionField kFields[] = {
    {10, &OPTION::debug, &RunSettings::debug, 0, 1},
    {12, &OPTION::adjust, &RunSettings::adjust, 0, 1},
    {14, &OPTION::raw, &RunSettings::raw, 0, 1},
    {16, &OPTION::version, &RunSettings::version, 0, 1},
    {18, &OPTION::doprint, &RunSettings::doprint, 0, 1},
    {20, &OPTION::fit_fret, &RunSettings::fit_fret, 0, 1},
    {22, &OPTION::override, &RunSettings::override, 0, 1},
    {24, &OPTION::show_channel, &RunSettings::show_channel, 0, 1},
    {26, &OPTION::show_special, &RunSettings::show_special, 0, 1},
    {28, &OPTION::show_chord, &RunSettings::show_chord, 0, 1},
    {30, &OPTION::transpose, &RunSettings::transpose, kTransposeMin, kTransposeMax},
    {32, &OPTION::tab_line_count, &RunSettings::tab_line_count, kTabLineCountMin, kTabLineCountMax},
    {34, &OPTION::tuning, &RunSettings::tuning, 0, kTuningMax},
};
// A new setting needs a row above, a field in OPTION and a larger kOptionSize, now 10 + 2 * 13 =
// 36. The asserts check the count and the total size, but not the offsets in the rows.
static_assert(std::size(kFields) == 13);
static_assert(kMagicSize + 2 * std::size(kFields) == kOptionSize);

void put16(uint8_t* p, int16_t value) {
    const auto u = static_cast<uint16_t>(value);
    // Low byte first, whatever the machine's own byte order: -30 is 0xFFE2 and is stored as E2 FF.
    p[0] = static_cast<uint8_t>(u & 0xFF);
    p[1] = static_cast<uint8_t>(u >> 8);
}

int16_t get16(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

}  // namespace

OPTION make_options(const RunSettings& settings) {
    OPTION options;
    options.magic = kOptionMagic;
    for (const OptionField& f : kFields) options.*f.field = settings.*f.setting;
    return options;
}

void apply_options(const OPTION& options, RunSettings& settings) {
    for (const OptionField& f : kFields) settings.*f.setting = options.*f.field;
}

OptionBytes encode_options(const OPTION& options) {
    OptionBytes bytes{};
    for (std::size_t i = 0; i < kMagicSize; ++i) bytes[i] = static_cast<uint8_t>(options.magic[i]);
    for (const OptionField& f : kFields) put16(&bytes[f.offset], options.*f.field);
    return bytes;
}

std::optional<OPTION> decode_options(std::span<const uint8_t> bytes) {
    // The size has to be checked first, because the fixed offsets below index the span with no
    // check of their own.
    if (bytes.size() != kOptionSize) return std::nullopt;
    OPTION options;
    for (std::size_t i = 0; i < kMagicSize; ++i) options.magic[i] = static_cast<char>(bytes[i]);
    if (options.magic != kOptionMagic) return std::nullopt;
    for (const OptionField& f : kFields) options.*f.field = get16(&bytes[f.offset]);
    return options;
}

// One value out of range refuses the whole record. A default OPTION fails too, since its
// tab_line_count of 0 is below 1.
bool options_in_range(const OPTION& options) {
    return std::all_of(std::begin(kFields), std::end(kFields), [&](const OptionField& f) {
        const int16_t v = options.*f.field;
        return v >= f.min && v <= f.max;
    });
}

bool save_options(UiPort& port, const RunSettings& settings) {
    const OptionBytes bytes = encode_options(make_options(settings));
    const std::optional<std::string> path = port.save_file(ocw);
    if (!path) return false;
    // The old file stays as it was unless the whole record reached the disk.
    QSaveFile file(QFile::decodeName(QByteArray::fromStdString(*path)));
    if (!file.open(QIODevice::WriteOnly)) {
        port.error_box(kCantWriteOptions);
        return false;
    }
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
        // After a short write this makes commit() below fail, so both failures end in the same
        // message and the old file survives.
        file.cancelWriting();
    }
    if (!file.commit()) {
        port.error_box(kCantWriteOptions);
        return false;
    }
    return true;
}

bool load_options(UiPort& port, RunSettings& settings) {
    const std::optional<std::string> path = port.open_file(ocr);
    if (!path) return false;
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file(std::fopen(path->c_str(), "rb"));
    if (!file) {
        port.error_box(kCantReadOptions);
        return false;
    }
    // One byte more than a record, so a longer file shows itself. A read error (a
    // directory, say) reads as a short file.
    std::array<uint8_t, kOptionSize + 1> buffer{};
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
    file.reset();
    // A longer file gives 37 bytes here, which decode_options() refuses just as it does a short
    // one.
    const std::optional<OPTION> options = decode_options(std::span(buffer.data(), got));
    if (!options || !options_in_range(*options)) {
        port.error_box(kNotOptionsFile);
        return false;
    }
    apply_options(*options, settings);
    return true;
}

std::optional<int16_t> parse_box_int(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // Empty text, blanks alone and a lone minus all end here.
    if (text.empty()) return std::nullopt;
    int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Tested after each digit, so value can't overflow however long the text is. 32768 gets
        // through because -32768 needs it; without a minus it is refused below.
        if (value > 32768) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int16_t>::max()) return std::nullopt;
    return static_cast<int16_t>(value);
}

const char* close_panel_numbers(std::string_view transpose_text,
                                std::string_view tab_line_count_text, RunSettings& settings) {
    const std::optional<int16_t> transpose = parse_box_int(transpose_text);
    if (!transpose) return kInvalidTranspose;
    const std::optional<int16_t> tab_line_count = parse_box_int(tab_line_count_text);
    if (!tab_line_count) return kInvalidTabLineCount;
    // Both texts are parsed before either range is checked: 40 for transpose with letters in the
    // other box reports the invalid line count, not the transpose range.
    if (*transpose < kTransposeMin || *transpose > kTransposeMax) return kTransposeRange;
    if (*tab_line_count < kTabLineCountMin || *tab_line_count > kTabLineCountMax) {
        return kTabLineCountRange;
    }
    settings.transpose = *transpose;
    settings.tab_line_count = *tab_line_count;
    return nullptr;
}

}  // namespace fretloom
