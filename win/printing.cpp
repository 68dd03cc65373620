#include "printing.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "engine/format.h"

namespace fretloom {

int16_t get_next_string(const char*& p, std::string& out) {
    out.clear();
    const char* start = p;
    while (*p != '\0' && !(p[0] == '\r' && p[1] == '\n')) ++p;
    out.assign(start, p);
    if (*p == '\r') {
        p += 2;
        return 1;
    }
    return out.empty() ? 0 : 1;
}

int16_t lines_per_page(int page_height, int line_space) {
    if (line_space <= 0) return 2;
    const int fit = page_height / line_space;
    int lines = fit - 6;
    if (lines < 2) lines = fit < 2 ? 2 : fit;
    return static_cast<int16_t>(lines > 32767 ? 32767 : lines);
}

void Printing::print_setup(UiPort& port) {
    const PrintSetupResult result = port.print_setup();
    if (result.kind == PrintSetupResult::confirmed)
        defined_printer = 1;
    else if (result.kind == PrintSetupResult::failed && result.error_code != 0)
        port.error_box(format_message("Error %d.", result.error_code));
}

void Printing::print_tabulature(UiPort& port, const TabBuffer& buffer) {
    if (!buffer.exists()) {
        port.error_box("Nothing to Print.");
        return;
    }
    PrinterProblem problem = PrinterProblem::none;
    std::unique_ptr<PrintDevice> device = port.open_printer(defined_printer != 0, problem);
    if (!device) {
        switch (problem) {
        case PrinterProblem::cancelled: return;
        case PrinterProblem::driver_missing:
            port.error_box("Print driver cannot be located.");
            return;
        case PrinterProblem::unknown_printer: port.error_box("Unknown Printer."); return;
        case PrinterProblem::none:
        case PrinterProblem::no_printer: port.error_box("Unable to start printing."); return;
        }
        return;
    }
    if (!device->start_doc("FRETLOOM")) {
        port.error_box("Can't start printing.");
        return;
    }
    const int line_space = device->line_space();
    const int page_height = device->page_height();
    if (page_height <= 0 || line_space <= 0) {
        port.error_box("Can't retrieve print PageSize.");
        return;
    }
    const int16_t lines = lines_per_page(page_height, line_space);
    int16_t current_line = 0;
    const char* cursor = buffer.c_str();
    std::string text_out;

    std::optional<WaitCursor> wait(port);
    auto fail = [&](const char* message) {
        wait.reset();
        port.error_box(message);
    };
    // The next line position; the page is ejected when it falls off the bottom.
    auto next_position = [&]() {
        current_line = static_cast<int16_t>(current_line + 1);
        if (current_line == lines) {
            if (!device->new_frame()) return false;
            current_line = 0;
        }
        return true;
    };

    for (;;) {
        if (!next_position()) return fail("Couldn't output NEWFRAME.");
        if (!get_next_string(cursor, text_out)) break;
        std::string_view rest = text_out;
        for (;;) {
            std::size_t n = rest.empty() ? 0 : device->fitting_length(rest);
            if (!rest.empty()) n = std::clamp<std::size_t>(n, 1, rest.size());
            if (!device->text_out(0, current_line * line_space, rest.substr(0, n)))
                return fail("Couldn't output tabulature text.");
            rest.remove_prefix(n);
            if (rest.empty()) break;
            if (!next_position()) return fail("Couldn't output NEWFRAME.");
        }
    }
    if (!device->new_frame()) return fail("Couldn't output NEWFRAME.");
    if (!device->end_doc()) return fail("Couldn't Print Document.");
}

}  // namespace fretloom
