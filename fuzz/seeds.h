// The fuzzer's seed inputs: a few dozen small MIDI files, valid and broken, each with the
// program and settings of its run. fuzz_seeds writes them out; tests read them in process.
#pragma once

#include <string>
#include <vector>

#include "engine/run_settings.h"
#include "support/midi_builder.h"

namespace fretloom::fuzz {

struct Seed {
    std::string name;
    test::Bytes midi;
    Program program = Program::tabcmd;
    RunSettings settings;
};

std::vector<Seed> seeds();

}  // namespace fretloom::fuzz
