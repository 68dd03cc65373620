// Texts from a MIDI file are bytes, mostly Latin-1; the ASCII and JSON formats are UTF-8.
#pragma once

#include <string>

namespace fretloom {

bool valid_utf8(const std::string& text);

// Each byte from 0x80 up read as its Latin-1 character, written in UTF-8.
std::string utf8_from_latin1(const std::string& text);

// A file name as it is when it is UTF-8 already, else read as Latin-1.
inline std::string utf8_name(const std::string& name) {
    return valid_utf8(name) ? name : utf8_from_latin1(name);
}

}  // namespace fretloom
