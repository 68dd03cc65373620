// printf-style formatting into a string of whatever length the arguments need.
#pragma once

#include <string>

namespace fretloom {

[[gnu::format(printf, 1, 2)]] std::string format_message(const char* format, ...);

}  // namespace fretloom
