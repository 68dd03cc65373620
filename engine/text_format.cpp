#include "engine/text_format.h"

#include <cstdarg>
#include <cstdio>

namespace fretloom {

std::string format_message(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (n > 0) {
        text.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    return text;
}

char* write_int(char* at, long long value) {
    char reversed[24];
    int n = 0;
    const bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    do reversed[n++] = static_cast<char>('0' + magnitude % 10);
    while (magnitude /= 10);
    if (negative) *at++ = '-';
    while (n > 0) *at++ = reversed[--n];
    return at;
}

void append_int(std::string& out, long long value) {
    char digits[24];
    out.append(digits, write_int(digits, value));
}

}  // namespace fretloom
