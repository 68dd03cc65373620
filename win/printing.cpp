#include "printing.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/text_format.h"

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

namespace {

// The pieces `line` is printed in: as much as fits across the page each, one empty piece
// for an empty line.
std::vector<std::string_view> pieces(PrintDevice& device, std::string_view line) {
    std::vector<std::string_view> out;
    do {
        std::size_t n = line.empty() ? 0 : device.fitting_length(line);
        if (!line.empty()) n = std::clamp<std::size_t>(n, 1, line.size());
        out.push_back(line.substr(0, n));
        line.remove_prefix(n);
    } while (!line.empty());
    return out;
}

// The line positions the block of lines starting at `p` takes: the lines up to the next
// empty line or the end. A staff is such a block (its string rows and the channel, special
// and chord rows under it), and so is a track's heading.
int block_positions(PrintDevice& device, const char* p) {
    std::string row;
    int positions = 0;
    while (get_next_string(p, row) && !row.empty())
        positions += static_cast<int>(pieces(device, row).size());
    return positions;
}

}  // namespace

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
    print_text(port, buffer.c_str());
}

void Printing::print_text(UiPort& port, const char* text) {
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
    const char* cursor = text;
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

    bool after_empty_line = true;  // the next non-empty line starts a block
    for (;;) {
        if (!next_position()) return fail("Couldn't output NEWFRAME.");
        const char* line_start = cursor;
        if (!get_next_string(cursor, text_out)) break;
        // A block that would run off this page but fits on one starts on the next page.
        if (after_empty_line && !text_out.empty()) {
            const int needed = block_positions(*device, line_start);
            if (needed <= lines && current_line + needed > lines) {
                if (!device->new_frame()) return fail("Couldn't output NEWFRAME.");
                current_line = 0;
            }
        }
        after_empty_line = text_out.empty();
        bool first = true;
        for (std::string_view piece : pieces(*device, text_out)) {
            if (!first && !next_position()) return fail("Couldn't output NEWFRAME.");
            first = false;
            if (!device->text_out(0, current_line * line_space, piece))
                return fail("Couldn't output tabulature text.");
        }
    }
    if (!device->new_frame()) return fail("Couldn't output NEWFRAME.");
    if (!device->end_doc()) return fail("Couldn't Print Document.");
}

}  // namespace fretloom
