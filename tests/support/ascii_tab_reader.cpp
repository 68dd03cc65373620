/*
 * Reads a text tab back into tracks, bars and columns, so that a test can check notes and timing
 * instead of characters. The reader first takes the meter from the tempo line, then gathers runs
 * of staff rows and appends each to the long staff of its track, with the lines above and under
 * kept in step. Only when all the text is joined are bars and columns worked out, as character
 * distances turned into fractions of a whole note. The tracks and their joined staves grow
 * together and share an index. Uneven staves are noted as problems, and the reading goes on.
 */
#include "support/ascii_tab_reader.h"

#include <cctype>
#include <map>
#include <numeric>
#include <sstream>

namespace fretloom::test {

// A staff row starts with a note name padded by spaces up to its first '|': "E |" and "Bb|"
// qualify, a line that starts with '|' does not. The name is written only when the row qualifies,
// and may be null if the caller just wants the answer.
bool staff_row(const std::string& line, std::string* name) {
    std::size_t bar = line.find('|');
    if (bar == std::string::npos || bar == 0) return false;
    std::string label = line.substr(0, bar);
    while (!label.empty() && label.back() == ' ') label.pop_back();
    // The cast matters because toupper is undefined for negative char values. Lower case letters
    // count as well.
    const bool letter = !label.empty() &&
                        std::toupper(static_cast<unsigned char>(label[0])) >= 'A' &&
                        std::toupper(static_cast<unsigned char>(label[0])) <= 'G';
    const bool accidental = label.size() == 2 && (label[1] == '#' || label[1] == 'b');
    if (!letter || label.size() > 2 || (label.size() == 2 && !accidental)) return false;
    if (name) *name = label;
    return true;
}

namespace {

bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// A track's staves joined into one long staff: each row's text after its label, and the
// lines above and under, padded to the rows' width.
struct Joined {
    // All rows and both side lines use the same index for the same place, which the lookups by
    // place depend on.
    std::vector<std::string> rows;
    std::string above;
    std::string below;
};

// Gives the word that starts exactly at x, and nothing if x is blank, inside a word or past the
// end. In "4/4 ~" place 0 gives "4/4" and place 1 gives an empty string.
std::string word_at(const std::string& line, std::size_t x) {
    if (x >= line.size() || line[x] == ' ' || (x > 0 && line[x - 1] != ' ')) return {};
    return line.substr(x, line.find(' ', x) - x);
}

// Reduces to lowest terms: 32 and 64 give "1/2". A numerator of 0 gives "0/1", since gcd(0, den)
// is den.
std::string fraction(long long num, long long den) {
    if (den == 0) return "?";
    const long long g = std::gcd(num, den);
    return std::to_string(num / g) + "/" + std::to_string(den / g);
}

bool meter_of(const std::string& text, int& num, int& den) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos || slash == 0) return false;
    // stoi throws when there is no number or it does not fit, and both count as "no meter". It
    // ignores what follows the digits, so "3/4," is read as 3 and 4.
    try {
        num = std::stoi(text.substr(0, slash));
        den = std::stoi(text.substr(slash + 1));
    } catch (...) {
        return false;
    }
    return num > 0 && den > 0;
}

// The meter is passed by value and changes along the way: a new one found over a bar holds for the
// bars after it until the next mark.
void read_track(const Joined& staff, int num, int den, ReadTrack& track) {
    if (staff.rows.empty()) return;
    const std::string& top = staff.rows[0];
    // Bar lines, where every row has one.
    std::vector<std::size_t> lines{0};
    for (std::size_t x = 0; x < top.size(); ++x) {
        bool all = true;
        for (const std::string& row : staff.rows) all = all && x < row.size() && row[x] == '|';
        if (all) lines.push_back(x + 1);
    }
    // Notes on different strings at the same place fall into one column, and the map's order is
    // the order in time.
    std::map<std::size_t, TabColumn> at;  // by place
    for (std::size_t r = 0; r < staff.rows.size(); ++r) {
        const std::string& row = staff.rows[r];
        for (std::size_t x = 0; x < row.size(); ++x) {
            // A number is taken once, at its first digit, so 12 is one note and not a 1 and a 2.
            if (!digit(row[x]) || (x > 0 && digit(row[x - 1]))) continue;
            std::size_t y = x;
            int fret = 0;
            for (; y < row.size() && digit(row[y]); ++y) fret = fret * 10 + (row[y] - '0');
            at[x].notes.push_back({static_cast<int>(r), fret});
            // Collects the bend text behind a fret: in "7b9r7" the fret is 7 and the bend "b9r7".
            // Its digits must be passed over here, or the 9 would be read as a note of its own.
            std::size_t z = y;
            while (z < row.size() && (row[z] == 'b' || row[z] == 'r') && z + 1 < row.size() &&
                   digit(row[z + 1])) {
                ++z;
                while (z < row.size() && digit(row[z])) ++z;
            }
            if (z > y) at[x].bends.push_back({static_cast<int>(r), row.substr(y, z - y)});
            // The loop's own ++x then goes on right after the fret and its bend.
            x = z - 1;
        }
    }
    for (std::size_t b = 0; b + 1 < lines.size(); ++b) {
        const std::size_t start = lines[b];
        const std::size_t end = lines[b + 1] - 1;  // the bar line
        ReadBar bar;
        // A meter over the bar's start widens its lead: the time starts after it.
        std::size_t lead = 1;
        // The mark must start exactly at the bar's first place. "3/4" is three characters, so the
        // lead becomes 4.
        if (std::string mark = word_at(staff.above, start); meter_of(mark, num, den)) {
            bar.meter = mark;
            lead = mark.size() + 1;
        }
        // A bar without a mark of its own reports the meter in force.
        if (bar.meter.empty()) bar.meter = std::to_string(num) + "/" + std::to_string(den);
        // The word under the place where the bar's time starts counts only if it begins with '~'.
        bar.held = word_at(staff.below, start + lead);
        if (bar.held.rfind('~', 0) != 0) bar.held.clear();
        const auto width = static_cast<long long>(end - start - lead);
        std::vector<std::size_t> places;
        for (auto it = at.lower_bound(start); it != at.end() && it->first < end; ++it)
            places.push_back(it->first);
        for (std::size_t i = 0; i < places.size(); ++i) {
            TabColumn column = at[places[i]];
            // Distances run from the start of the bar's time. In 4/4 with a width of 16, columns
            // at 0 and 8 get the positions 0/1 and 32/64 = 1/2. Each column lasts until the next
            // one, or the last one until the bar line, so both spacings are 1/2.
            const auto from = static_cast<long long>(places[i] - start - lead);
            const auto to = static_cast<long long>((i + 1 < places.size() ? places[i + 1] : end) -
                                                   start - lead);
            // A bar of num/den whole notes is `width` characters.
            column.position = fraction(from * num, width * den);
            column.spacing = fraction((to - from) * num, width * den);
            column.above = word_at(staff.above, places[i]);
            column.below = word_at(staff.below, places[i]);
            // The bar itself is added after its columns, so the current size is already its index.
            column.bar = track.bars.size();
            track.columns.push_back(column);
        }
        bar.columns = places.size();
        track.bars.push_back(bar);
    }
}

}  // namespace

ReadTab read_ascii_tab(const std::string& text) {
    ReadTab tab;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    int num = 4, den = 4;  // the header's "time N/D", else common time
    for (const std::string& line : lines) {
        const std::size_t at = line.find(", time ");
        if (line.rfind("Tempo ", 0) == 0 && at != std::string::npos) {
            // ", time " is seven characters long. The meter ends at the next space or comma, or at
            // the end of the line if there is none.
            meter_of(line.substr(at + 7, line.find_first_of(" ,", at + 7) - at - 7), num, den);
            break;
        }
    }
    std::string before;  // the last track header line
    std::vector<Joined> staves;
    for (std::size_t i = 0; i < lines.size();) {
        if (!staff_row(lines[i])) {
            if (lines[i].rfind("Track: ", 0) == 0) before = lines[i];
            ++i;
            continue;
        }
        const std::size_t first = i;
        std::vector<std::string> rows;
        for (; i < lines.size() && staff_row(lines[i]); ++i) rows.push_back(lines[i]);
        // Staves under the same header line continue one track; a changed header starts a new one.
        // Both lists must grow here together, since back() and the last loop pair them by
        // position.
        if (tab.tracks.empty() || tab.tracks.back().header != before) {
            tab.tracks.push_back({});
            tab.tracks.back().header = before;
            staves.push_back({});
        }
        ReadTrack& track = tab.tracks.back();
        Joined& joined = staves.back();
        std::vector<std::string> names(rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) staff_row(rows[r], &names[r]);
        // The first staff sets the string names, and each later staff of the track must repeat
        // them.
        if (track.names.empty()) track.names = names;
        if (names != track.names) tab.problems.push_back("staff rows differ in " + track.header);
        const std::size_t label = rows[0].find('|') + 1;
        // Has to be taken before the rows grow: it is where this staff starts in the joined one,
        // and the side lines are padded up to it.
        const std::size_t width = joined.rows.empty() ? 0 : joined.rows[0].size();
        joined.rows.resize(rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (rows[r].size() != rows[0].size())
                tab.problems.push_back("ragged staff: " + rows[r]);
            joined.rows[r] += rows[r].substr(label);
        }
        // Appends one side line in step with the rows. A line that does not start with a space is
        // no side line and counts as blank. The label's width is cut off and the rest is padded or
        // cut to the staff's width, so that the next staff lines up again.
        auto side = [&](std::size_t index, std::string& into) {
            std::string line =
                index < lines.size() && !lines[index].empty() && lines[index][0] == ' '
                    ? lines[index]
                    : std::string();
            line = line.size() > label ? line.substr(label) : std::string();
            line.resize(rows[0].size() - label, ' ');
            into.resize(width, ' ');
            into += line;
        };
        // A staff on the first line has nothing above it; lines.size() is out of range on purpose
        // and gives a blank line. By now i points to the line after the staff.
        side(first > 0 ? first - 1 : lines.size(), joined.above);
        side(i, joined.below);
    }
    for (std::size_t t = 0; t < tab.tracks.size(); ++t)
        read_track(staves[t], num, den, tab.tracks[t]);
    return tab;
}

}  // namespace fretloom::test
