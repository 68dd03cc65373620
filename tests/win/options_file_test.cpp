// Options files: the record's bytes, Save Options and Load Options through a scripted
// port, and every file that must be refused.
#include <QtTest>

#include <string>

#include "fake_ui_port.h"
#include "win/options_file.h"
#include "win_test_support.h"

using fretloom::RunSettings;
using fretloom::test::FakeUiPort;
using fretloom::test::read_bytes;
using fretloom::test::WorkDir;
using fretloom::test::write_bytes;

// Makes the struct known to QVariant, so it can be a column of a test table and be read back with
// QFETCH. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(RunSettings)

namespace {

// Settings unlike the defaults in every recorded field, to see that nothing changed.
RunSettings unusual_settings() {
    // The values are also within the accepted limits, so a record made from them can be loaded.
    // refused_files depends on that.
    RunSettings s;
    s.debug = 1;
    s.adjust = 1;
    s.raw = 1;
    s.version = 0;
    s.doprint = 0;
    s.fit_fret = 1;
    s.override = 0;
    s.show_channel = 1;
    s.show_special = 0;
    s.show_chord = 1;
    s.transpose = -7;
    s.tab_line_count = 13;
    s.tuning = 2;
    // This field is not part of the record. It differs from the default so that a load which
    // touched it would be noticed.
    s.wait_line = 1;
    return s;
}

// The string is built from a pair of iterators, so the zero bytes in the record are kept and do
// not end it early.
std::string record_bytes(const RunSettings& s) {
    const fretloom::OptionBytes b = fretloom::encode_options(fretloom::make_options(s));
    return std::string(b.begin(), b.end());
}

// The default record with one 16-bit field (at `offset`) replaced.
std::string with_field(int offset, int16_t value) {
    std::string bytes = record_bytes(RunSettings{});
    // The low byte goes first. The value is made unsigned before it is split, so -1 becomes 0xFFFF
    // and gives FF FF, while 256 gives 00 01.
    bytes[offset] = static_cast<char>(static_cast<uint16_t>(value) & 0xFF);
    bytes[offset + 1] = static_cast<char>(static_cast<uint16_t>(value) >> 8);
    return bytes;
}

}  // namespace

class OptionsFileTest : public QObject {
    Q_OBJECT

private slots:
    void round_trip_data();
    void round_trip();
    void layout_of_every_field();
    void default_record_matches_golden_file();
    void refused_files_data();
    void refused_files();
    void missing_file_cannot_be_read();
    void cancelled_dialogs_change_nothing();
    void failed_save_leaves_old_file();
    void number_box_texts_data();
    void number_box_texts();
};

void OptionsFileTest::round_trip_data() {
    QTest::addColumn<RunSettings>("settings");
    QTest::newRow("defaults") << RunSettings{};
    using Flag = int16_t RunSettings::*;
    const std::pair<const char*, Flag> flags[] = {
        {"debug", &RunSettings::debug},
        {"adjust", &RunSettings::adjust},
        {"raw", &RunSettings::raw},
        {"version", &RunSettings::version},
        {"fit_fret", &RunSettings::fit_fret},
        {"override", &RunSettings::override},
        {"show_channel", &RunSettings::show_channel},
        {"show_special", &RunSettings::show_special},
        {"show_chord", &RunSettings::show_chord},
    };
    for (const auto& [name, flag] : flags) {
        RunSettings s;
        // The pointer to member picks one field, and each row starts from fresh defaults, so a
        // mix-up between two flags shows in the row that carries the flag's name.
        s.*flag = 1;
        QTest::newRow(name) << s;
    }
    RunSettings no_print;
    no_print.doprint = 0;
    QTest::newRow("doprint 0") << no_print;
    for (int16_t tuning = 1; tuning <= 3; ++tuning) {
        RunSettings s;
        s.tuning = tuning;
        QTest::newRow(qPrintable(QStringLiteral("tuning %1").arg(tuning))) << s;
    }
    // The outer values are the two limits of the range. -1 has all 16 bits set, so it shows
    // whether the sign survives the two bytes.
    for (int16_t transpose : {int16_t(-30), int16_t(-1), int16_t(30)}) {
        RunSettings s;
        s.transpose = transpose;
        QTest::newRow(qPrintable(QStringLiteral("transpose %1").arg(transpose))) << s;
    }
    // 1 and 26 are the smallest and largest counts accepted; refused_files tries 0 and 27.
    for (int16_t count : {int16_t(1), int16_t(26)}) {
        RunSettings s;
        s.tab_line_count = count;
        QTest::newRow(qPrintable(QStringLiteral("tab_line_count %1").arg(count))) << s;
    }
    RunSettings all;
    all.debug = all.adjust = all.raw = all.version = all.doprint = all.fit_fret = 1;
    all.override = all.show_channel = all.show_special = all.show_chord = 1;
    all.transpose = -30;
    all.tab_line_count = 26;
    all.tuning = 3;
    QTest::newRow("everything set") << all;
}

// Saved and loaded back, the thirteen settings return as they were, and saving them
// again writes the same 36 bytes.
void OptionsFileTest::round_trip() {
    QFETCH(RunSettings, settings);
    WorkDir dir;
    const std::string first = dir.path("first.cfg");
    const std::string second = dir.path("second.cfg");
    FakeUiPort port;
    // The answers are used in order: the first save writes first.cfg, the load reads it, and the
    // second save writes second.cfg.
    port.save_answers = {first, second};
    port.open_answers = {first};

    QVERIFY(fretloom::save_options(port, settings));
    QCOMPARE(read_bytes(first).size(), std::size_t{36});

    // The load starts from settings that differ from the defaults in each recorded field. In the
    // row with the defaults, a field the load forgot would keep its odd value and be found.
    RunSettings loaded = unusual_settings();
    QVERIFY(fretloom::load_options(port, loaded));
    RunSettings expected = settings;
    expected.wait_line = unusual_settings().wait_line;  // not recorded: stays as it was
    QCOMPARE(loaded, expected);

    QVERIFY(fretloom::save_options(port, loaded));
    QCOMPARE(read_bytes(second), read_bytes(first));
    QVERIFY(port.boxes.empty());
    QVERIFY(port.unexpected.empty());
}

// Each field at its offset, little-endian, after the ten magic bytes.
void OptionsFileTest::layout_of_every_field() {
    RunSettings s;
    s.debug = 1;            // 10
    s.adjust = 0;           // 12
    s.raw = 1;              // 14
    s.version = 0;          // 16
    s.doprint = 0;          // 18
    s.fit_fret = 1;         // 20
    s.override = 1;         // 22
    s.show_channel = 0;     // 24
    s.show_special = 1;     // 26
    s.show_chord = 1;       // 28
    s.transpose = -30;      // 30
    s.tab_line_count = 26;  // 32
    s.tuning = 3;           // 34
    // The length is given because the text contains zero bytes; without it the string would end
    // after the nine characters of the magic. Ten magic bytes and 13 fields of two bytes make 36.
    // As 16 bits, -30 is 0xFFE2 and is stored as E2 FF, and 26 is stored as 1A 00.
    const std::string expected(
        "FLOOMV1.8\0"
        "\x01\x00"
        "\x00\x00"
        "\x01\x00"
        "\x00\x00"
        "\x00\x00"
        "\x01\x00"
        "\x01\x00"
        "\x00\x00"
        "\x01\x00"
        "\x01\x00"
        "\xE2\xFF"
        "\x1A\x00"
        "\x03\x00",
        36);
    QCOMPARE(record_bytes(s), expected);

    // Decoding starts from the bytes written out by hand, so an error made the same way in
    // encoding and decoding cannot cancel itself out.
    const auto decoded = fretloom::decode_options(
        std::span(reinterpret_cast<const uint8_t*>(expected.data()), expected.size()));
    QVERIFY(decoded.has_value());
    // back starts with the defaults, and s left wait_line at its default too, so the two can be
    // compared whole although the record does not hold that field.
    RunSettings back;
    fretloom::apply_options(*decoded, back);
    QCOMPARE(back, s);
}

void OptionsFileTest::default_record_matches_golden_file() {
    WorkDir dir;
    FakeUiPort port;
    port.save_answers = {dir.path("default.cfg")};
    QVERIFY(fretloom::save_options(port, RunSettings{}));
    // The expected bytes come from a file kept with the tests. A changed default or a changed
    // layout shows up here even when saving and loading still agree with each other.
    const std::string golden = read_bytes(WIN_TEST_DATA_DIR "/default_options.cfg");
    QCOMPARE(golden.size(), std::size_t{36});
    QCOMPARE(read_bytes(dir.path("default.cfg")), golden);
}

void OptionsFileTest::refused_files_data() {
    QTest::addColumn<std::string>("bytes");
    // Most rows below start from this valid record and spoil one thing, so that a refusal can be
    // traced to a single cause.
    const std::string good = record_bytes(RunSettings{});
    QTest::newRow("empty") << std::string();
    QTest::newRow("part of the magic") << good.substr(0, 5);
    QTest::newRow("magic only") << good.substr(0, 10);
    QTest::newRow("one byte short") << good.substr(0, 35);
    QTest::newRow("one byte over") << good + '\0';
    QTest::newRow("two records") << good + good;
    std::string no_nul = good;
    no_nul[9] = 'X';
    QTest::newRow("no NUL after the magic") << no_nul;
    std::string old_version = good;
    // Byte 8 is the last digit of the version in the magic, so this record claims 1.7 where 1.8 is
    // expected.
    old_version[8] = '7';
    QTest::newRow("other version") << old_version;
    QTest::newRow("lower case magic") << "floomv1.8" + good.substr(9);
    QTest::newRow("debug 2") << with_field(10, 2);
    QTest::newRow("raw -1") << with_field(14, -1);
    QTest::newRow("version 2") << with_field(16, 2);
    // 256 is stored as 00 01. A reader that looked only at the low byte would take it for a valid
    // 0.
    QTest::newRow("doprint 256") << with_field(18, 256);
    QTest::newRow("show_chord 2") << with_field(28, 2);
    // This and the following rows step just past each limit: 31 and -31 for transpose, 0 and 27
    // for the line count, -1 and 4 for the tuning.
    QTest::newRow("transpose 31") << with_field(30, 31);
    QTest::newRow("transpose -31") << with_field(30, -31);
    QTest::newRow("tab_line_count 0") << with_field(32, 0);
    QTest::newRow("tab_line_count 27") << with_field(32, 27);
    QTest::newRow("tab_line_count -32768") << with_field(32, -32768);
    QTest::newRow("tuning -1") << with_field(34, -1);
    QTest::newRow("tuning 4") << with_field(34, 4);
}

// Anything but one whole record within the panel's limits is refused, and no setting
// changes, also after a record was loaded before.
void OptionsFileTest::refused_files() {
    QFETCH(std::string, bytes);
    WorkDir dir;
    const std::string good = dir.path("good.cfg");
    const std::string bad = dir.path("bad.cfg");
    write_bytes(good, record_bytes(unusual_settings()));
    write_bytes(bad, bytes);
    FakeUiPort port;
    port.open_answers = {good, bad};

    RunSettings settings;
    // The record does not carry wait_line, so it is set beforehand. Otherwise the comparison of
    // the whole struct after the good load would fail on that field.
    settings.wait_line = unusual_settings().wait_line;
    QVERIFY(fretloom::load_options(port, settings));
    QCOMPARE(settings, unusual_settings());
    // The bad file is loaded into settings that already hold unusual values, so a partly applied
    // record would show against them.
    QVERIFY(!fretloom::load_options(port, settings));
    QCOMPARE(port.errors(), std::vector<std::string>{"Not a valid options file."});
    QCOMPARE(settings, unusual_settings());
}

void OptionsFileTest::missing_file_cannot_be_read() {
    WorkDir dir;
    FakeUiPort port;
    port.open_answers = {dir.path("absent.cfg")};
    RunSettings settings = unusual_settings();
    QVERIFY(!fretloom::load_options(port, settings));
    QCOMPARE(port.errors(), std::vector<std::string>{"Can't open option file for read."});
    QCOMPARE(settings, unusual_settings());
}

// A cancelled dialog shows nothing and changes nothing. The dialogs are the options
// file's own: "*.cfg", default extension "CFG".
void OptionsFileTest::cancelled_dialogs_change_nothing() {
    WorkDir dir;
    FakeUiPort port;
    port.save_answers = {std::nullopt};
    port.open_answers = {std::nullopt};
    RunSettings settings = unusual_settings();
    QVERIFY(!fretloom::save_options(port, settings));
    QVERIFY(!fretloom::load_options(port, settings));
    QCOMPARE(settings, unusual_settings());
    QVERIFY(port.boxes.empty());
    // The test runs in its own empty directory, so any file found here would have been made by a
    // cancelled save.
    QVERIFY(QDir(QDir::currentPath()).entryList(QDir::Files).isEmpty());

    QCOMPARE(port.dialogs.size(), std::size_t{2});
    for (const fretloom::FileDialogRequest& request : port.dialogs) {
        QCOMPARE(std::string(request.filter_name), std::string("CFG"));
        QCOMPARE(std::string(request.pattern), std::string("*.cfg"));
        QCOMPARE(std::string(request.default_extension), std::string("CFG"));
    }
    QCOMPARE(port.dialog_titles, (std::vector<std::string>{"Save Midifile", "Load Midifile"}));
}

// A file that cannot be created shows the message; an existing file is never half
// overwritten (it is replaced whole or not at all).
void OptionsFileTest::failed_save_leaves_old_file() {
    WorkDir dir;
    FakeUiPort port;
    port.save_answers = {dir.path("no such dir/x.cfg")};
    QVERIFY(!fretloom::save_options(port, RunSettings{}));
    QCOMPARE(port.errors(), std::vector<std::string>{"Can't open options file for write."});
    // Saving must not create the missing folder on its way to the file.
    QVERIFY(!QFileInfo::exists(QString::fromStdString(dir.path("no such dir"))));

    // A directory in the way of the file: refused, and the directory is left alone.
    QVERIFY(QDir().mkdir(QString::fromStdString(dir.path("taken.cfg"))));
    port.boxes.clear();
    port.save_answers = {dir.path("taken.cfg")};
    QVERIFY(!fretloom::save_options(port, RunSettings{}));
    QCOMPARE(port.errors(), std::vector<std::string>{"Can't open options file for write."});
    QVERIFY(QFileInfo(QString::fromStdString(dir.path("taken.cfg"))).isDir());
}

void OptionsFileTest::number_box_texts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // The value is compared only in valid rows. The 0 in the others just fills the column.
    QTest::addColumn<int>("value");
    QTest::newRow("digits") << "26" << true << 26;
    QTest::newRow("negative") << "-30" << true << -30;
    QTest::newRow("blanks around") << "  7 " << true << 7;
    // 32767 and -32768 are the ends of the 16-bit range. Further down, 32768 is one past it and
    // 99999999999 does not fit into 32 bits either; both must be refused and not wrapped around to
    // a smaller number.
    QTest::newRow("16-bit top") << "32767" << true << 32767;
    QTest::newRow("16-bit bottom") << "-32768" << true << -32768;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blanks") << "   " << false << 0;
    QTest::newRow("minus alone") << "-" << false << 0;
    QTest::newRow("plus sign") << "+5" << false << 0;
    QTest::newRow("blank after minus") << "- 5" << false << 0;
    QTest::newRow("fraction") << "1.5" << false << 0;
    QTest::newRow("letters after") << "12ab" << false << 0;
    QTest::newRow("beyond 16 bits") << "32768" << false << 0;
    QTest::newRow("far beyond") << "99999999999" << false << 0;
}

void OptionsFileTest::number_box_texts() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    const std::optional<int16_t> parsed = fretloom::parse_box_int(text.toStdString());
    QCOMPARE(parsed.has_value(), valid);
    // A refused text leaves the optional empty, so its value may be read only in the valid rows.
    if (valid) QCOMPARE(int(*parsed), value);
}

// No widget is used here, so this macro sets up only a QCoreApplication and the test runs without
// a display.
QTEST_GUILESS_MAIN(OptionsFileTest)
#include "options_file_test.moc"
