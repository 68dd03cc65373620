// Chord symbols as MusicXML <harmony>: a chord's name ("Bbm7b5", "D/F#") as its root,
// kind and bass, so that a reader can show and transpose it.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/write/xml_stream.h"

namespace fretloom::musicxml {

// Writes <harmony> for the chord `name`, `offset` divisions after the current position,
// for `staff`. A name that starts with no note letter is written as
// the kind "none" with the name as its text.
void append_harmony(XmlStream& xml, std::string_view name, uint64_t offset, int staff);

}  // namespace fretloom::musicxml
