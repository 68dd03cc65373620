// The report's own blocks: the banner, the information block and the transposition advice.
#pragma once

#include <cstdint>
#include <string>

#include "engine/place/fretboard.h"
#include "engine/run_context.h"

namespace fretloom {

// "C0" ... "G10" for key numbers 0..127; "None" for anything else (255: no note stored).
const char* note_name(int key);

void print_center(RunContext& ctx, const char* text);
void print_header(RunContext& ctx);
// Whether the header's file type is one of the three; else the error is reported.
bool known_midi_type(RunContext& ctx, uint32_t midi_type);
// False after an unusable file type was reported.
bool print_information(RunContext& ctx, const std::string& filename, uint32_t midi_type,
                       uint32_t num_tracks, int16_t empty_tracks);
void print_advice(RunContext& ctx, int16_t lowest_note, int16_t highest_note,
                  const NoteVect& note_vect);

}  // namespace fretloom
