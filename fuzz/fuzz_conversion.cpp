// libFuzzer harness over one whole conversion: bytes in, report and messages out.
//
// The first kSettingsBytes bytes of an input choose the run (see settings_from); the rest
// is the MIDI file. Each input is converted once, in the profile that its settings name:
// the command line's, whose error reporter ends the run by throwing (the harness catches
// it, as tabcmd's main does), or the window's, whose reporter records the message and
// returns so that the engine carries on.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/frontend.h"
#include "engine/run.h"
#include "engine/write/output.h"
#include "fuzz/fuzz_settings.h"

namespace {

using namespace fretloom;

struct RunEnded {};

// The command line: the first message ends the run.
class EndingFrontend final : public Frontend {
public:
    void end_error(const char* message) override {
        if (!message) std::abort();
        throw RunEnded{};
    }
};

// The window: every message is counted and the run goes on.
class RecordingFrontend final : public Frontend {
public:
    void end_error(const char* message) override {
        if (!message) std::abort();
        ++errors;
        last = message;
    }
    long errors = 0;
    std::string last;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Choice choice = fuzz::settings_from(data, size);
    const uint8_t* midi = data + choice.used;
    std::size_t midi_size = size - choice.used;

    MemorySink sink;
    if (choice.program == Program::tabcmd) {
        EndingFrontend frontend;
        try {
            int16_t result = build_output_from_bytes(choice.program, choice.settings, "fuzz.mid",
                                                     midi, midi_size, frontend, sink);
            // Every failure of the command line's run ends it in end_error.
            if (result != 1) std::abort();
        } catch (const RunEnded&) {
        }
    } else {
        RecordingFrontend frontend;
        int16_t result = build_output_from_bytes(choice.program, choice.settings, "fuzz.mid", midi,
                                                 midi_size, frontend, sink);
        if (result != 0 && result != 1) std::abort();
        // A failed run has said why.
        if (result == 0 && frontend.errors == 0) std::abort();
    }
    return 0;
}
