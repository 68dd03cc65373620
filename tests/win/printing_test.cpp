// Printing the tab buffer on a recording device: line splitting, page arithmetic, the
// pages a job ejects, long lines, Print Setup, and every message of a failed job.
#include <QtTest>

#include "fake_ui_port.h"
#include "win/printing.h"

using namespace fretloom;
using namespace fretloom::test;

namespace {

// Records what a job draws. Lines are `line` units apart; `width` characters fit across.
class RecordingDevice final : public PrintDevice {
public:
    // The job owns the device through a unique_ptr, so the record lives in the test, which can
    // still read it after the device is gone. A Log must outlive each device that refers to it.
    struct Log {
        std::vector<std::string> events;
        // Set even when end_doc reports failure, so it tells that the call was made, not that it
        // succeeded.
        bool ended = false;
    };
    RecordingDevice(Log& log, int page_height, int line = 10, std::size_t width = 1000)
        : log_(log), page_height_(page_height), line_(line), width_(width) {}

    // Set between construction and handing the device over. The failing call is still logged,
    // because the methods record first and return afterwards; a value that names none of the four
    // calls makes nothing fail.
    std::string fail_at;  // "start", "frame", "text", "end": that call fails

    bool start_doc(const char* name) override {
        log_.events.push_back(std::string("start ") + name);
        return fail_at != "start";
    }
    int page_height() override { return page_height_; }
    int line_space() override { return line_; }
    // Counts characters instead of measuring them: with a width of 4, "abcdefghij" is taken as 4,
    // 4 and 2 characters. The default of 1000 is wide enough that no row here wraps unless it sets
    // its own width.
    std::size_t fitting_length(std::string_view text) override {
        return std::min(text.size(), width_);
    }
    bool new_frame() override {
        log_.events.push_back("frame");
        return fail_at != "frame";
    }
    // The text is appended after arg() has run, so a '%' in it is never taken for a placeholder.
    // An empty line still leaves an entry, such as "0,20 " with its trailing blank.
    bool text_out(int x, int y, std::string_view text) override {
        log_.events.push_back(QStringLiteral("%1,%2 ").arg(x).arg(y).toStdString() +
                              std::string(text));
        return fail_at != "text";
    }
    bool end_doc() override {
        log_.events.push_back("end");
        log_.ended = true;
        return fail_at != "end";
    }

private:
    Log& log_;
    int page_height_, line_;
    std::size_t width_;
};

TabBuffer buffer_with(const std::string& text) {
    TabBuffer b;
    b.assign(text);
    return b;
}

using Events = std::vector<std::string>;

// Prints `text` on a page with three line positions (90 units, lines 10 apart) unless
// told another page height.
Events print_text(const std::string& text, std::size_t width = 1000, int page_height = 90) {
    FakeUiPort port;
    RecordingDevice::Log log;
    port.printer = [&](bool, PrinterProblem&) {
        return std::make_unique<RecordingDevice>(log, page_height, 10, width);
    };
    Printing printing;
    printing.print_tabulature(port, buffer_with(text));
    // A message box or an unbalanced wait cursor becomes an extra event at the end, so a job
    // expected to succeed cannot pass the comparison if it complained.
    if (!port.boxes.empty()) log.events.push_back("box " + port.boxes[0].text);
    if (port.wait_cursor_depth != 0) log.events.push_back("wait cursor left on");
    return log.events;
}

}  // namespace

// Lets QtTest keep an Events value in a data column. The macro has to stand at global scope and
// before the first addColumn and QFETCH of the type; Events is only an alias, so declaring the
// vector covers it.
Q_DECLARE_METATYPE(std::vector<std::string>)

class PrintingTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest pairs the slots by name: it calls the _data slot to build the table, then the test
    // once per row. Renaming one of a pair without the other leaves the test without its rows.
    void lineSplitting_data();
    void lineSplitting();
    void linesPerPage_data();
    void linesPerPage();
    void pagesOfAJob_data();
    void pagesOfAJob();
    void stavesStayOnOnePage_data();
    void stavesStayOnOnePage();
    void failedJobs_data();
    void failedJobs();
    void printSetupChoiceIsKept();
};

// Only the pair CR LF ends a line, and a pair at the very end opens no further line.
void PrintingTest::lineSplitting_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("two lines") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("ending with CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("empty line inside") << QByteArray("a\r\n\r\nb") << QStringList{"a", "", "b"};
    QTest::newRow("only CR LF") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("lone LF belongs to the line")
        << QByteArray("a\nb\r\nc") << QStringList{"a\nb", "c"};
    QTest::newRow("lone CR belongs to the line") << QByteArray("a\rb") << QStringList{"a\rb"};
    QTest::newRow("CR at the very end") << QByteArray("a\r") << QStringList{"a\r"};
    // The first CR is not followed by LF and so stays in the line; the second one forms the pair.
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QStringList{"a\r", "b"};
    // No text means no line at all, unlike a single CR LF, which gives one empty line.
    QTest::newRow("empty text") << QByteArray("") << QStringList{};
}

// Each call moves p past the line it returns, so p points into the row's QByteArray, whose data
// ends in a NUL. Starting out as "stale" would expose a call that appended to the string instead
// of replacing it.
void PrintingTest::lineSplitting() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, lines);
    const char* p = text.constData();
    std::string out = "stale";
    QStringList got;
    while (get_next_string(p, out)) got << QString::fromStdString(out);
    QCOMPARE(got, lines);
    // The walk has to stop on the terminating NUL, not beyond it, or the repeated call below would
    // read outside the text.
    QCOMPARE(*p, '\0');
    QCOMPARE(get_next_string(p, out), int16_t(0));  // stays used up
}

void PrintingTest::linesPerPage_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("lines");
    // 13699 / 194 is 70 whole lines, and taking off six gives 64.
    QTest::newRow("A4 at 1200 dpi, 10 points") << 13699 << 194 << 64;
    QTest::newRow("nine lines") << 90 << 10 << 3;
    QTest::newRow("remainder dropped") << 99 << 10 << 3;
    // The smallest result of the subtraction that is kept: 8 - 6 = 2. Page 1 begins at position 1,
    // so it then holds one line.
    QTest::newRow("eight lines") << 80 << 10 << 2;
    // Pages too short for six spare lines still take what fits.
    QTest::newRow("seven lines") << 70 << 10 << 7;
    // Never below two: with a single position, page 1, which skips position 0, would have no room
    // for a line.
    QTest::newRow("one line") << 10 << 10 << 2;
}

void PrintingTest::linesPerPage() {
    QFETCH(int, height);
    QFETCH(int, line);
    QFETCH(int, lines);
    // QCOMPARE wants the same type on both sides, hence the cast of the int column.
    QCOMPARE(lines_per_page(height, line), int16_t(lines));
}

void PrintingTest::pagesOfAJob_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<Events>("events");
    // Three line positions: page 1 holds two lines from position 1, later pages three.
    // A page is ejected when the next position falls due, so a full last page is followed
    // by the closing ejection's empty page.
    QTest::newRow("five lines") << QByteArray("1\r\n2\r\n3\r\n4\r\n5") << 1000
                                << Events{"start FRETLOOM", "0,10 1", "0,20 2", "frame", "0,0 3",
                                          "0,10 4",         "0,20 5", "frame",  "frame", "end"};
    QTest::newRow("four lines") << QByteArray("1\r\n2\r\n3\r\n4\r\n") << 1000
                                << Events{"start FRETLOOM", "0,10 1", "0,20 2", "frame",
                                          "0,0 3",          "0,10 4", "frame",  "end"};
    QTest::newRow("one line") << QByteArray("only") << 1000
                              << Events{"start FRETLOOM", "0,10 only", "frame", "end"};
    // The empty line uses up position 2 and is drawn as empty text, which pushes "b" to the next
    // page.
    QTest::newRow("empty lines print")
        << QByteArray("a\r\n\r\nb") << 1000
        << Events{"start FRETLOOM", "0,10 a", "0,20 ", "frame", "0,0 b", "frame", "end"};
    // A job without lines still ejects one page before it ends.
    QTest::newRow("empty text") << QByteArray("") << 1000
                                << Events{"start FRETLOOM", "frame", "end"};
    // A line wider than the page goes on over the next positions, across a page end.
    QTest::newRow("long line wraps") << QByteArray("abcdefghij\r\nk") << 4
                                     << Events{"start FRETLOOM", "0,10 abcd", "0,20 efgh", "frame",
                                               "0,0 ij",         "0,10 k",    "frame",     "end"};
}

void PrintingTest::pagesOfAJob() {
    QFETCH(QByteArray, text);
    QFETCH(int, width);
    QFETCH(Events, events);
    QCOMPARE(print_text(text.toStdString(), static_cast<std::size_t>(width)), events);
}

void PrintingTest::stavesStayOnOnePage_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<Events>("events");
    // Pages of eight line positions (140 units): page 1 holds positions 1 to 7. A staff
    // is a block between empty lines: its string rows (only the first line's begin with
    // '|') and the rows under it.
    const QByteArray staff = "|1\r\n-2\r\n-3\r\n-4\r\n-5\r\n-6\r\n";
    // After "x" and the empty line the staff would start at position 3 and need 3 + 6 = 9, more
    // than 8, so the page is ejected early. On page 2 the staff, the empty line and "w" fill
    // positions 0 to 7, which brings the extra empty page.
    QTest::newRow("staff that would be split starts the next page")
        << "x\r\n\r\n" + staff + "\r\nw" << 1000
        << Events{"start FRETLOOM", "0,10 x",  "0,20 ",   "frame",   "0,0 |1",
                  "0,10 -2",        "0,20 -3", "0,30 -4", "0,40 -5", "0,50 -6",
                  "0,60 ",          "0,70 w",  "frame",   "frame",   "end"};
    // The limit case: starting at position 2, the six lines end exactly at 2 + 6 = 8, so nothing
    // moves. The page is then full, hence two ejections.
    QTest::newRow("staff that fits stays")
        << "\r\n" + staff << 1000
        << Events{"start FRETLOOM", "0,10 ",   "0,20 |1", "0,30 -2", "0,40 -3", "0,50 -4",
                  "0,60 -5",        "0,70 -6", "frame",   "frame",   "end"};
    // The last row begins with blanks, not '-', yet counts toward the block, since only an empty
    // line ends one. Measured without it, the staff would need 3 + 5 = 8 and would wrongly stay on
    // page 1.
    QTest::newRow("rows under the staff go with it")
        << QByteArray("x\r\n\r\n|1\r\n-2\r\n-3\r\n-4\r\n-5\r\n  C\r\n") << 1000
        << Events{"start FRETLOOM", "0,10 x",  "0,20 ",   "frame",    "0,0 |1", "0,10 -2",
                  "0,20 -3",        "0,30 -4", "0,40 -5", "0,50   C", "frame",  "end"};
    // The first staff and the empty line use up positions 1 to 7, so the page end falls right
    // before the second staff. One ejection serves both reasons; a second one would leave an empty
    // page between them.
    QTest::newRow("second staff of a run")
        << staff + "\r\n" + staff << 1000
        << Events{"start FRETLOOM", "0,10 |1", "0,20 -2", "0,30 -3", "0,40 -4", "0,50 -5",
                  "0,60 -6",        "0,70 ",   "frame",   "0,0 |1",  "0,10 -2", "0,20 -3",
                  "0,30 -4",        "0,40 -5", "0,50 -6", "frame",   "end"};
    // Rows wrapped to twelve positions fit on no page: printed on as before.
    QTest::newRow("staff taller than a page")
        << "x\r\n\r\n" + staff << 1
        << Events{"start FRETLOOM", "0,10 x", "0,20 ",  "0,30 |", "0,40 1", "0,50 -",
                  "0,60 2",         "0,70 -", "frame",  "0,0 3",  "0,10 -", "0,20 4",
                  "0,30 -",         "0,40 5", "0,50 -", "0,60 6", "frame",  "end"};
}

void PrintingTest::stavesStayOnOnePage() {
    QFETCH(QByteArray, text);
    QFETCH(int, width);
    QFETCH(Events, events);
    // A height of 140 gives 140 / 10 - 6 = 8 positions, the page the rows above are worked out
    // for.
    QCOMPARE(print_text(text.toStdString(), static_cast<std::size_t>(width), 140), events);
}

// The problem travels as an int, which needs no metatype declaration. An empty message means that
// the job must end silently, as it does when the user cancels the printer dialog.
void PrintingTest::failedJobs_data() {
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("fail_at");
    QTest::addColumn<QString>("message");
    const int none = static_cast<int>(PrinterProblem::none);
    QTest::newRow("printer dialog cancelled") << static_cast<int>(PrinterProblem::cancelled) << ""
                                              << "";
    QTest::newRow("no printer") << static_cast<int>(PrinterProblem::no_printer) << ""
                                << "Unable to start printing.";
    QTest::newRow("driver missing") << static_cast<int>(PrinterProblem::driver_missing) << ""
                                    << "Print driver cannot be located.";
    QTest::newRow("unknown printer") << static_cast<int>(PrinterProblem::unknown_printer) << ""
                                     << "Unknown Printer.";
    QTest::newRow("start refused") << none << "start"
                                   << "Can't start printing.";
    // Not a failing call: this word makes the test build a device whose page height is 0.
    QTest::newRow("no page size") << none << "pagesize"
                                  << "Can't retrieve print PageSize.";
    // At height 1000 the three lines fit on one page, so the ejection that fails here is the
    // closing one.
    QTest::newRow("eject refused") << none << "frame"
                                   << "Couldn't output NEWFRAME.";
    QTest::newRow("text refused") << none << "text"
                                  << "Couldn't output tabulature text.";
    QTest::newRow("end refused") << none << "end"
                                 << "Couldn't Print Document.";
}

void PrintingTest::failedJobs() {
    QFETCH(int, problem);
    QFETCH(QString, fail_at);
    QFETCH(QString, message);
    FakeUiPort port;
    RecordingDevice::Log log;
    // The return type is spelled out because the branches return nullptr and a RecordingDevice
    // pointer, from which no common type can be deduced.
    port.printer = [&](bool, PrinterProblem& p) -> std::unique_ptr<PrintDevice> {
        p = static_cast<PrinterProblem>(problem);
        if (p != PrinterProblem::none) return nullptr;
        auto device = std::make_unique<RecordingDevice>(log, fail_at == "pagesize" ? 0 : 1000);
        device->fail_at = fail_at.toStdString();
        return device;
    };
    Printing printing;
    printing.print_tabulature(port, buffer_with("1\r\n2\r\n3"));
    // Comparing the whole list also catches a second message after the first.
    QCOMPARE(port.errors(), message.isEmpty() ? std::vector<std::string>{}
                                              : std::vector<std::string>{message.toStdString()});
    QCOMPARE(port.wait_cursor_depth, 0);
    // After a failure the job is abandoned: nothing more is drawn, the document not ended.
    if (fail_at != "end") QVERIFY(!log.ended);
    // Rows that never get a device leave the log empty, and back() must not be called on an empty
    // vector. The "end" row is left out because end_doc logs its event before it refuses.
    if (!log.events.empty() && fail_at != "end") QVERIFY(log.events.back() != "end");
}

// One Printing object goes through all the steps, because the choice is state it carries from job
// to job. An answer is queued before each Print Setup, and the order of the steps matters.
void PrintingTest::printSetupChoiceIsKept() {
    FakeUiPort port;
    RecordingDevice::Log log;
    port.printer = [&](bool, PrinterProblem&) {
        return std::make_unique<RecordingDevice>(log, 1000);
    };
    Printing printing;
    const TabBuffer buffer = buffer_with("x");

    printing.print_tabulature(port, buffer);
    port.setup_answers.push_back({PrintSetupResult::cancelled, 0});
    printing.print_setup(port);
    QCOMPARE(printing.defined_printer, int16_t(0));
    port.setup_answers.push_back({PrintSetupResult::confirmed, 0});
    printing.print_setup(port);
    QCOMPARE(printing.defined_printer, int16_t(1));
    printing.print_tabulature(port, buffer);
    // Cancelling or failing later leaves the choice in force.
    port.setup_answers.push_back({PrintSetupResult::cancelled, 0});
    printing.print_setup(port);
    port.setup_answers.push_back({PrintSetupResult::failed, 4106});
    printing.print_setup(port);
    QCOMPARE(printing.defined_printer, int16_t(1));
    printing.print_tabulature(port, buffer);

    // One entry for each of the three jobs: false before a setup was confirmed, true from then on.
    // The outer parentheses keep the macro from splitting the braced list at its commas.
    QCOMPARE(port.printer_requests, (std::vector<bool>{false, true, true}));
    // Only the failed setup reports anything, with its code in the text; both cancelled ones stay
    // silent.
    QCOMPARE(port.errors(), std::vector<std::string>{"Error 4106."});
    QVERIFY(port.unexpected.empty());
}

QTEST_MAIN(PrintingTest)
#include "printing_test.moc"
