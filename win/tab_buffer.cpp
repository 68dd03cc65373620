#include "tab_buffer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "commands.h"
#include "engine/read/event_reader.h"  // trim_string
#include "engine/run.h"                // kTrackSeparator
#include "engine/text_format.h"

namespace fretloom {

namespace {

constexpr int kSeparator = static_cast<unsigned char>(kTrackSeparator);

// The report read from its start: by path, or through a copy of the open file's descriptor
// (which must not follow the path: the folder may name another file by now).
std::FILE* open_report(const ReportSource& s) {
    if (s.fd < 0) return s.path.empty() ? nullptr : std::fopen(s.path.c_str(), "rb");
    const int fd = ::dup(s.fd);
    if (fd < 0) return nullptr;
    std::FILE* file = ::lseek(fd, 0, SEEK_SET) == 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!file) ::close(fd);
    return file;
}

// The report's size in bytes; false when it cannot be known.
bool report_size(const ReportSource& s, std::uintmax_t& size) {
    struct stat st {};
    if (s.fd >= 0 ? ::fstat(s.fd, &st) != 0 : ::stat(s.path.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) return false;
    size = static_cast<std::uintmax_t>(st.st_size);
    return true;
}

class InputFile {
public:
    explicit InputFile(const ReportSource& s) : file_(open_report(s)) {}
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

// Characters trim_string() cuts off the end of a view: dropping them cuts nothing.
bool blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads up to and past the tnum-th separator; false when the file ends before it.
bool skip_to_track(InputFile& in, int tnum) {
    for (int seen = 0; seen < tnum;) {
        const int c = in.get();
        if (c == EOF) return false;
        if (c == kSeparator) ++seen;
    }
    return true;
}

// True when nothing but blanks and separators is left to read.
bool rest_is_blank(InputFile& in) {
    for (int c; (c = in.get()) != EOF;)
        if (!blank(c) && c != kSeparator) return false;
    return true;
}

// Cuts the text at its terminator and trims it, as a load does.
void trim_view(std::string& text) {
    trim_string(text.data());
    text.resize(std::strlen(text.c_str()));
}

// Gives the window the loaded text (which is in the buffer, trimmed), in the window's words.
void show_view(UiPort& port, TabBuffer& buffer, int view, bool cut) {
    const std::string shown = in_window_words(buffer.c_str());
    if (shown != buffer.c_str()) buffer.assign(shown);
    buffer.loaded(view, cut);
    port.set_text(buffer.c_str());
}

// "Suggest option: '-t N'." as the window says it.
constexpr std::string_view kAdviceFlag = "Suggest option: '-t ";
constexpr std::string_view kAdviceLines[] = {"Lowest note is low!  ", "Lowest note isn't low.  "};

// The advice line `line` in the window's words, or nothing when it is no advice line.
std::optional<std::string> advice_in_window_words(std::string_view line) {
    for (std::string_view start : kAdviceLines) {
        if (line.substr(0, start.size()) != start) continue;
        std::string_view rest = line.substr(start.size());
        if (rest.substr(0, kAdviceFlag.size()) != kAdviceFlag) return std::nullopt;
        rest.remove_prefix(kAdviceFlag.size());
        std::size_t digits = rest.substr(0, 1) == "-" ? 1 : 0;
        const std::size_t first_digit = digits;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
        if (digits == first_digit || rest.substr(digits) != "'.") return std::nullopt;
        return std::string(start) + "Suggest Option Panel value: 'Transpose Steps: " +
               std::string(rest.substr(0, digits)) + "'.";
    }
    return std::nullopt;
}

}  // namespace

std::string in_window_words(std::string_view report) {
    std::string out;
    out.reserve(report.size());
    while (!report.empty()) {
        const std::size_t end = report.find("\r\n");
        const std::string_view line = report.substr(0, end);
        if (std::optional<std::string> advice = advice_in_window_words(line))
            out += *advice;
        else
            out += line;
        if (end == std::string_view::npos) break;
        out += "\r\n";
        report.remove_prefix(end + 2);
    }
    return out;
}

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
    if (text != std::string_view(c_str())) edited_ = true;
    if (text.size() + 1 > output_str_.size()) output_str_.resize(text.size() + 1);
    std::memcpy(output_str_.data(), text.data(), text.size());
    output_str_[text.size()] = '\0';
}

void TabBuffer::loaded(int view, bool cut) {
    view_ = view;
    cut_ = cut;
    edited_ = false;
}

int16_t read_file(UiPort& port, TabBuffer& buffer, const ReportSource& s, int alloc) {
    if (s.empty()) return 0;
    std::uintmax_t size = 0;
    if (!report_size(s, size)) return 0;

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
    const bool cut = !rest_is_blank(in);
    trim_string(out);
    show_view(port, buffer, 0, cut);
    return 1;
}

int16_t read_file_track(UiPort& port, TabBuffer& buffer, const ReportSource& s, int tnum) {
    if (s.empty() || !buffer.exists()) return 0;
    InputFile in(s);
    if (!in) return 0;

    const bool found = skip_to_track(in, tnum);
    char* out = buffer.data();
    // Characters past the cap (or past what the block holds, when the file has grown
    // since the buffer was made) are read and dropped.
    const uint32_t cap = std::min<uint32_t>(kLoadCap, buffer.buffer_size() - 1);
    uint32_t i = 0;
    bool cut = false;
    if (found) {
        for (int c; (c = in.get()) != EOF && c != kSeparator;) {
            out[i] = static_cast<char>(c);
            if (i < cap)
                ++i;
            else if (!blank(c))
                cut = true;
        }
    }
    out[i] = '\0';
    trim_string(out);
    if (out[0] == '\0') buffer.assign(kEmptyTrack);
    show_view(port, buffer, tnum, cut);
    if (cut) port.message_box("Edit Buffer", kTrackTruncated);
    return 1;
}

std::optional<std::string> read_view_in_full(const ReportSource& s, int view) {
    InputFile in(s);
    if (!in) return std::nullopt;
    std::string text;
    if (skip_to_track(in, view)) {
        for (int c; (c = in.get()) != EOF;) {
            if (c == kSeparator) {
                if (view > 0) break;
                continue;
            }
            text += static_cast<char>(c);
        }
    }
    trim_view(text);
    if (view > 0 && text.empty()) text = kEmptyTrack;
    return in_window_words(text);
}

namespace {

void delete_track_items(UiPort& port) {
    const int count = port.track_menu_count();
    if (count > 1) {
        for (int command = cmd::first_track; command <= cmd::first_track + count - 2; ++command)
            port.delete_track_item(command);
    }
}

// The number in a line "<prefix><digits><suffix>", or nothing.
std::optional<int> number_in(std::string_view line, std::string_view prefix,
                             std::string_view suffix) {
    if (line.substr(0, prefix.size()) != prefix) return std::nullopt;
    line.remove_prefix(prefix.size());
    std::size_t digits = 0;
    int value = 0;
    while (digits < line.size() && digits < 6 && line[digits] >= '0' && line[digits] <= '9')
        value = value * 10 + (line[digits++] - '0');
    if (digits == 0 || line.substr(digits) != suffix) return std::nullopt;
    return value;
}

// What a block's header lines (up to the blank line that ends them) tell of it.
struct BlockHeader {
    std::optional<int> track;
    std::optional<int> channel;
    std::string name;
};

BlockHeader block_header(std::string_view block) {
    BlockHeader header;
    constexpr std::string_view kName = "Name: ";
    for (bool first = true; !block.empty(); first = false) {
        const std::size_t end = block.find("\r\n");
        const std::string_view line = block.substr(0, end);
        if (line.empty()) break;
        if (first) header.track = number_in(line, "Track ", ":");
        if (!header.track) break;
        if (!header.channel) header.channel = number_in(line, "Channel: ", ".");
        if (header.name.empty() && line.substr(0, kName.size()) == kName && line.back() == '.')
            header.name = line.substr(kName.size(), line.size() - kName.size() - 1);
        if (end == std::string_view::npos) break;
        block.remove_prefix(end + 2);
    }
    return header;
}

// The header of every block of the tab file `s`, one per separator.
std::vector<BlockHeader> block_headers(const ReportSource& s) {
    std::vector<BlockHeader> headers;
    InputFile in(s);
    if (!in || !skip_to_track(in, 1)) return headers;
    std::string block;
    for (int c = 0; c != EOF;) {
        c = in.get();
        if (c != kSeparator && c != EOF) {
            // Only the header lines count; a block's staves are not kept.
            if (block.size() < 4096) block += static_cast<char>(c);
            continue;
        }
        headers.push_back(block_header(block));
        block.clear();
    }
    return headers;
}

// "Track 2", ", channel 10" when the block is one channel's, ": Melody" when it has a name.
std::string item_name(int track, const BlockHeader* header) {
    std::string name = format_message("Track %d", track);
    if (!header) return name;
    if (header->channel) name += format_message(", channel %d", *header->channel);
    if (!header->name.empty()) name += ": " + header->name;
    return name;
}

}  // namespace

void add_menu_buttons(UiPort& port, int16_t num) {
    delete_track_items(port);
    for (int i = 0; i < num; ++i)
        port.append_track_item(format_message("Track %d", i + 1), cmd::first_track + i);
}

void set_track_items(UiPort& port, const std::vector<std::string>& names) {
    delete_track_items(port);
    for (std::size_t i = 0; i < names.size(); ++i)
        port.append_track_item(names[i], cmd::first_track + static_cast<int>(i));
}

std::vector<std::string> track_block_names(const ReportSource& s) {
    std::vector<std::string> names;
    int last_track = 0;
    for (const BlockHeader& header : block_headers(s)) {
        last_track = header.track ? *header.track : last_track + 1;
        names.push_back(item_name(last_track, header.track ? &header : nullptr));
    }
    return names;
}

std::vector<std::string> track_names(const ReportSource& s, int16_t num) {
    const std::vector<BlockHeader> headers = block_headers(s);
    std::vector<std::string> names;
    for (int i = 0; i < num; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        const bool known = at < headers.size() && headers[at].track == i + 1;
        names.push_back(item_name(i + 1, known ? &headers[at] : nullptr));
    }
    return names;
}

}  // namespace fretloom
