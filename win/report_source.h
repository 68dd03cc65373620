// Where a view of the report is read from: a file by its path, or a file the window
// holds open (then the path only names it).
#pragma once

#include <string>

namespace fretloom {

struct ReportSource {
    ReportSource() = default;
    ReportSource(std::string file, int open_fd = -1) : path(std::move(file)), fd(open_fd) {}
    ReportSource(const char* file) : path(file) {}

    bool empty() const { return fd < 0 && path.empty(); }

    std::string path;
    int fd = -1;
};

}  // namespace fretloom
