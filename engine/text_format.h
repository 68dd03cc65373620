// printf-style formatting into a string of whatever length the arguments need.
#pragma once

#include <string>

namespace fretloom {

[[gnu::format(printf, 1, 2)]] std::string format_message(const char* format, ...);

// A whole number's decimal digits appended, without printf: documents hold several a
// note, and a million notes are ordinary.
void append_int(std::string& out, long long value);
// The same at `at` (room for 20 characters); returns the end.
char* write_int(char* at, long long value);
char* write_uint(char* at, unsigned long long value);
// Exactly `width` digits (up to 20), with leading zeros: the value must have no more.
char* write_uint_padded(char* at, unsigned long long value, int width);

}  // namespace fretloom
