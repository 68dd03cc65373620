// What a run asks of the program that started it.
#pragma once

namespace fretloom {

class Frontend {
public:
    virtual ~Frontend() = default;

    // The one error reporter. The command line ends the program here (by throwing its own
    // exception type); the window shows a box and returns, and the engine carries on as the
    // caller is documented to do.
    virtual void end_error(const char* message) = 0;

    // The wait after each staff (command line only). Returns when a line was read or the
    // input ended.
    virtual void wait_for_line() {}
};

}  // namespace fretloom
