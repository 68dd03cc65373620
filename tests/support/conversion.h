// Runs one conversion in the test process and collects what it wrote and reported.
#pragma once

#include <string>
#include <vector>

#include "engine/frontend.h"
#include "engine/run.h"
#include "engine/write/output.h"
#include "support/midi_builder.h"

namespace fretloom::test {

// Records every message. With stop_on_error it behaves like the command line: the first
// message ends the run (by an exception that convert() catches).
class RecordingFrontend final : public Frontend {
public:
    struct Stop {};
    explicit RecordingFrontend(bool stop_on_error) : stop_on_error_(stop_on_error) {}
    void end_error(const char* message) override {
        errors.emplace_back(message ? message : "(null)");
        if (stop_on_error_) throw Stop{};
    }
    void wait_for_line() override { ++waits; }
    std::vector<std::string> errors;
    int waits = 0;

private:
    bool stop_on_error_;
};

struct Conversion {
    int result = -1;   // build_output's result; -1 when the first error ended it
    std::string text;  // everything written to the output
    std::vector<std::string> errors;
    int waits = 0;
};

// The command line's profile stops at the first error, the window's goes on.
inline Conversion convert(const Bytes& file, const RunSettings& settings = {},
                          Program program = Program::tabcmd, const std::string& name = "test.mid") {
    MemorySink sink;
    RecordingFrontend frontend(program == Program::tabcmd);
    Conversion c;
    try {
        c.result = build_output_from_bytes(program, settings, name, file.data(), file.size(),
                                           frontend, sink);
    } catch (const RecordingFrontend::Stop&) {
    }
    c.text = sink.text;
    c.errors = frontend.errors;
    c.waits = frontend.waits;
    return c;
}

// CR LF line ends written as "\n", so expected reports read naturally in a test.
inline std::string crlf(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (ch == '\n') out += '\r';
        out += ch;
    }
    return out;
}

}  // namespace fretloom::test
