// tabcmd's GNU-style long options: "--name" or "--name=value". Every single letter is
// taken by a documented flag, so what goes beyond them is spelled out in full.
#pragma once

#include <string>
#include <vector>

#include "engine/run_settings.h"

namespace fretloom::cli {

struct LongOption {
    enum class Outcome {
        applied,  // the setting is changed
        help,     // --help: the usage with every option, then status 0
        version,  // --version: one line, then status 0
        unknown,  // no such option: the usage text, as for an unknown flag
        bad,      // a known option with a bad value: `error` says what is wrong
    };
    Outcome outcome = Outcome::applied;
    std::string error;
    std::string name;  // without "--" or a value: "width"
};

// `arg` starts with "--".
LongOption apply_long_option(const char* arg, RunSettings& settings);

// What the long options given (their names, in command-line order) leave without effect,
// one line each for standard error: an option given twice (the last one counts) and one
// that the chosen format or fingering does not use. The run goes on.
std::vector<std::string> long_option_warnings(const RunSettings& settings,
                                              const std::vector<std::string>& given);

// The lines of --help that follow the documented usage text.
const char* long_options_help();

// A check that needs the whole command line: the report's staff has six rows. Empty when
// the settings hang together, else what is wrong.
std::string check_long_options(const RunSettings& settings);

}  // namespace fretloom::cli
