// XML elements written as they come, straight into the output: one element a line (not
// indented: a million notes make some 700 MB of elements, and a third more would be
// blanks), texts and attribute values escaped. For the bulk of a score, where building the
// XML library's tree first cost ten times the writing; texts from the file go through
// pugixml in the score's head, and a note's elements (numbers and the format's own words)
// are put in place through room() (musicxml_note.h).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/write/output.h"

namespace fretloom {

class XmlStream {
public:
    explicit XmlStream(ReportWriter& out) : out_(out) {}

    // <name ...>: attributes may follow until the first child, text or close().
    XmlStream& open(std::string_view name);
    XmlStream& attribute(std::string_view name, std::string_view value);
    XmlStream& attribute(std::string_view name, long long value);
    // Ends the element opened last: "/>" when it holds nothing.
    XmlStream& close();
    // Ends the element opened last (which has no child) with `text` as its content.
    XmlStream& close_with(std::string_view text);
    // <name>text</name> and <name>number</name>, and the empty <name/>.
    XmlStream& leaf(std::string_view name, std::string_view text);
    XmlStream& leaf(std::string_view name, long long value);
    XmlStream& empty(std::string_view name) { return open(name).close(); }
    // Room for `size` bytes of whole elements (at most ReportWriter::kRoomLimit) that the
    // caller writes in place, escaped already, and ends with done(): for the elements of a
    // score that hold no text from the file.
    char* room(std::size_t size) {
        end_start_tag();
        return out_.room(size);
    }
    void done(const char* end) { out_.commit(end); }

    // '>' after the open element's attributes, if still due (before elements written by
    // another stream).
    void end_start_tag();

private:
    void escaped(std::string_view text, bool attribute);

    ReportWriter& out_;
    std::vector<std::string_view> open_;  // the names of the elements open (static texts)
    bool tag_open_ = false;               // the last start tag awaits its '>'
};

}  // namespace fretloom
