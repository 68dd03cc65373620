/*
 * Turns JSON text into a tree of JsonValue by recursive descent: value picks the kind from the
 * next character and calls itself for members and elements. The parsing methods share one
 * position, at_, which only moves forward, and each leaves it just past what it has read. The
 * first error throws, so no partial tree comes back.
 */
#include "fingering/json_value.h"

#include <cstdlib>

namespace fretloom::json {

namespace {

class Parser {
public:
    explicit Parser(const std::string& text) : text_(text) {}

    JsonValue document() {
        JsonValue v = value();
        blanks();
        if (at_ != text_.size()) fail("text after the document");
        return v;
    }

private:
    // at_ counts from 0 and may already be past the character at fault.
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(what + " at byte " + std::to_string(at_));
    }
    void blanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                      text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }
    // Blanks are skipped even when c is not there, so a caller can go on to try something else.
    bool take(char c) {
        blanks();
        if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
        return false;
    }
    void expect(char c) {
        if (!take(c)) fail(std::string("expected '") + c + "'");
    }
    // Needs at_ within the text, as value has checked, since compare throws beyond the end. What
    // follows the word is not looked at: the x of "truex" is left for the caller to fail on.
    bool word(const char* w) {
        std::string s(w);
        if (text_.compare(at_, s.size(), s) != 0) return false;
        at_ += s.size();
        return true;
    }

    JsonValue value() {
        blanks();
        JsonValue v;
        if (at_ >= text_.size()) fail("end of text");
        const char c = text_[at_];
        if (c == '{') {
            v.kind = JsonValue::Kind::object;
            ++at_;
            // The loop below needs at least one member, so an empty object ends here. A comma
            // right before the brace fails, because a key must follow it.
            if (take('}')) return v;
            do {
                blanks();
                std::string key = string();
                expect(':');
                v.object[key] = value();
            } while (take(','));
            expect('}');
        } else if (c == '[') {
            v.kind = JsonValue::Kind::array;
            ++at_;
            if (take(']')) return v;
            do v.array.push_back(value());
            while (take(','));
            expect(']');
        } else if (c == '"') {
            v.kind = JsonValue::Kind::string;
            v.string = string();
        } else if (word("true") || word("false")) {
            v.kind = JsonValue::Kind::boolean;
            // c was read before word moved at_, so it still holds the first letter.
            v.boolean = c == 't';
        } else if (word("null")) {
        } else {
            v.kind = JsonValue::Kind::number;
            const char* start = text_.c_str() + at_;
            char* end = nullptr;
            // The null that ends c_str() stops strtod at the end of the text; end equal to start
            // means that it found no number.
            v.number = std::strtod(start, &end);
            if (end == start) fail("not a value");
            at_ += static_cast<std::size_t>(end - start);
        }
        return v;
    }

    std::string string() {
        if (at_ >= text_.size() || text_[at_] != '"') fail("expected a string");
        ++at_;
        std::string out;
        while (at_ < text_.size() && text_[at_] != '"') {
            // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and taken for control
            // characters.
            const auto c = static_cast<unsigned char>(text_[at_++]);
            if (c < 0x20) fail("control character in a string");
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (at_ >= text_.size()) fail("end of text");
            const char e = text_[at_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                if (at_ + 4 > text_.size()) fail("short \\u escape");
                const unsigned code = std::stoul(text_.substr(at_, 4), nullptr, 16);
                at_ += 4;
                if (code >= 0x800) fail("test reader takes \\u escapes below 0x800 only");
                if (code < 0x80) {
                    out += static_cast<char>(code);
                } else {
                    // Two UTF-8 bytes, the upper five bits and then the lower six: 0xE9 gives 0xC3
                    // 0xA9.
                    out += static_cast<char>(0xC0 | code >> 6);
                    out += static_cast<char>(0x80 | (code & 0x3F));
                }
                break;
            }
            default: fail("bad escape");
            }
        }
        if (at_ >= text_.size()) fail("unterminated string");
        ++at_;
        return out;
    }

    // Not a copy: the text must outlive the Parser, which in parse_json is a temporary gone by the
    // return.
    const std::string& text_;
    std::size_t at_ = 0;
};

}  // namespace

JsonValue parse_json(const std::string& text) { return Parser(text).document(); }

}  // namespace fretloom::json
