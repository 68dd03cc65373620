// One <note> of a measure, the bulk of a score (three of them a note played: the standard
// staff, the TAB staff, and the ties and rests around them). Its elements hold numbers and
// the format's own words only, no text from the file, so they are put together in place in
// the output's buffer from pieces made once: the pitch per key and MIDI key, the type per
// value.
#pragma once

#include "engine/write/musicxml_notation.h"
#include "engine/write/xml_stream.h"

namespace fretloom::musicxml {

// `event`'s note `k` of `m` (-1 for a rest) on `staff` in `voice`; `chord` when it is not
// the first written of its chord.
void append_note(XmlStream& xml, const Measure& m, const Event& event, int k, bool chord, int staff,
                 int voice);

}  // namespace fretloom::musicxml
