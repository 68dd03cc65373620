// One staff from the closed columns of a line: string rows, the channel, special and chord
// rows, the blank line and the wait.
#include <gtest/gtest.h>

#include <optional>

#include "engine/place/fretboard.h"
#include "engine/run_context.h"
#include "engine/write/staff.h"
#include "engine/write/staff_cells.h"
#include "support/conversion.h"
#include "support/process.h"

namespace fretloom::test {
namespace {

// Keeps what had reached the sink when the wait began.
class WaitWatcher final : public Frontend {
public:
    // Only a reference is kept, so the sink must outlive the watcher; Line ensures this by
    // declaring its sink first.
    explicit WaitWatcher(const MemorySink& sink) : sink_(sink) {}
    void end_error(const char* message) override { errors.emplace_back(message); }
    // The text is copied at the moment of the wait. Output that arrives later leaves the stored
    // entry as it was, so comparing the two shows whether anything was written after the wait.
    void wait_for_line() override { seen_at_wait.push_back(sink_.text); }
    std::vector<std::string> errors;
    std::vector<std::string> seen_at_wait;

private:
    const MemorySink& sink_;
};

// A line under construction and the printer of its staff.
struct Line {
    // Members are built in declaration order, whatever the order here: the board reads its tuning
    // from ctx.settings, the chords read the board's note_vect, and the staff holds on to both ctx
    // and chords. Moving a member below can make one of these read an object not yet built.
    explicit Line(RunSettings settings, Program program = Program::tabcmd)
        : watcher(sink),
          ctx(program, settings, watcher, sink),
          board(tuned_note_vect(ctx.settings.tuning, ctx.settings.transpose), false),
          chords(program, board.note_vect),
          staff(ctx, chords) {
        // note() tests for kEmpty, so every column has to hold the empty state before the first
        // note is placed.
        tab.fill(empty_column());
    }

    // The index is not checked: it must stay within the 50 columns of tab.
    TAB_NODE& column(int i) { return tab[static_cast<std::size_t>(i)]; }
    void label(int i, int16_t label, char special = ' ') {
        column(i).info = label;
        column(i).special = static_cast<int16_t>(static_cast<signed char>(special));
    }
    // A note placed as the classic placement would, drawn as the report draws a column.
    void note(int i, int16_t key, int16_t channel = 0, char special = ' ') {
        // The special letter is stored before the placement is tried, so it shows even for a note
        // that finds no string. The channel is stored only after success: a column whose one note
        // failed has a blank channel cell.
        TAB_NODE& c = column(i);
        c.special = static_cast<int16_t>(static_cast<signed char>(special));
        const Fretboard::Placement p = board.insert_note(key);
        if (!p.placed()) {
            c.info = p.outcome == Fretboard::Placement::too_low ? kTooLow : kUnplaced;
            return;
        }
        // A mark left by an earlier failed note survives a fretted note but gives way to one on an
        // open string. Key 40 followed by 60 leaves kTooLow, with the fret of 60 stored beside it;
        // 40 followed by 76 turns the column into kNotes.
        if (c.info == kEmpty || p.outcome == Fretboard::Placement::open_string) c.info = kNotes;
        c.frets[p.string] = p.fret;
        c.channel = channel;
    }
    // A column of notes with the frets given directly (-1: string not played).
    void frets(int i, std::array<int16_t, 6> f, int16_t channel = 0) {
        // This bypasses the board, so a test can set frets such as 123 that need no matching key.
        // Index 0 is the top row of the staff and index 5 the bottom one.
        TAB_NODE& c = column(i);
        for (int s = 0; s < 6; ++s) c.frets[s] = f[s];
        c.info = kNotes;
        c.channel = channel;
    }
    // The line as the report writes it: each cell put as it comes, then the line.
    std::string eject(int closed_columns) {
        // The cells go to the staff in column order before the line is ejected, and the flush
        // comes before the text is read, since buffered output would otherwise be missing from the
        // sink.
        for (int i = 0; i < closed_columns; ++i) staff.put(i, tab[static_cast<std::size_t>(i)]);
        staff.eject(tab.data(), closed_columns);
        ctx.out.flush();
        return sink.text;
    }

    MemorySink sink;
    WaitWatcher watcher;
    RunContext ctx;
    Fretboard board;
    CellChords chords;
    Staff staff;
    std::array<TAB_NODE, 50> tab;
};

// The rows appear below the strings in this order: channel, special letter, chord.
RunSettings all_rows() {
    RunSettings s;
    s.show_channel = 1;
    s.show_special = 1;
    s.show_chord = 1;
    return s;
}

// Each column is three characters wide in every row: fret 0 prints as "-0-" and fret 12 as "-12".
// Keys 72, 67, 64 and 60 land on frets 1, 0, 2 and 3 of the four middle strings and together name
// the C chord.
TEST(Staff, FirstStaffOfATrackWithEveryRow) {
    for (Program program : {Program::tabcmd, Program::tab}) {
        Line line(all_rows(), program);
        line.label(0, kLeftEdge);
        line.note(1, 76);
        line.note(2, 79, 0, 'C');
        line.label(3, kBar);
        for (int16_t key : {72, 67, 64, 60}) line.note(4, key);
        line.note(5, 88, 10);
        EXPECT_EQ(line.eject(6), crlf("|---0--3-| |----12\n"
                                      "|Z-------| |-1----\n"
                                      "|E-------| |-0----\n"
                                      "|K-------| |-2----\n"
                                      "|O-------| |-3----\n"
                                      "|--------| |------\n"
                                      "    0  0     0  A \n"
                                      "       C          \n"
                                      "             C    \n"
                                      "\n"));
        EXPECT_TRUE(line.watcher.errors.empty());
        // Only the C chord was named.
        for (int i = 0; i < kChordCount; ++i)
            EXPECT_EQ(line.chords.found()[static_cast<std::size_t>(i)], i == 0);
    }
}

TEST(Staff, WithoutOptionalRowsIsSixRowsAndABlankLine) {
    Line line(RunSettings{});
    line.label(0, kLeftEdge);
    line.note(1, 57);
    line.label(2, kRightEdge);
    EXPECT_EQ(line.eject(3), crlf("|-------|\n"
                                  "|Z-----Z|\n"
                                  "|E-----E|\n"
                                  "|K-----K|\n"
                                  "|O--0--O|\n"
                                  "|-------|\n"
                                  "\n"));
}

TEST(Staff, FretCellsAreThreeCharacters) {
    Line line(RunSettings{});
    line.frets(0, {9, 10, 21, -1, 0, 1});
    line.frets(1, {-1, -1, -1, 15, -1, -1});
    EXPECT_EQ(line.eject(2), crlf("-9----\n"
                                  "-10---\n"
                                  "-21---\n"
                                  "----15\n"
                                  "-0----\n"
                                  "-1----\n"
                                  "\n"));
}

// Fret 123 prints as "-123", four characters, which pushes the rest of the top row one place
// right. In the same column -1 prints as "--1" and 0 as "- 0", while the next column is back to
// "-2-" and "---".
TEST(Staff, AFretBeyond99WidensTheLineFromItsCellOn) {
    Line line(RunSettings{});
    line.label(0, kLeftEdge);
    line.frets(1, {9, -1, -1, -1, -1, -1});
    line.frets(2, {123, -1, -1, -1, -1, 0});
    line.frets(3, {-1, 2, -1, -1, -1, -1});
    line.label(4, kBar);
    // The frets as "-%2d" prints them, a string not played too, from the wide cell on.
    EXPECT_EQ(line.eject(5), crlf("|---9--123---| |\n"
                                  "|Z------1-2-| |\n"
                                  "|E------1---| |\n"
                                  "|K------1---| |\n"
                                  "|O------1---| |\n"
                                  "|------ 0---| |\n"
                                  "\n"));
}

// A bar in the last column, index tab_line_count - 1, closes the line with "--|" instead of "| |".
// With a count of 4 that is column 3, and no string letter is printed there.
TEST(Staff, BarCellDependsOnTheColumn) {
    RunSettings s;
    s.tab_line_count = 4;
    Line line(s);
    line.label(0, kBar);
    line.note(1, 76);
    line.label(2, kBar);
    line.label(3, kBar);  // the line's last column
    std::string row = "| |-0-| |--|\n";
    std::string other = "| |---| |--|\n";
    EXPECT_EQ(line.eject(4), crlf(row + other + other + other + other + other + "\n"));
}

// A note too low is marked on the bottom row and an unplaced one on the top row. The frets of the
// first column are hidden by its mark, yet they still name the C chord.
TEST(Staff, MarksOfUnplayableNotesShowOnTheirOwnRow) {
    Line line(all_rows());
    // Too low, though C, E and G were also placed in the column (none on an open string).
    line.note(0, 40);
    for (int16_t key : {60, 64, 79}) line.note(0, key);
    // Not placed at all.
    line.note(1, 120, 3, 'V');
    EXPECT_EQ(line.column(0).info, kTooLow);
    EXPECT_EQ(line.column(1).info, kUnplaced);
    EXPECT_EQ(line.eject(2), crlf("----?-\n"
                                  "------\n"
                                  "------\n"
                                  "------\n"
                                  "------\n"
                                  "-?----\n"
                                  " 0    \n"
                                  "    V \n"
                                  " C    \n"
                                  "\n"));
}

// Channels are printed as stored, counted from 0, so 10 gives A and 15 gives F; -1 leaves the cell
// blank.
TEST(Staff, ChannelRowShowsOneHexDigit) {
    RunSettings s;
    s.show_channel = 1;
    Line line(s);
    const int16_t channels[] = {0, 9, 10, 15, -1};
    for (int i = 0; i < 5; ++i) line.frets(i, {0, -1, -1, -1, -1, -1}, channels[i]);
    std::string text = line.eject(5);
    EXPECT_NE(text.find("\r\n 0  9  A  F    \r\n\r\n"), std::string::npos) << text;
}

TEST(Staff, SpecialRowShowsTheLetters) {
    RunSettings s;
    s.show_special = 1;
    Line line(s);
    line.label(0, kLeftEdge);
    const char letters[] = {'A', 'C', 'P', 'V', 'W', ' '};
    for (int i = 0; i < 6; ++i) line.note(i + 1, 76, 0, letters[i]);
    line.label(7, kBar, 'P');  // a bar carries the letter of the note after it
    std::string text = line.eject(8);
    EXPECT_NE(text.find("\r\n    A  C  P  V  W     P \r\n\r\n"), std::string::npos) << text;
}

// The first three characters fill the chord cell and the fourth goes to the right end of the same
// cell one row down. Columns with shorter names stay blank there. The two programs differ in the
// order of the sharp and the minor sign.
TEST(Staff, AFourCharacterChordNameAddsASecondChordRow) {
    struct Case {
        Program program;
        const char* first_row;
    };
    for (Case c : {Case{Program::tab, "   C#m C    "}, Case{Program::tabcmd, "   Cm# C    "}}) {
        RunSettings s;
        s.show_chord = 1;
        Line line(s, c.program);
        line.label(0, kLeftEdge);
        line.frets(1, {-1, -1, 1, 2, 3, 9});   // G# E C C#
        line.frets(2, {0, 1, 0, -1, -1, -1});  // E C G
        line.note(3, 62);
        std::string text = line.eject(4);
        std::string rows = std::string(c.first_row) + "\n" + "     7      \n\n";
        // Without this check a short text would make the unsigned subtraction below wrap, and
        // substr would throw instead of the test reporting a failure.
        ASSERT_GE(text.size(), crlf(rows).size());
        EXPECT_EQ(text.substr(text.size() - crlf(rows).size()), crlf(rows)) << text;
    }
}

// The three keys form a C chord, so an empty found list means the chord was not even looked up,
// not merely left unprinted.
TEST(Staff, NoChordRowsWithoutTheSetting) {
    Line line(RunSettings{});
    for (int16_t key : {60, 64, 67}) line.note(0, key);
    line.eject(1);
    for (bool found : line.chords.found()) EXPECT_FALSE(found);
}

// Output stops within the first string row: two good cells, no line end, none of the other rows.
// The error is reported once, the fret of key 77 is not printed, and no wait follows although
// wait_line is set.
TEST(Staff, AnEmptyClosedColumnStopsTheStaffAtThatCell) {
    RunSettings s = all_rows();
    s.wait_line = 1;
    for (int16_t label : {int16_t{0}, int16_t{7}, int16_t{-7}}) {
        Line line(s, Program::tab);
        line.label(0, kLeftEdge);
        line.note(1, 76);
        line.column(2).info = label;
        line.note(3, 77);
        EXPECT_EQ(line.eject(4), "|---0-");
        ASSERT_EQ(line.watcher.errors.size(), 1u);
        EXPECT_EQ(line.watcher.errors[0],
                  "Unknown internal info label " + std::to_string(label) + ".");
        EXPECT_TRUE(line.watcher.seen_at_wait.empty());
    }
}

// Equal texts show that the whole staff had reached the sink before the wait and that nothing was
// added after it.
TEST(Staff, WaitComesAfterTheBlankLineWithTheStaffWritten) {
    RunSettings s;
    s.wait_line = 1;
    Line line(s);
    line.note(0, 76);
    std::string text = line.eject(1);
    ASSERT_EQ(line.watcher.seen_at_wait.size(), 1u);
    EXPECT_EQ(line.watcher.seen_at_wait[0], text);
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
}

TEST(StaffProcess, TheWaitAfterEachStaffEndsAtANewlineOrTheEndOfInput) {
    // 20 notes on 10-column lines: three staves, so three waits.
    Bytes events;
    // A delta time of 1 gives each note its own tick, so that the notes take separate columns
    // instead of stacking in one.
    for (int i = 0; i < 20; ++i) events = cat({events, note_on(1, 76)});
    TempDir dir;
    std::string path = dir.write(
        "w.mid", MidiBuilder().header(0, 1, 96).track(cat({events, end_of_track()})).bytes());
    ProcessResult plain = run_tabcmd({"-c", "10", path});
    ASSERT_EQ(plain.status, 1);
    // A single newline serves the first wait and the other two meet the end of input; three
    // newlines serve all of them. The output must equal the run without -w, so waiting may add
    // nothing to it.
    for (const char* input : {"", "\n", "\n\n\n", "no newline at all"}) {
        ProcessResult waited = run_tabcmd({"-w", "-c", "10", path}, input);
        EXPECT_EQ(waited.status, 1) << input;
        EXPECT_EQ(waited.out, plain.out) << input;
    }
}

}  // namespace
}  // namespace fretloom::test
