/*
 * Formats the report's fixed text blocks into the run's writer, ctx.out. Some wording, formats and
 * line ends come from the run's profile, while the information and advice blocks end their lines
 * with kEol whatever the profile says. An unusable file type goes to ctx.end_error and comes back
 * to the caller as false.
 */
#include "engine/write/report.h"

#include <cstring>

namespace fretloom {

namespace {

const char* const kEol = "\r\n";

const std::array<std::string, 128>& note_str() {
    // Built once, on the first call, and kept until the program ends, so the pointers note_name()
    // hands out stay valid. Key 61 gives 61 % 12 = 1 and 61 / 12 = 5, hence "C#5".
    static const std::array<std::string, 128> names = [] {
        static const char* const pitch[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                              "F#", "G",  "G#", "A",  "A#", "B"};
        std::array<std::string, 128> n;
        for (int key = 0; key < 128; ++key) n[key] = pitch[key % 12] + std::to_string(key / 12);
        return n;
    }();
    return names;
}

}  // namespace

const char* note_name(int key) {
    if (key < 0 || key > 127) return "None";
    return note_str()[key].c_str();
}

void print_center(RunContext& ctx, const char* text) {
    std::size_t len = std::strlen(text);
    // A text of 20 characters gets 30 spaces. The test for 80 comes first because the subtraction
    // is unsigned and would wrap for a longer text.
    for (std::size_t i = len < 80 ? (80 - len) / 2 : 0; i > 0; --i) ctx.out.put(' ');
    ctx.out.printf("%s%s", text, ctx.profile.line_end);
}

void print_header(RunContext& ctx) {
    std::string banner = std::string("FRETLOOM Version ") + ctx.profile.version;
    print_center(ctx, banner.c_str());
    // An empty text is still padded, so this line holds 40 spaces before its line end.
    print_center(ctx, "");
    ctx.out.put(ctx.profile.after_banner);
}

bool known_midi_type(RunContext& ctx, uint32_t midi_type) {
    if (midi_type <= 2) return true;
    // The type is shown as a signed 16-bit number, so 0xFFFF prints as -1.
    ctx.end_error(
        format_message("Unknown MIDI file type '%d'.", static_cast<int16_t>(midi_type & 0xFFFF)));
    return false;
}

bool print_information(RunContext& ctx, const std::string& filename, uint32_t midi_type,
                       uint32_t num_tracks, int16_t empty_tracks) {
    ReportWriter& out = ctx.out;
    out.printf("Filename:     %s%s", filename.c_str(), kEol);
    switch (midi_type) {
    case 0: out.printf("Type:         Single Multi-Channel Track%s", kEol); break;
    case 1: out.printf("Type:         Multiple Simultaneous Tracks%s", kEol); break;
    case 2: out.printf("Type:         Multiple Independent Tracks%s", kEol); break;
    // The file name line is already written by now; the track counts are left out.
    default: known_midi_type(ctx, midi_type); return false;
    }
    out.printf("Tracks:       %d%s", static_cast<int16_t>(num_tracks & 0xFFFF), kEol);
    out.printf("Empty Tracks: %d%s%s", empty_tracks, kEol, kEol);
    return true;
}

void print_advice(RunContext& ctx, int16_t lowest_note, int16_t highest_note,
                  const NoteVect& note_vect) {
    ReportWriter& out = ctx.out;
    const Profile& p = ctx.profile;
    out.printf("Notes:%s", kEol);
    out.printf("------%s%s", kEol, kEol);
    // The profile's format must take two strings, the note name and then the line end.
    out.printf(p.lowest_note_format, note_name(lowest_note), kEol);
    out.printf(p.highest_note_format, note_name(highest_note), kEol);

    const int16_t L = note_vect[5];
    const int16_t N = lowest_note;
    // The shift that brings the lowest note to entry 5 of note_vect: with 40 there, a lowest note
    // of 38 gives 2 and one of 45 gives -5.
    const int16_t steps = static_cast<int16_t>(L - N);
    if (N < L)
        out.printf("Lowest note is low!  Suggest option: '-t %d'.%s", steps, kEol);
    else if (N > L)
        out.printf("Lowest note isn't low.  Suggest option: '-t %d'.%s", steps, kEol);
    else
        out.printf(p.no_transpose_needed, kEol);
    if (p.blank_line_after_advice) out.printf("%s", kEol);
}

}  // namespace fretloom
