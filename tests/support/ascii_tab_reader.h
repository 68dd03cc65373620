// Reads common ASCII tab back, as a tab site or editor would, sharing nothing with the
// writer: staff rows are lines "<name>|...", a staff is a run of them, a note is a run of
// digits on a row, and the notes starting at one position of a staff form one column.
#pragma once

#include <string>
#include <vector>

namespace fretloom::test {

struct TabColumn {
    std::vector<std::pair<int, int>> notes;  // (row: 0 the top, fret), top row first
    bool operator==(const TabColumn&) const = default;
};

struct ReadTrack {
    std::string header;              // the "Track: ..." line before its staves
    std::vector<std::string> names;  // row names of its first staff
    std::vector<TabColumn> columns;  // every staff's columns, in order
};

struct ReadTab {
    std::vector<ReadTrack> tracks;
    std::vector<std::string> problems;  // rows of unequal length, staves of unequal height
};

ReadTab read_ascii_tab(const std::string& text);

// Whether a line is a staff row: a string name (a letter A-G in either case, perhaps a
// sharp or flat, perhaps blanks) and then "|". Gives the name.
bool staff_row(const std::string& line, std::string* name = nullptr);

}  // namespace fretloom::test
