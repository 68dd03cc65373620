/*
 * Keeps one constant record per program and builds the version line from whichever record is
 * passed in.
 */
#include "engine/profile.h"

#include "engine/text_format.h"

namespace fretloom {

namespace {

// Values match Profile's fields by position, so swapping two neighbours of one type still
// compiles.
constexpr Profile kTabcmd{
    Program::tabcmd,
    "1.7",
    "05/18/95",
    "\n",
    "\n",
    false,
    false,
    false,
    "Lowest note:  %s.%s",
    "Highest note: %s.%s",
    "Suggestion: No transpose values needed.%s",
    true,
};

constexpr Profile kTab{
    Program::tab,
    "1.8",
    "05/18/95",
    "\r\n",
    "\r\n\r\n",
    true,
    true,
    true,
    "Lowest note:  %s'.%s",
    "Highest note: %s'.%s",
    "Suggest: No transpose option necessary.%s",
    false,
};

}  // namespace

// Any value but tab gets kTabcmd; the reference stays valid for the whole run.
const Profile& profile_of(Program program) { return program == Program::tab ? kTab : kTabcmd; }

std::string version_line(const Profile& p) {
    // line_end fills the first and last %s, so the sentence is enclosed by line ends.
    return format_message("%sThis is version %s of FRETLOOM, completed %s.%s", p.line_end,
                          p.version, p.completed, p.line_end);
}

}  // namespace fretloom
