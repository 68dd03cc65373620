/*
 * Checks, converts, measures and breaks up text held as UTF-8 bytes. Validation looks at whole
 * sequences, while counting and cutting only tell continuation bytes from the rest, so their
 * character counts hold only for well-formed text. Replacing and escaping control characters share
 * one detector, and line wrapping rests on the counting and cutting pair.
 */
#include "engine/utf8.h"

#include <cstdio>

namespace fretloom {

namespace {

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The control character at `i` (C0, DEL, or C1 as its two bytes C2 80 to C2 9F), and how
// many bytes it takes; 0 when there is none there.
std::size_t control_at(const std::string& text, std::size_t i, unsigned& code) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
        code = c;
        return 1;
    }
    if (c == 0xC2 && i + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if (next >= 0x80 && next <= 0x9F) {
            code = next;
            return 2;
        }
    }
    return 0;
}

}  // namespace

bool valid_utf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra;
        // The range the second byte may take: it rules out the overlong forms (E0, F0), the
        // surrogates (ED) and whatever lies past U+10FFFF (F4).
        unsigned char low = 0x80, high = 0xBF;
        if (c < 0x80) {
            extra = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            // Stray continuation bytes, C0 and C1 (which could only start overlong forms) and F5
            // upwards begin no character.
            return false;
        }
        // A sequence cut off by the end of the text fails here, before the loop below would read
        // past it.
        if (text.size() - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if (k == 1 ? b < low || b > high : !continuation(b)) return false;
        }
        i += extra + 1;
    }
    return true;
}

std::string utf8_from_latin1(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // Byte E9 becomes C3 A9: its top two bits go into the lead byte, its low six into the
            // continuation byte.
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::size_t utf8_length(const std::string& text) {
    std::size_t count = 0;
    for (char c : text) count += continuation(static_cast<unsigned char>(c)) ? 0 : 1;
    return count;
}

std::size_t utf8_prefix(const std::string& text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t seen = 0; i < text.size(); ++i) {
        if (continuation(static_cast<unsigned char>(text[i]))) continue;
        // Stops on the lead byte that follows `count` characters, so a cut there splits none;
        // shorter text gives its full size.
        if (seen++ == count) break;
    }
    return i;
}

std::string without_controls(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned code = 0;
        // A two-byte C1 control becomes a single space, so one character stays one character.
        if (std::size_t bytes = control_at(text, i, code)) {
            out += ' ';
            i += bytes;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string json_escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char ch = text[i];
        unsigned code = 0;
        const std::size_t bytes = control_at(text, i, code);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (ch == '\n') {
            // Newline, return and tab are controls too, so their short escapes must be tested
            // before `bytes`.
            out += "\\n";
        } else if (ch == '\r') {
            out += "\\r";
        } else if (ch == '\t') {
            out += "\\t";
        } else if (bytes) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", code);
            out += escape;
            i += bytes;
            continue;
        } else {
            out += ch;
        }
        ++i;
    }
    return out;
}

std::vector<std::string> wrapped(std::string text, std::size_t width, const std::string& indent) {
    std::vector<std::string> lines;
    // Each round has to shorten the text, which needs `width` to be greater than the indent's
    // length.
    while (utf8_length(text) > width) {
        const std::size_t limit = utf8_prefix(text, width);
        // The search includes the position just past `width` characters, so a line may fill the
        // width exactly: "ab cd ef" at width 5 breaks after "ab cd".
        std::size_t cut = text.rfind(' ', limit);
        // Breaking at a space within the indent would put out a line without words, so the text is
        // cut at the width instead.
        if (cut == std::string::npos || cut <= indent.size()) cut = limit;
        lines.push_back(text.substr(0, cut));
        text = indent + text.substr(text[cut] == ' ' ? cut + 1 : cut);
    }
    lines.push_back(std::move(text));
    return lines;
}

}  // namespace fretloom
