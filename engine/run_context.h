// What every part of one conversion shares: the settings, the report writer and the
// error reporter.
#pragma once

#include <string>

#include "engine/frontend.h"
#include "engine/profile.h"
#include "engine/run_settings.h"
#include "engine/text_format.h"
#include "engine/write/output.h"

namespace fretloom {

struct RunContext {
    RunContext(Program program_, const RunSettings& settings_, Frontend& frontend_,
               OutputSink& sink)
        : program(program_),
          profile(profile_of(program_)),
          settings(clamped(settings_)),
          frontend(frontend_),
          out(sink) {}

    // The report so far reaches its destination before the message does (the command line
    // writes its "ERROR:" line to the same terminal).
    void end_error(const std::string& message) {
        out.flush();
        frontend.end_error(message.c_str());
    }

    // The column array holds 50 columns and the line printer writes one past the line,
    // so a line is 2 to 49 columns wide whatever the front end allowed.
    static RunSettings clamped(RunSettings s) {
        if (s.tab_line_count < 2) s.tab_line_count = 2;
        if (s.tab_line_count > 49) s.tab_line_count = 49;
        s.fingering = fingering_in_force(s);
        return s;
    }

    const Program program;
    const Profile& profile;
    const RunSettings settings;
    Frontend& frontend;
    ReportWriter out;
};

}  // namespace fretloom
