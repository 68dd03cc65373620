/*
 * Maps each Unplaced value to a fixed phrase with static lifetime, so callers never free it; a
 * value outside the enum passes the switch and gives "unknown", not null.
 */
#include "engine/place/placement.h"

namespace fretloom {

const char* unplaced_reason(Unplaced why) {
    switch (why) {
    case Unplaced::none: return "placed";
    case Unplaced::too_low: return "below the lowest string";
    case Unplaced::too_high: return "above the highest fret";
    case Unplaced::no_string: return "no free string in its column";
    case Unplaced::replaced: return "its string is taken by a later note of its column";
    case Unplaced::column_mark: return "its column shows a mark for another note";
    }
    return "unknown";
}

}  // namespace fretloom
