/*
 * Builds text from numbers: a printf-style formatter that measures before it writes, and integer
 * writers that bypass printf. Integers pass down a chain: the sign is written first, then the
 * magnitude's digits are counted, then they are filled in from the right. The writers add no
 * terminating null; they return the position after the last digit.
 */
#include "engine/text_format.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace fretloom {

std::string format_message(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The measuring pass uses up its argument list, so the writing pass needs a copy taken
    // beforehand.
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (n > 0) {
        // One byte more for the terminating null that vsnprintf writes, cut off again below.
        text.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    return text;
}

namespace {

// The pairs of digits "00" to "99".
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The last `width` digits of `value`, leading zeros included, written to end at `end`: two
// digits a step.
void put_digits(char* end, unsigned long long value, int width) {
    // Down to 32 bits, where dividing is cheaper.
    for (; width >= 2 && value > 0xFFFFFFFFu; width -= 2) {
        const auto pair = static_cast<std::size_t>(value % 100) * 2;
        value /= 100;
        *--end = kPairs[pair + 1];
        *--end = kPairs[pair];
    }
    auto rest = static_cast<uint32_t>(value);
    for (; width >= 2; width -= 2) {
        const auto pair = static_cast<std::size_t>(rest % 100) * 2;
        rest /= 100;
        *--end = kPairs[pair + 1];
        *--end = kPairs[pair];
    }
    // Only an odd width leaves a digit here: 12345 at width 5 is written as 45, 23, then 1.
    if (width) *--end = static_cast<char>('0' + rest % 10);
}

}  // namespace

char* write_int(char* at, long long value) {
    if (value < 0) *at++ = '-';
    // Negating in unsigned arithmetic also covers the lowest long long, whose magnitude no long
    // long can hold.
    return write_uint(at, value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                    : static_cast<unsigned long long>(value));
}

char* write_uint(char* at, unsigned long long value) {
    // Most numbers of a document are short: one or two digits straight away.
    if (value < 10) {
        *at = static_cast<char>('0' + value);
        return at + 1;
    }
    if (value < 100) {
        at[0] = kPairs[value * 2];
        at[1] = kPairs[value * 2 + 1];
        return at + 2;
    }
    int digits = 1;
    // The limit of 20 is tested first: by then `power` has wrapped past 64 bits and must not be
    // compared.
    for (unsigned long long power = 10; digits < 20 && value >= power; power *= 10) ++digits;
    return write_uint_padded(at, value, digits);
}

char* write_uint_padded(char* at, unsigned long long value, int width) {
    put_digits(at + width, value, width);
    return at + width;
}

void append_int(std::string& out, long long value) {
    char digits[24];
    out.append(digits, write_int(digits, value));
}

}  // namespace fretloom
