// tabcmd's command line: flags and a MIDI file name into the run settings and the output.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/frontend.h"
#include "engine/run_settings.h"
#include "engine/write/output.h"

namespace fretloom::cli {

// Thrown by end_error to end the program; main catches it after the output is closed.
struct ProgramEnd {
    int status;
};

// The command line's error reporter and wait: "ERROR: ..." on standard output, then the
// program ends with status 255.
class ConsoleFrontend final : public Frontend {
public:
    ConsoleFrontend(std::FILE* out, std::FILE* in) : out_(out), in_(in) {}
    [[noreturn]] void end_error(const char* message) override;
    void wait_for_line() override;

    std::FILE* out() const { return out_; }
    std::FILE* in() const { return in_; }

private:
    std::FILE* out_;
    std::FILE* in_;
};

struct CommandLine {
    RunSettings settings;
    std::string midi_filename;
    int16_t provided_file = 0;
    std::unique_ptr<OutputSink> output_file;  // standard output unless -n named a file
};

// Reads a flag's number: blanks and tabs, a sign, digits; wraps to 16 bits.
int16_t parse_number(const char* text);

void print_usage(ConsoleFrontend& console, const char* program_name);
void wait_for_return(ConsoleFrontend& console);

// Fills `line` from the arguments; every error ends the program through end_error.
int16_t parse_options(int argc, char** argv, CommandLine& line, ConsoleFrontend& console);

// The whole program: parse, version line or one conversion. Returns the exit status.
int run_tabcmd(int argc, char** argv, std::FILE* out, std::FILE* in);

}  // namespace fretloom::cli
