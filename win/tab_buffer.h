// The tab buffer: the text last given to the text window, loaded from the temporary tab
// file whole or one track at a time; and the Tracks menu that lists the tracks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report_source.h"
#include "ui_port.h"

namespace fretloom {

inline constexpr uint32_t kLoadCap = 50000;   // characters a load takes at most
inline constexpr uint32_t kBufferSpare = 80;  // room beyond the cap for a cut line end
inline constexpr const char* kEmptyTrack = "Empty Track.";
// Shown (title "Edit Buffer") when a track view is cut at the cap.
inline constexpr const char* kTrackTruncated =
    "Track truncated.  Only its first 50000 characters are shown; Save Tabulature writes the "
    "whole track.\n";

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
    // the user typed into it). A text other than the one held counts as an edit of the view.
    void assign(std::string_view text);

    char* data() { return output_str_.data(); }

    // The view a load left here: 0 the whole report, n track n; whether the load cut it
    // short; whether a text other than the load's was assigned since.
    void loaded(int view, bool cut);
    int view() const { return view_; }
    bool view_cut() const { return cut_; }
    bool view_edited() const { return edited_; }

private:
    std::vector<char> output_str_;
    int view_ = 0;
    bool cut_ = false;
    bool edited_ = false;
};

// Loads the whole report from the temporary tab file `s` into the buffer and the text
// window; `alloc` nonzero asks for a fresh buffer sized for the file. Separator bytes are
// dropped. 1 when the window has the text, 0 otherwise.
int16_t read_file(UiPort& port, TabBuffer& buffer, const ReportSource& s, int alloc);

// Loads the view of track `tnum` (from 1): the text between the tnum-th separator and the
// next one (or the end). A blank view reads "Empty Track.". 1 when the window has it.
int16_t read_file_track(UiPort& port, TabBuffer& buffer, const ReportSource& s, int tnum);

// The whole text of view `view` (0 the whole report, n track n) of the tab file `s`, as a
// load without the cap would show it. Nothing when the file cannot be read.
std::optional<std::string> read_view_in_full(const ReportSource& s, int view);

// The text as the window shows it: the transposition advice names the option panel's
// Transpose Steps where the report names the command line's -t flag.
std::string in_window_words(std::string_view report);

// Replaces the track items of the Tracks menu by `num` items "Track 1" ... (commands
// 1000 ...), after "&All Tracks".
void add_menu_buttons(UiPort& port, int16_t num);
// The same with one item per name, in order.
void set_track_items(UiPort& port, const std::vector<std::string>& names);

// The names of the track blocks of the tab file `s`, one per separator, for a Tracks menu
// whose blocks are not simply the file's tracks (channels split into blocks of their
// own): "Track 2", "Track 2, channel 10" or "Track 2, channel 10: Drums", from the block's
// own header lines. A block without them (an empty track, a raw report) is named after
// the track that follows the block before it.
std::vector<std::string> track_block_names(const ReportSource& s);
// The names of `num` tracks for the Tracks menu: "Track 2: Melody" with the name the
// report's block of track 2 gives it, "Track 2" for a track without one.
std::vector<std::string> track_names(const ReportSource& s, int16_t num);

}  // namespace fretloom
