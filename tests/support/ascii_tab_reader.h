// Reads common ASCII tab back, as a tab site or editor would, sharing nothing with the
// writer: staff rows are lines "<name>|...", a staff is a run of them (a line of text just
// above it holds chord names and meter changes, one just under it note values), a note is
// a run of digits on a row (with a bend "b7" and release "r5" after it), and the notes
// starting at one position form one column. Rhythm is taken from the spacing, as readers
// of tab take it: a bar's width is its meter's length (from the header's "time 3/4", or a
// "3/4" over the bar's start), and each column's place in it is a share of that.
#pragma once

#include <string>
#include <vector>

namespace fretloom::test {

struct TabColumn {
    std::vector<std::pair<int, int>> notes;          // (row: 0 the top, fret), top row first
    std::vector<std::pair<int, std::string>> bends;  // (row, "b7" or "b7r5")
    std::string above;    // the text above the staff starting at the column
    std::string below;    // the text under it
    std::size_t bar = 0;  // in the track, from 0
    // From the spacing, as fractions of a whole note ("3/8"): where the column is in its
    // bar, and how long until the next column or the bar's end.
    std::string position;
    std::string spacing;
    // Columns are the same when they hold the same notes.
    bool operator==(const TabColumn& other) const { return notes == other.notes; }
};

struct ReadBar {
    std::string meter;  // "3/4"
    std::string held;   // a value held over from the bar before ("~q"), under its start
    std::size_t columns = 0;
};

struct ReadTrack {
    std::string header;              // the "Track: ..." line before its staves
    std::vector<std::string> names;  // row names of its first staff
    std::vector<TabColumn> columns;  // every staff's columns, in order
    std::vector<ReadBar> bars;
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
