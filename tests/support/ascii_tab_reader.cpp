#include "support/ascii_tab_reader.h"

#include <cctype>
#include <map>
#include <sstream>

namespace fretloom::test {

bool staff_row(const std::string& line, std::string* name) {
    std::size_t bar = line.find('|');
    if (bar == std::string::npos || bar == 0) return false;
    std::string label = line.substr(0, bar);
    while (!label.empty() && label.back() == ' ') label.pop_back();
    const bool letter = !label.empty() &&
                        std::toupper(static_cast<unsigned char>(label[0])) >= 'A' &&
                        std::toupper(static_cast<unsigned char>(label[0])) <= 'G';
    const bool accidental = label.size() == 2 && (label[1] == '#' || label[1] == 'b');
    if (!letter || label.size() > 2 || (label.size() == 2 && !accidental)) return false;
    if (name) *name = label;
    return true;
}

namespace {

void read_staff(const std::vector<std::string>& rows, ReadTrack& track, ReadTab& tab) {
    std::vector<std::string> names(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) staff_row(rows[r], &names[r]);
    if (track.names.empty()) track.names = names;
    if (names != track.names) tab.problems.push_back("staff rows differ in " + track.header);
    std::map<std::size_t, TabColumn> at;  // by position
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string& row = rows[r];
        if (row.size() != rows[0].size()) tab.problems.push_back("ragged staff: " + row);
        for (std::size_t x = row.find('|') + 1; x < row.size(); ++x) {
            if (!std::isdigit(static_cast<unsigned char>(row[x]))) continue;
            if (std::isdigit(static_cast<unsigned char>(row[x - 1]))) continue;
            int fret = 0;
            for (std::size_t y = x;
                 y < row.size() && std::isdigit(static_cast<unsigned char>(row[y])); ++y)
                fret = fret * 10 + (row[y] - '0');
            at[x].notes.push_back({static_cast<int>(r), fret});
        }
    }
    for (auto& [x, column] : at) track.columns.push_back(column);
}

}  // namespace

ReadTab read_ascii_tab(const std::string& text) {
    ReadTab tab;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string before;  // the last track header line
    for (std::size_t i = 0; i < lines.size();) {
        if (!staff_row(lines[i])) {
            if (lines[i].rfind("Track: ", 0) == 0) before = lines[i];
            ++i;
            continue;
        }
        std::vector<std::string> rows;
        for (; i < lines.size() && staff_row(lines[i]); ++i) rows.push_back(lines[i]);
        if (tab.tracks.empty() || tab.tracks.back().header != before) {
            tab.tracks.push_back({});
            tab.tracks.back().header = before;
        }
        read_staff(rows, tab.tracks.back(), tab);
    }
    return tab;
}

}  // namespace fretloom::test
