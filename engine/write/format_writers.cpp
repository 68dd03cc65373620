#include "engine/write/format_writers.h"

#include "engine/write/ascii_writer.h"
#include "engine/write/json_writer.h"
#include "engine/write/musicxml_writer.h"

namespace fretloom {

std::unique_ptr<TabWriter> make_format_writer(const RunSettings& settings, ReportWriter& out,
                                              Chords& chords) {
    switch (settings.format) {
    case OutputFormat::ascii: return std::make_unique<AsciiWriter>(out, settings, chords);
    case OutputFormat::json: return std::make_unique<JsonWriter>(out, settings, chords);
    case OutputFormat::musicxml: return std::make_unique<MusicXmlWriter>(out, settings, chords);
    case OutputFormat::report: break;
    }
    return nullptr;
}

}  // namespace fretloom
