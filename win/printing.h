// Printing the tab buffer: its lines, page by page, on the printer of the job.
#pragma once

#include <cstdint>
#include <string>

#include "tab_buffer.h"
#include "ui_port.h"

namespace fretloom {

// Copies the next line of the text at `p` into `out` and moves `p` past it. A line ends at
// a CR LF pair or at the terminating NUL; a lone CR or LF belongs to the line. 0 when the
// text is used up.
int16_t get_next_string(const char*& p, std::string& out);

// Line positions on a page `page_height` high with lines `line_space` apart: six fewer
// than fit, and never fewer than two (a page too small for that still gets lines on it
// instead of running every line off its bottom).
int16_t lines_per_page(int page_height, int line_space);

class Printing {
public:
    // Print Setup: the printer chosen here prints every later job.
    void print_setup(UiPort& port);
    // Print Tab: the buffer's lines from the top of the first page down, the first page
    // starting one line below the top. A line wider than the page goes on over the next
    // line positions. A block of lines between empty lines (a staff with the rows under
    // it, a track's heading) is never split between two pages when it fits on one: it
    // then starts a new page.
    void print_tabulature(UiPort& port, const TabBuffer& buffer);
    // The same for `text` (a view in full), once there is a buffer.
    void print_text(UiPort& port, const char* text);

    int16_t defined_printer = 0;  // 1 once a printer was confirmed in Print Setup
};

}  // namespace fretloom
