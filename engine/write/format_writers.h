// The writers of the opt-in formats, chosen by --format.
#pragma once

#include <memory>

#include "engine/write/chords.h"
#include "engine/write/output.h"
#include "engine/write/tab_writer.h"

namespace fretloom {

// The writer for `settings.format`: common ASCII tab, JSON or MusicXML; null for the report, which
// the run writes with its banner, information block, chord summary and advice.
std::unique_ptr<TabWriter> make_format_writer(const RunSettings& settings, ReportWriter& out,
                                              Chords& chords);

}  // namespace fretloom
