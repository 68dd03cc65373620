// The tests read JSON with the fingering tools' reader.
#pragma once

#include "fingering/json_value.h"

namespace fretloom::test {
using json::JsonValue;
using json::parse_json;
}  // namespace fretloom::test
