/*
 * Writes XML text element by element into a ReportWriter, keeping only a stack of open names and a
 * flag for an unfinished start tag. open() leaves the tag without its '>' so that attributes can
 * follow; the next child, text or close decides how it ends. Calls must therefore nest, with
 * attributes straight after open().
 */
#include "engine/write/xml_stream.h"

#include <cstring>

#include "engine/text_format.h"

namespace fretloom {

namespace {

// Appends `text` at `at`, returns the end.
char* copy(char* at, std::string_view text) {
    // No bounds check here: the callers cut names to kLongestName and size their buffers for it.
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// Element names are the format's own, short: a line of a name, a number and the tags fits.
constexpr std::size_t kLongestName = 40;

}  // namespace

void XmlStream::end_start_tag() {
    if (!tag_open_) return;
    out_.put(">\n", 2);
    tag_open_ = false;
}

XmlStream& XmlStream::open(std::string_view name) {
    end_start_tag();
    out_.put('<');
    out_.put(name.data(), name.size());
    // Only the view is kept, so the characters of the name must outlive the element's close.
    open_.push_back(name);
    tag_open_ = true;
    return *this;
}

XmlStream& XmlStream::attribute(std::string_view name, std::string_view value) {
    out_.put(' ');
    out_.put(name.data(), name.size());
    out_.put("=\"", 2);
    escaped(value, true);
    out_.put('"');
    return *this;
}

XmlStream& XmlStream::attribute(std::string_view name, long long value) {
    // At most 64 characters are used: a blank, 40 of name, two for =", 20 for the longest 64-bit
    // number with its sign, and the closing quote.
    char line[kLongestName + 32];
    char* at = line;
    *at++ = ' ';
    at = copy(at, name.substr(0, kLongestName));
    *at++ = '=';
    *at++ = '"';
    at = write_int(at, value);
    *at++ = '"';
    out_.put(line, static_cast<std::size_t>(at - line));
    return *this;
}

XmlStream& XmlStream::close() {
    if (open_.empty()) return *this;
    const std::string_view name = open_.back();
    open_.pop_back();
    // A child would have cleared the flag, so a tag still open means the element is empty.
    if (tag_open_) {
        out_.put("/>\n", 3);
        tag_open_ = false;
        return *this;
    }
    out_.put("</", 2);
    out_.put(name.data(), name.size());
    out_.put(">\n", 2);
    return *this;
}

XmlStream& XmlStream::close_with(std::string_view text) {
    // Once a child has ended the start tag, this only closes the element and `text` is not
    // written.
    if (open_.empty() || !tag_open_) return close();
    const std::string_view name = open_.back();
    open_.pop_back();
    tag_open_ = false;
    out_.put('>');
    escaped(text, false);
    out_.put("</", 2);
    out_.put(name.data(), name.size());
    out_.put(">\n", 2);
    return *this;
}

XmlStream& XmlStream::leaf(std::string_view name, std::string_view text) {
    return open(name).close_with(text);
}

XmlStream& XmlStream::leaf(std::string_view name, long long value) {
    // The parent's start tag must end first, or its close() would take it for empty and write "/>"
    // after this child.
    end_start_tag();
    // The most common line of a score (<duration>480</duration>): built whole, put once.
    name = name.substr(0, kLongestName);
    char line[2 * kLongestName + 32];
    char* at = line;
    *at++ = '<';
    at = copy(at, name);
    *at++ = '>';
    at = write_int(at, value);
    *at++ = '<';
    *at++ = '/';
    at = copy(at, name);
    *at++ = '>';
    *at++ = '\n';
    out_.put(line, static_cast<std::size_t>(at - line));
    return *this;
}

void XmlStream::escaped(std::string_view text, bool attribute) {
    // Unchanged runs go out whole: for a<b the loop puts "a" and "&lt;", and the last put adds
    // "b".
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const char* entity = nullptr;
        switch (c) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = attribute ? "&quot;" : nullptr; break;
        default:
            // XML 1.0 holds no control character but tab, line feed and return.
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') entity = " ";
        }
        if (!entity) continue;
        out_.put(text.data() + from, i - from);
        out_.put(entity);
        from = i + 1;
    }
    out_.put(text.data() + from, text.size() - from);
}

}  // namespace fretloom
