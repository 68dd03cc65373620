// The writer a run's settings choose: the report, common ASCII tab, JSON or MusicXML.
#pragma once

#include <memory>

#include "engine/run_context.h"
#include "engine/write/tab_writer.h"

namespace fretloom {

std::unique_ptr<TabWriter> make_format_writer(RunContext& ctx);

}  // namespace fretloom
