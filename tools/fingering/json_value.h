// A small JSON reader (the fingering tools and the tests): the whole text into a tree, or an
// exception naming where it stopped being JSON.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fretloom::json {

struct JsonValue {
    enum class Kind { null, boolean, number, string, array, object } kind = Kind::null;
    bool boolean = false;
    double number = 0;
    std::string string;  // UTF-8
    std::vector<JsonValue> array;
    std::map<std::string, JsonValue> object;

    const JsonValue& operator[](const std::string& key) const {
        auto it = object.find(key);
        if (it == object.end()) throw std::runtime_error("no member " + key);
        return it->second;
    }
    bool has(const std::string& key) const { return object.count(key) != 0; }
    int as_int() const { return static_cast<int>(number); }
};

JsonValue parse_json(const std::string& text);

}  // namespace fretloom::json
