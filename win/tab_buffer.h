// The tab buffer: the text last given to the text window, loaded from the temporary tab
// file whole or one track at a time; and the Tracks menu that lists the tracks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui_port.h"

namespace fretloom {

inline constexpr uint32_t kLoadCap = 50000;   // characters a load takes at most
inline constexpr uint32_t kBufferSpare = 80;  // room beyond the cap for a cut line end
inline constexpr const char* kEmptyTrack = "Empty Track.";

// One NUL-terminated text in a block of `buffer_size()` bytes. No load ever writes past
// the block.
class TabBuffer {
public:
    bool exists() const { return !output_str_.empty(); }
    uint32_t buffer_size() const { return static_cast<uint32_t>(output_str_.size()); }
    // The text up to its terminator (empty when there is no buffer).
    std::string text() const;
    const char* c_str() const { return exists() ? output_str_.data() : ""; }

    void free() { std::vector<char>().swap(output_str_); }
    // A fresh zeroed block of `size` bytes in place of the old one. False when it cannot
    // be had; there is no buffer then.
    bool allocate(uint32_t size);
    // Takes `text` whole, growing the block when it does not fit (the window's text after
    // the user typed into it).
    void assign(std::string_view text);

    char* data() { return output_str_.data(); }

private:
    std::vector<char> output_str_;
};

// Loads the whole report from the temporary tab file `s` into the buffer and the text
// window; `alloc` nonzero asks for a fresh buffer sized for the file. Separator bytes are
// dropped. 1 when the window has the text, 0 otherwise.
int16_t read_file(UiPort& port, TabBuffer& buffer, const std::string& s, int alloc);

// Loads the view of track `tnum` (from 1): the text between the tnum-th separator and the
// next one (or the end). A blank view reads "Empty Track.". 1 when the window has it.
int16_t read_file_track(UiPort& port, TabBuffer& buffer, const std::string& s, int tnum);

// Replaces the track items of the Tracks menu by `num` items "Track 1" ... (commands
// 1000 ...), after "&All Tracks".
void add_menu_buttons(UiPort& port, int16_t num);

}  // namespace fretloom
