// Loading the temporary tab file into the tab buffer: the cap and its line-end
// completion, separators, the track views, and the Tracks menu items.
#include <QtTest>
#include <filesystem>

#include "fake_ui_port.h"
#include "win/tab_buffer.h"
#include "win_test_support.h"

using namespace fretloom;
using namespace fretloom::test;

namespace {

// Checks how a report file split by 0xFA separator bytes reaches the text window, either whole or
// one track at a time. Most tests write floomxx.tmp in a scratch folder, pass it through the tab
// buffer and compare the text the fake port received with the buffer's own copy or with the
// message boxes shown. A whole load must come first, because it allocates the block that track
// views reuse. The remaining tests cover the uncapped text used for saving, the rewording of
// transpose advice, and the Tracks menu.
const std::string kTruncated = "Tabulature truncated.  View tracks individually.\n";

std::string repeat(std::size_t n, char c) { return std::string(n, c); }

// Puts the bytes through a real file and gives back what the window received. With alloc 1 the
// load makes a block sized for this file; with 0 it must reuse the one already there. A refused
// load comes back as "(failed)", so a comparison with the expected text fails visibly instead of
// matching stale text.
std::string load(FakeUiPort& port, TabBuffer& buffer, const std::string& bytes, int alloc = 1) {
    write_bytes("floomxx.tmp", bytes);
    if (read_file(port, buffer, "floomxx.tmp", alloc) != 1) return "(failed)";
    return port.own_text;
}

}  // namespace

// Qt's meta-type system has to know std::string before it can be a test data column, and the macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(std::string)

class TabBufferTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a slot once per row added by the slot of the same name plus _data. The pairing
    // is by name alone, so rename both together.
    void wholeReport_data();
    void wholeReport();
    void wholeReportFailures();
    void loadWithoutFreshBufferKeepsToTheBlock();
    void trackViews_data();
    void trackViews();
    void trackViewLimits();
    void trackViewCutSaysSo_data();
    void trackViewCutSaysSo();
    void fullViews();
    void adviceInWindowWords_data();
    void adviceInWindowWords();
    void tracksMenu();
};

void TabBufferTest::wholeReport_data() {
    QTest::addColumn<std::string>("file");
    QTest::addColumn<std::string>("shown");
    QTest::addColumn<bool>("truncated");

    // The line end before the second separator stays as inner text, while the one that closes the
    // file is trimmed.
    QTest::newRow("separators dropped") << std::string(
                                               "open\xFA"
                                               "one\r\n\xFA"
                                               "two\r\n")
                                        << std::string(
                                               "open"
                                               "one\r\ntwo")
                                        << false;
    QTest::newRow("trailing blanks cut")
        << std::string("report \t\r\n\r\n  ") << std::string("report") << false;
    // An empty file is a successful load of no text, not a failure, and shows no box.
    QTest::newRow("empty file") << std::string() << std::string() << false;
    QTest::newRow("exactly the cap") << repeat(50000, 'a') << repeat(50000, 'a') << false;
    // The cap is 50000 characters, and the 50001st is what brings up the box.
    QTest::newRow("one over the cap") << repeat(50001, 'a') << repeat(50000, 'a') << true;
    // The 50000th character is CR: the LF and the letter after it come along.
    QTest::newRow("line end at the cap completed")
        << repeat(49999, 'a') + "\r\nb" + repeat(100, 'c') << repeat(49999, 'a') + "\r\nb" << true;
    // A run of control characters at the cap stops where the block ends.
    QTest::newRow("control run longer than the spare room")
        << repeat(49999, 'a') + repeat(200, '\x01') + "b" << repeat(49999, 'a') + repeat(80, '\x01')
        << true;
    // A separator takes no room: 50001 bytes with one separator all fit.
    QTest::newRow("separator not counted at the cap")
        << repeat(10, 'a') + "\xFA" + repeat(49990, 'b') << repeat(10, 'a') + repeat(49990, 'b')
        << true;
}

void TabBufferTest::wholeReport() {
    QFETCH(std::string, file);
    QFETCH(std::string, shown);
    QFETCH(bool, truncated);
    WorkDir dir;
    FakeUiPort port;
    TabBuffer buffer;
    QCOMPARE(load(port, buffer, file), shown);
    QCOMPARE(buffer.text(), shown);
    // The block is the file size, held to 50000, plus 80 spare bytes: 80 for an empty file, 50080
    // for one of 50001 bytes. The control run row fills it to 49999 + 80 = 50079 characters, one
    // short of the block.
    QCOMPARE(buffer.buffer_size(),
             std::min<uint32_t>(static_cast<uint32_t>(file.size()), 50000) + 80);
    // Truncation is reported as a plain notice, not an error, since the load itself still
    // succeeds.
    if (truncated) {
        QCOMPARE(port.boxes.size(), std::size_t(1));
        QCOMPARE(port.boxes[0].error, false);
        QCOMPARE(port.boxes[0].title, std::string("Edit Buffer"));
        QCOMPARE(port.boxes[0].text, kTruncated);
    } else {
        QVERIFY(port.boxes.empty());
    }
}

// A load that fails must leave the window's text alone and allocate nothing, even when a fresh
// buffer was asked for.
void TabBufferTest::wholeReportFailures() {
    WorkDir dir;
    FakeUiPort port;
    TabBuffer buffer;
    port.own_text = "unchanged";
    QCOMPARE(read_file(port, buffer, "", 1), int16_t(0));
    QCOMPARE(read_file(port, buffer, "missing.tmp", 1), int16_t(0));
    // A directory exists under its name but cannot be read as a report, so it has to fail just as
    // a missing file does.
    std::filesystem::create_directory("a_directory");
    QCOMPARE(read_file(port, buffer, "a_directory", 1), int16_t(0));
    // All Tracks before any conversion: there is no buffer to load into.
    write_bytes("floomxx.tmp", std::string("report"));
    QCOMPARE(read_file(port, buffer, "floomxx.tmp", 0), int16_t(0));
    QCOMPARE(port.own_text, std::string("unchanged"));
    QVERIFY(!buffer.exists());
    QVERIFY(port.boxes.empty());
}

void TabBufferTest::loadWithoutFreshBufferKeepsToTheBlock() {
    WorkDir dir;
    FakeUiPort port;
    TabBuffer buffer;
    QCOMPARE(load(port, buffer, repeat(100, 'a')), repeat(100, 'a'));
    // 100 bytes of file plus the 80 spare ones.
    QCOMPARE(buffer.buffer_size(), uint32_t(180));
    // A later conversion that stopped part-way left a larger file behind.
    QCOMPARE(load(port, buffer, repeat(1000, 'b'), 0), repeat(179, 'b'));
    // The block kept its size, so the 1000-byte file was cut to 179 characters, one less than the
    // 180 bytes available.
    QCOMPARE(buffer.buffer_size(), uint32_t(180));
}

void TabBufferTest::trackViews_data() {
    QTest::addColumn<std::string>("file");
    QTest::addColumn<int>("track");
    QTest::addColumn<std::string>("shown");

    // Track n is the text after the nth separator, up to the next separator or the end of the
    // file. The banner before the first one belongs to no track, and the second block is blank on
    // purpose.
    const std::string report = std::string("Banner\r\n") + "\xFA" +
                               "Track 1:\r\nnotes one\r\n\r\n" + "\xFA" + "   \r\n" + "\xFA" +
                               "Track 3:\r\nlast\r\n" + "Chords found\r\n";
    QTest::newRow("first") << report << 1 << std::string("Track 1:\r\nnotes one");
    QTest::newRow("blank block") << report << 2 << std::string("Empty Track.");
    QTest::newRow("last runs to the end")
        << report << 3 << std::string("Track 3:\r\nlast\r\nChords found");
    // Three separators give three tracks, so asking for a fourth finds no block and reads as an
    // empty track, not as a failure.
    QTest::newRow("beyond the separators") << report << 4 << std::string("Empty Track.");
    QTest::newRow("no separators")
        << std::string("Banner only\r\n") << 1 << std::string("Empty Track.");
    // A separator byte in the file's own name, quoted by the opening text, counts too.
    const std::string odd_name =
        std::string("Filename: a") + "\xFA" + "b.mid\r\n" + "\xFA" + "one" + "\xFA" + "two";
    // The extra separator shifts the numbering by one: view 1 is the rest of the name, and the
    // first real block becomes view 2.
    QTest::newRow("separator in the name: 1") << odd_name << 1 << std::string("b.mid");
    QTest::newRow("separator in the name: 2") << odd_name << 2 << std::string("one");
    QTest::newRow("separator in the name: 3") << odd_name << 3 << std::string("two");
}

void TabBufferTest::trackViews() {
    QFETCH(std::string, file);
    QFETCH(int, track);
    QFETCH(std::string, shown);
    WorkDir dir;
    FakeUiPort port;
    TabBuffer buffer;
    // Loaded for the block it allocates; the text it shows is replaced by the track view on the
    // next line.
    load(port, buffer, file);
    QCOMPARE(read_file_track(port, buffer, "floomxx.tmp", track), int16_t(1));
    QCOMPARE(port.own_text, shown);
    QCOMPARE(buffer.text(), shown);
}

void TabBufferTest::trackViewLimits() {
    WorkDir dir;
    FakeUiPort port;
    TabBuffer buffer;
    port.own_text = "unchanged";
    write_bytes("floomxx.tmp", std::string("\xFA"
                                           "track"));
    // No view before the first conversion, nor from a missing file.
    QCOMPARE(read_file_track(port, buffer, "floomxx.tmp", 1), int16_t(0));
    // From here on a block exists, so the two refusals that follow come from the file name and not
    // from a missing buffer.
    load(port, buffer,
         std::string("\xFA"
                     "track"));
    QCOMPARE(read_file_track(port, buffer, "gone.tmp", 1), int16_t(0));
    QCOMPARE(read_file_track(port, buffer, "", 1), int16_t(0));

    // A block longer than the cap shows its first 50000 characters.
    load(port, buffer,
         "\xFA" + repeat(60000, 'x') +
             "\xFA"
             "next");
    QCOMPARE(read_file_track(port, buffer, "floomxx.tmp", 1), int16_t(1));
    QCOMPARE(port.own_text, repeat(50000, 'x'));
    // The second separator lies beyond the first 50000 bytes, so this view can be found only by
    // reading the file again, not by searching the loaded text.
    QCOMPARE(read_file_track(port, buffer, "floomxx.tmp", 2), int16_t(1));
    QCOMPARE(port.own_text, std::string("next"));

    // The file grew past the block since the buffer was made: what fits is shown.
    load(port, buffer, "\xFA" + repeat(20, 'y'));
    // One separator and 20 letters make 21 bytes, plus 80 spare. The view of the grown file below
    // therefore stops at 100 characters, one less than the block.
    QCOMPARE(buffer.buffer_size(), uint32_t(101));
    write_bytes("floomxx.tmp", "\xFA" + repeat(500, 'z'));
    QCOMPARE(read_file_track(port, buffer, "floomxx.tmp", 1), int16_t(1));
    QCOMPARE(port.own_text, repeat(100, 'z'));
}

void TabBufferTest::trackViewCutSaysSo_data() {
    QTest::addColumn<std::string>("block");
    QTest::addColumn<bool>("cut");
    QTest::newRow("at the cap") << repeat(50000, 'x') << false;
    QTest::newRow("one over") << repeat(50001, 'x') << true;
    // Line ends and blanks past the cap would be trimmed anyway: nothing is lost.
    QTest::newRow("blanks past the cap") << repeat(50000, 'x') + " \r\n\t\r\n" << false;
    // The line end alone could go unnoticed, but the y behind it is real text, so the view counts
    // as cut.
    QTest::newRow("text after blanks past the cap") << repeat(50000, 'x') + "\r\ny" << true;
}

void TabBufferTest::trackViewCutSaysSo() {
    QFETCH(std::string, block);
    QFETCH(bool, cut);
    WorkDir dir;
    FakeUiPort port;
    TabBuffer buffer;
    load(port, buffer, "\xFA" + block + "\xFA" + "next");
    // Even the shortest row makes a file of 50006 bytes, so the whole load has already shown its
    // own truncation box. Without clearing it, the count below would include that one.
    port.boxes.clear();
    QCOMPARE(read_file_track(port, buffer, "floomxx.tmp", 1), int16_t(1));
    QCOMPARE(port.own_text, repeat(50000, 'x'));
    // The flag and the box must agree, since the flag tells that the shown text is less than the
    // track holds.
    QCOMPARE(buffer.view_cut(), cut);
    QCOMPARE(port.boxes.size(), std::size_t(cut ? 1 : 0));
    if (cut) {
        QCOMPARE(port.boxes[0].title, std::string("Edit Buffer"));
        QCOMPARE(port.boxes[0].text, std::string(kTrackTruncated));
    }
}

// What Save writes for a cut view: the view as a load without the cap would show it.
void TabBufferTest::fullViews() {
    WorkDir dir;
    write_bytes("floomxx.tmp", "open\r\n\xFA" + repeat(60000, 'a') + "\r\n\xFA   \r\n\xFA" +
                                   "last\r\nLowest note is low!  Suggest option: '-t 3'.\r\n");
    // View 0 is the whole report: separators dropped, advice reworded, the closing line end
    // trimmed, and all 60000 letters kept. The blank line of the second block stays because it is
    // inside the text.
    QCOMPARE(read_view_in_full("floomxx.tmp", 0),
             "open\r\n" + repeat(60000, 'a') +
                 "\r\n   \r\nlast\r\nLowest note is low!  Suggest Option Panel value: "
                 "'Transpose Steps: 3'.");
    QCOMPARE(read_view_in_full("floomxx.tmp", 1), repeat(60000, 'a'));
    QCOMPARE(read_view_in_full("floomxx.tmp", 2), std::string("Empty Track."));
    QCOMPARE(read_view_in_full("floomxx.tmp", 9), std::string("Empty Track."));
    // A missing file gives no value at all, which keeps it apart from a track that is merely
    // empty.
    QVERIFY(!read_view_in_full("gone.tmp", 0));
}

// The report names a command line option, while the window names the panel field. A line is
// reworded when it is the advice from start to end with a number in it; near misses must come
// through unchanged.
void TabBufferTest::adviceInWindowWords_data() {
    QTest::addColumn<std::string>("report");
    QTest::addColumn<std::string>("shown");
    const std::string panel = "Suggest Option Panel value: 'Transpose Steps: ";
    QTest::newRow("low") << std::string("Lowest note is low!  Suggest option: '-t 9'.\r\nend")
                         << "Lowest note is low!  " + panel + "9'.\r\nend";
    // The minus sign belongs to the number and has to survive the rewording.
    QTest::newRow("not low, negative")
        << std::string("a\r\nLowest note isn't low.  Suggest option: '-t -12'.")
        << "a\r\nLowest note isn't low.  " + panel + "-12'.";
    QTest::newRow("no transpose needed") << std::string("Suggest: No transpose option necessary.")
                                         << std::string("Suggest: No transpose option necessary.");
    // Only the advice lines themselves: the same words elsewhere stay as they are.
    QTest::newRow("inside another line")
        << std::string("Lyric: Lowest note is low!  Suggest option: '-t 9'.")
        << std::string("Lyric: Lowest note is low!  Suggest option: '-t 9'.");
    QTest::newRow("more after it")
        << std::string("Lowest note is low!  Suggest option: '-t 9'. really")
        << std::string("Lowest note is low!  Suggest option: '-t 9'. really");
    QTest::newRow("no number") << std::string("Lowest note is low!  Suggest option: '-t '.")
                               << std::string("Lowest note is low!  Suggest option: '-t '.");
}

void TabBufferTest::adviceInWindowWords() {
    QFETCH(std::string, report);
    QFETCH(std::string, shown);
    QCOMPARE(in_window_words(report), shown);
}

// All Tracks has command 515 and track n has 999 + n, so track 1 is 1000.
void TabBufferTest::tracksMenu() {
    FakeUiPort port;
    using Items = std::vector<std::pair<std::string, int>>;
    add_menu_buttons(port, 3);
    QCOMPARE(
        port.own_menu,
        Items({{"&All Tracks", 515}, {"Track 1", 1000}, {"Track 2", 1001}, {"Track 3", 1002}}));
    // Going from three tracks to one must drop the old items, because the menu is rebuilt and not
    // added to.
    add_menu_buttons(port, 1);
    QCOMPARE(port.own_menu, Items({{"&All Tracks", 515}, {"Track 1", 1000}}));
    add_menu_buttons(port, 0);
    QCOMPARE(port.own_menu, Items({{"&All Tracks", 515}}));
    add_menu_buttons(port, -1);  // a header count that reads as negative in 16 bits
    QCOMPARE(port.own_menu, Items({{"&All Tracks", 515}}));
    // One item for All Tracks and 1200 for the tracks make 1201; the last command is 1000 + 1199 =
    // 2199.
    add_menu_buttons(port, 1200);
    QCOMPARE(port.own_menu.size(), std::size_t(1201));
    QCOMPARE(port.own_menu.back(), (std::pair<std::string, int>("Track 1200", 2199)));
    add_menu_buttons(port, 2);
    QCOMPARE(port.own_menu.size(), std::size_t(3));
}

// The .moc include after this carries the meta-object code for the Q_OBJECT class defined in this
// .cpp; without it the test does not link.
QTEST_MAIN(TabBufferTest)
#include "tab_buffer_test.moc"
