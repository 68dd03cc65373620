// What differs between the two programs built on the engine: a handful of texts and the
// track separator. One value per program; everything else is shared.
#pragma once

#include <string>

#include "engine/run_settings.h"

namespace fretloom {

struct Profile {
    Program program;
    const char* version;          // "1.7" or "1.8"
    const char* completed;        // the date in the version line
    const char* line_end;         // the program's own lines (the version line, centred lines)
    const char* after_banner;     // what follows the banner's second line
    bool tab_chord_names;         // the chord table's window names ("C#m") or command ones ("Cm#")
    bool writes_track_separator;  // the byte ahead of every track block
    bool reports_unreadable_chunks;  // "Can't read MIDI header." / "Can't read MIDI track."
    const char* lowest_note_format;
    const char* highest_note_format;
    const char* no_transpose_needed;
    bool blank_line_after_advice;
};

const Profile& profile_of(Program program);

// The track separator the window program writes ahead of every track's block.
inline constexpr char kTrackSeparator = static_cast<char>(0xFA);

// "This is version ... of FRETLOOM, completed ...." between two of the program's line ends.
std::string version_line(const Profile& profile);

}  // namespace fretloom
