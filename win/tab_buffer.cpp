#include "tab_buffer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include "commands.h"
#include "engine/event_reader.h"  // trim_string
#include "engine/format.h"
#include "engine/run.h"  // kTrackSeparator

namespace fretloom {

namespace {

constexpr int kSeparator = static_cast<unsigned char>(kTrackSeparator);

class InputFile {
public:
    explicit InputFile(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {}
    ~InputFile() {
        if (file_) std::fclose(file_);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    explicit operator bool() const { return file_ != nullptr; }
    int get() { return std::getc(file_); }

private:
    std::FILE* file_;
};

}  // namespace

std::string TabBuffer::text() const { return std::string(c_str()); }

bool TabBuffer::allocate(uint32_t size) {
    free();
    try {
        output_str_.assign(size, '\0');
    } catch (const std::bad_alloc&) {
        free();
        return false;
    }
    return true;
}

void TabBuffer::assign(std::string_view text) {
    if (text.size() + 1 > output_str_.size()) output_str_.resize(text.size() + 1);
    std::memcpy(output_str_.data(), text.data(), text.size());
    output_str_[text.size()] = '\0';
}

int16_t read_file(UiPort& port, TabBuffer& buffer, const std::string& s, int alloc) {
    if (s.empty()) return 0;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(s, ec);
    if (ec) return 0;

    uint32_t limit = static_cast<uint32_t>(size);
    if (size > kLoadCap) {
        limit = kLoadCap;
        port.message_box("Edit Buffer", "Tabulature truncated.  View tracks individually.\n");
    }
    if (alloc) {
        if (!buffer.allocate(limit + kBufferSpare)) {
            port.message_box("Edit Buffer", "Output tab buffer malloc failed!.\n");
            return 0;
        }
    }
    if (!buffer.exists()) return 0;

    InputFile in(s);
    if (!in) return 0;
    char* out = buffer.data();
    // The last byte of the block is kept for the terminator: a run of control characters
    // at the limit longer than the spare room is cut there.
    const uint32_t room = buffer.buffer_size() - 1;
    uint32_t i = 0;
    while (i < limit && i < room) {
        const int c = in.get();
        if (c == EOF) break;
        out[i] = static_cast<char>(c);
        // A line end cut by the limit is completed.
        if (c < 32 && i == limit - 1) ++limit;
        if (c != kSeparator) ++i;
    }
    out[i] = '\0';
    trim_string(out);
    port.set_text(out);
    return 1;
}

int16_t read_file_track(UiPort& port, TabBuffer& buffer, const std::string& s, int tnum) {
    if (s.empty() || !buffer.exists()) return 0;
    InputFile in(s);
    if (!in) return 0;

    int c = 0;
    for (int seen = 0; seen < tnum;) {
        c = in.get();
        if (c == EOF) break;
        if (c == kSeparator) ++seen;
    }
    char* out = buffer.data();
    // Characters past the cap (or past what the block holds, when the file has grown
    // since the buffer was made) are read and dropped.
    const uint32_t cap = std::min<uint32_t>(kLoadCap, buffer.buffer_size() - 1);
    uint32_t i = 0;
    if (c != EOF) {
        while ((c = in.get()) != EOF && c != kSeparator) {
            out[i] = static_cast<char>(c);
            if (i < cap) ++i;
        }
    }
    out[i] = '\0';
    trim_string(out);
    if (out[0] == '\0') buffer.assign(kEmptyTrack);
    port.set_text(buffer.c_str());
    return 1;
}

void add_menu_buttons(UiPort& port, int16_t num) {
    const int count = port.track_menu_count();
    if (count > 1) {
        for (int command = cmd::first_track; command <= cmd::first_track + count - 2; ++command)
            port.delete_track_item(command);
    }
    for (int i = 0; i < num; ++i)
        port.append_track_item(format_message("Track %d", i + 1), cmd::first_track + i);
}

}  // namespace fretloom
