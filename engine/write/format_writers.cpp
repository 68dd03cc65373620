/*
 * Maps the output format in the settings to a new writer, which the caller owns. The report leaves
 * the switch by its break, so a value outside the enumerators ends there too.
 */
#include "engine/write/format_writers.h"

#include "engine/write/ascii_writer.h"
#include "engine/write/json_writer.h"
#include "engine/write/musicxml_writer.h"
#include "engine/write/staff_report.h"

namespace fretloom {

std::unique_ptr<TabWriter> make_format_writer(RunContext& ctx) {
    switch (ctx.settings.format) {
    case OutputFormat::ascii: return std::make_unique<AsciiWriter>(ctx.out, ctx.settings);
    case OutputFormat::json: return std::make_unique<JsonWriter>(ctx.out, ctx.settings);
    case OutputFormat::musicxml: return std::make_unique<MusicXmlWriter>(ctx.out, ctx.settings);
    case OutputFormat::report: break;
    }
    return std::make_unique<StaffReport>(ctx);
}

}  // namespace fretloom
