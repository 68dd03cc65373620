/*
 * Creates the writer for the format chosen in the settings; the report format has none and yields
 * null, so a caller must test the result before using it.
 */
#include "format_writers.h"

#include "ascii_writer.h"
#include "json_writer.h"

namespace fretloom {

std::unique_ptr<TabWriter> make_format_writer(const RunSettings& settings, ReportWriter& out,
                                              Chords& chords) {
    switch (settings.format) {
    case OutputFormat::ascii: return std::make_unique<AsciiWriter>(out, settings, chords);
    case OutputFormat::json: return std::make_unique<JsonWriter>(out, settings, chords);
    case OutputFormat::report: break;
    }
    return nullptr;
}

}  // namespace fretloom
