// Texts from a MIDI file are bytes, mostly Latin-1; the ASCII and JSON formats are UTF-8.
// Everything here takes and gives whole characters: nothing is cut inside one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace fretloom {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool valid_utf8(const std::string& text);

// Each byte from 0x80 up read as its Latin-1 character, written in UTF-8.
std::string utf8_from_latin1(const std::string& text);

// A file name as it is when it is UTF-8 already, else read as Latin-1.
inline std::string utf8_name(const std::string& name) {
    return valid_utf8(name) ? name : utf8_from_latin1(name);
}

// Characters of UTF-8 text (continuation bytes are not counted).
std::size_t utf8_length(const std::string& text);

// The bytes of the first `count` characters (the whole size when there are fewer).
std::size_t utf8_prefix(const std::string& text, std::size_t count);

// Every control character (C0, DEL, C1) of UTF-8 text as a blank: the text stays on its
// line and sends a terminal nothing but itself.
std::string without_controls(const std::string& text);

// UTF-8 text as the inside of a JSON string: quotes and backslashes escaped, and every
// control character (C0, DEL, C1) as an escape.
std::string json_escaped(const std::string& text);

// `text` as lines of at most `width` characters: broken at a blank where there is one past
// the indent, else between two characters; every line after the first starts with
// `indent` (shorter than `width`).
std::vector<std::string> wrapped(std::string text, std::size_t width, const std::string& indent);

}  // namespace fretloom
