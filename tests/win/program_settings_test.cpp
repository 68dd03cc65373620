// The settings the window keeps beyond the options file: the panel's Fingering, Capo,
// Open Strings, "Skip drums" and "Split channels"; what the program's settings keep of
// them from one session to the next; Save Tabulature in each format; and the Tracks menu
// when channels are split into blocks of their own.
#include <QtTest>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>

#include <string>
#include <vector>

#include "fake_ui_port.h"
#include "private_settings.h"
#include "scripted_window.h"
#include "support/conversion.h"
#include "win/commands.h"
#include "win/option_panel.h"
#include "win/options_file.h"
#include "win/program_settings.h"
#include "win_test_support.h"

using namespace fretloom;
using namespace fretloom::test;

Q_DECLARE_METATYPE(RunSettings)
Q_DECLARE_METATYPE(std::vector<int16_t>)
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

// Track 1: a tempo and no note. Track 2: notes on channels 1, 3 and 10 (the drums), as a
// format-0 file would have them.
Bytes band_song() {
    return MidiBuilder()
        .header(1, 2, 96)
        .track(cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, end_of_track()}))
        .track(cat({meta(0, 0x03, "Band"), note_on(0, 64, 64, 0), note_on(0, 48, 64, 2),
                    note_on(0, 38, 64, 9), note_on(96, 67, 64, 0), note_on(0, 50, 64, 2),
                    note_on(96, 42, 64, 9), end_of_track()}))
        .bytes();
}

struct Rig {
    explicit Rig(const QString& settings_folder = {}) : scripted(settings_folder) {}
    WorkDir dir;  // first: the window takes the current directory when it is made
    ScriptedWindow scripted;
    MainWindow& window = scripted.window;
    FakeUiPort& port = scripted.port;
    std::string song = dir.path("band.mid");

    void open_song() {
        write_bytes(song, band_song());
        port.open_answers.push_back(song);
        window.run_command(cmd::open_midifile);
    }
    // Runs the option panel from its menu item; `act` uses it and presses Close.
    void use_panel(const std::function<void(OptionPanel&)>& act) {
        bool seen = false;
        when_modal([&](QWidget* modal) {
            auto* panel = qobject_cast<OptionPanel*>(modal);
            QVERIFY(panel);
            seen = true;
            act(*panel);
            if (panel->isVisible()) panel->done(0);
        });
        window.run_command(cmd::option_panel);
        QVERIFY(seen);
    }
    std::vector<std::string> track_items() {
        std::vector<std::string> items;
        for (QAction* a : window.tracks_menu()->actions())
            if (a->data().toInt() >= cmd::first_track) items.push_back(a->text().toStdString());
        return items;
    }
};

template <class W>
W* child(QWidget& parent, const char* name) {
    return parent.findChild<W*>(QString::fromLatin1(name));
}

// What the panel is set to in the restart test, done the way a user does it.
void set_everything(OptionPanel& p) {
    child<QComboBox>(p, "fingering_choice")->setCurrentIndex(1);
    emit child<QComboBox>(p, "fingering_choice")->activated(1);
    p.set_box_text(panel::capo_box, QStringLiteral("3"));
    p.set_box_text(panel::open_strings_box, QStringLiteral("D2,A2,D3,G3,B3,E4"));
    p.click(panel::skip_drums);
    p.click(panel::split_channels);
    p.press_close();
}

const std::vector<int16_t> kDropD{38, 45, 50, 55, 59, 64};

}  // namespace

class ProgramSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void settings_survive_a_restart();
    void defaults_give_todays_report_data();
    void defaults_give_todays_report();
    void stored_values_the_panel_would_refuse_data();
    void stored_values_the_panel_would_refuse();
    void controls_change_their_setting_at_once();
    void capo_box_data();
    void capo_box();
    void open_strings_box_data();
    void open_strings_box();
    void save_in_each_format_data();
    void save_in_each_format();
    void failed_conversion_leaves_the_file();
    void tracks_menu_after_selection_data();
    void tracks_menu_after_selection();
};

// What the panel sets comes back in the next session, and the options file keeps its 36
// bytes without any of it.
void ProgramSettingsTest::settings_survive_a_restart() {
    QTemporaryDir store;
    RunSettings kept;
    {
        Rig first(store.path());
        first.use_panel(set_everything);
        kept = first.window.settings();
        QCOMPARE(kept.fingering, Fingering::playable);
        QCOMPARE(kept.capo, int16_t{3});
        QCOMPARE(kept.open_strings, kDropD);
        QVERIFY(kept.no_drums && kept.split_channels);

        const std::string file = first.dir.path("mine.cfg");
        first.port.save_answers.push_back(file);
        first.window.run_command(cmd::save_options);
        QCOMPARE(
            read_bytes(file),
            std::string(reinterpret_cast<const char*>(encode_options(make_options(kept)).data()),
                        kOptionSize));
    }
    Rig second(store.path());
    QCOMPARE(second.window.settings(), kept);
    second.use_panel([](OptionPanel& p) {
        QCOMPARE(child<QComboBox>(p, "fingering_choice")->currentText(),
                 QStringLiteral("Playable"));
        QCOMPARE(p.box_text(panel::capo_box), QStringLiteral("3"));
        QCOMPARE(p.box_text(panel::open_strings_box), QStringLiteral("D2,A2,D3,G3,B3,E4"));
        QVERIFY(p.is_checked(panel::skip_drums));
        QVERIFY(p.is_checked(panel::split_channels));
        p.press_close();
    });
}

void ProgramSettingsTest::defaults_give_todays_report_data() {
    QTest::addColumn<bool>("panel_closed_first");
    QTest::newRow("fresh program") << false;
    QTest::newRow("after the panel kept its defaults") << true;
}

// A program with nothing kept, or with the defaults kept, converts exactly as the
// documented report: the temporary file holds the engine's default report byte for byte.
void ProgramSettingsTest::defaults_give_todays_report() {
    QFETCH(bool, panel_closed_first);
    QTemporaryDir store;
    if (panel_closed_first) {
        Rig before(store.path());
        before.use_panel([](OptionPanel& p) { p.press_close(); });
    }
    Rig rig(store.path());
    QCOMPARE(rig.window.settings(), RunSettings{});
    rig.open_song();
    QCOMPARE(rig.port.last_error(), std::string("2 tracks read in."));
    const Conversion today = convert(band_song(), RunSettings{}, Program::tab, rig.song);
    QCOMPARE(read_bytes(rig.window.shell().tab_file()), today.text);
    QCOMPARE(rig.track_items(), (std::vector<std::string>{"Track 1", "Track 2: Band"}));
}

void ProgramSettingsTest::stored_values_the_panel_would_refuse_data() {
    QTest::addColumn<QString>("fingering");  // stored beside the value
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("capo above 12") << "classic"
                                   << "tabulature/capo" << QVariant(13);
    QTest::newRow("capo below 0") << "classic"
                                  << "tabulature/capo" << QVariant(-1);
    QTest::newRow("capo no number") << "classic"
                                    << "tabulature/capo" << QVariant("high");
    QTest::newRow("unknown fingering") << "fast"
                                       << "tabulature/capo" << QVariant(0);
    QTest::newRow("five strings") << "playable"
                                  << "tabulature/open_strings" << QVariant("E2,A2,D3,G3,B3");
    QTest::newRow("no pitch") << "playable"
                              << "tabulature/open_strings" << QVariant("E2,A2,D3,G3,B3,H4");
    QTest::newRow("open strings, classic fingering")
        << "classic"
        << "tabulature/open_strings" << QVariant("D2,A2,D3,G3,B3,E4");
}

// A value edited by hand into the program's settings that the panel would refuse never
// reaches a conversion: that setting keeps its default.
void ProgramSettingsTest::stored_values_the_panel_would_refuse() {
    QFETCH(QString, fingering);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QTemporaryDir store;
    PrivateSettings in(store.path());
    {
        QSettings settings;
        settings.setValue(QStringLiteral("tabulature/fingering"), fingering);
        settings.setValue(key, value);
    }
    RunSettings s;
    restore_program_settings(QSettings(), s);
    RunSettings expected;
    if (fingering == QLatin1String("playable")) expected.fingering = Fingering::playable;
    if (fingering == QLatin1String("classic")) expected.fingering = Fingering::classic;
    QCOMPARE(s, expected);
}

// The new check boxes and the fingering choice change their setting the moment they are
// used, as the panel's other check boxes do.
void ProgramSettingsTest::controls_change_their_setting_at_once() {
    RunSettings settings;
    FakeUiPort port;
    OptionPanel p(settings, port, 0, 0xFFFFFF);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));

    RunSettings expected;
    QTest::mouseClick(child<QAbstractButton>(p, "skip_drums_box"), Qt::LeftButton);
    expected.no_drums = true;
    QCOMPARE(settings, expected);
    QTest::mouseClick(child<QAbstractButton>(p, "split_channels_box"), Qt::LeftButton);
    expected.split_channels = true;
    QCOMPARE(settings, expected);
    QTest::keyClick(child<QAbstractButton>(p, "skip_drums_box"), Qt::Key_Space);
    expected.no_drums = false;
    QCOMPARE(settings, expected);

    auto* fingering = child<QComboBox>(p, "fingering_choice");
    fingering->setFocus();
    QTest::keyClick(fingering, Qt::Key_Up);
    QCOMPARE(settings.fingering, Fingering::playable);
    QTest::keyClick(fingering, Qt::Key_Up);
    QCOMPARE(settings.fingering, Fingering::classic);
    QTest::keyClick(fingering, Qt::Key_Down);
    QCOMPARE(settings.fingering, Fingering::playable);
    QVERIFY(port.boxes.empty());
}

void ProgramSettingsTest::capo_box_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");  // empty when Close takes it
    QTest::addColumn<int>("capo");
    QTest::newRow("none") << "0" << QString() << 0;
    QTest::newRow("twelfth fret") << " 12 " << QString() << 12;
    QTest::newRow("thirteen") << "13" << kCapoRange << 2;
    QTest::newRow("below the nut") << "-1" << kCapoRange << 2;
    QTest::newRow("no number") << "high" << kInvalidCapo << 2;
    QTest::newRow("empty") << "" << kInvalidCapo << 2;
}

// The capo is typed, and checked on Close: a fret it cannot be at is refused with a
// message, and the panel stays open with the setting as it was.
void ProgramSettingsTest::capo_box() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(int, capo);
    RunSettings settings;
    settings.capo = 2;
    FakeUiPort port;
    OptionPanel p(settings, port, 0, 0xFFFFFF);
    p.show();
    QCOMPARE(p.box_text(panel::capo_box), QStringLiteral("2"));
    p.set_box_text(panel::capo_box, typed);
    p.press_close();
    QCOMPARE(p.isVisible(), !message.isEmpty());
    QCOMPARE(QString::fromStdString(port.last_error()), message);
    QCOMPARE(int{settings.capo}, capo);
}

void ProgramSettingsTest::open_strings_box_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("playable");
    QTest::addColumn<std::string>("message");  // "" when Close takes it
    QTest::addColumn<std::vector<int16_t>>("taken");
    const std::vector<int16_t> keep = kDropD;
    QTest::newRow("classic fingering")
        << "E2,A2,D3,G3,B3,E4" << false
        << std::string(
               "Open Strings are real guitar pitches: choose the Playable fingering to "
               "use them.")
        << keep;
    QTest::newRow("classic fingering, empty box")
        << "" << false << std::string() << std::vector<int16_t>{};
    QTest::newRow("names") << "E2,A2,D3,G3,B3,E4" << true << std::string()
                           << std::vector<int16_t>{40, 45, 50, 55, 59, 64};
    QTest::newRow("MIDI numbers with blanks") << " 40, 45, 50, 55, 59, 62 " << true << std::string()
                                              << std::vector<int16_t>{40, 45, 50, 55, 59, 62};
    QTest::newRow("sharps and flats") << "Eb2,Ab2,Db3,Gb3,Bb3,eb4" << true << std::string()
                                      << std::vector<int16_t>{39, 44, 49, 54, 58, 63};
    QTest::newRow("empty: the tuning buttons")
        << "  " << true << std::string() << std::vector<int16_t>{};
    QTest::newRow("five strings")
        << "E2,A2,D3,G3,B3" << true
        << std::string(
               "Open Strings gives 5 pitches: the report needs 6, one per string, low "
               "to high.")
        << keep;
    QTest::newRow("seven strings")
        << "B1,E2,A2,D3,G3,B3,E4" << true
        << std::string(
               "Open Strings gives 7 pitches: the report needs 6, one per string, low "
               "to high.")
        << keep;
    const std::string advice =
        " is not a pitch: give names such as E2, F#3 or Bb1, or MIDI numbers from 0 to 127, "
        "low to high, separated by commas.";
    QTest::newRow("no such note") << "E2,A2,D3,G3,B3,H4" << true << "'H4' in Open Strings" + advice
                                  << keep;
    QTest::newRow("beyond MIDI") << "E2,A2,D3,G3,B3,128" << true << "'128' in Open Strings" + advice
                                 << keep;
    QTest::newRow("semicolons") << "E2;A2;D3;G3;B3;E4" << true
                                << "'E2;A2;D3;G3;B3;E4' in Open Strings" + advice << keep;
    QTest::newRow("a missing string")
        << "E2,,D3,G3,B3,E4" << true << "'' in Open Strings" + advice << keep;
}

// Close takes a good Open Strings text; a bad one gives its message, leaves the panel open
// and keeps the tuning as it was. The classic fingering has pitches of its own, so it
// takes none.
void ProgramSettingsTest::open_strings_box() {
    QFETCH(QString, typed);
    QFETCH(bool, playable);
    QFETCH(std::string, message);
    QFETCH(std::vector<int16_t>, taken);
    RunSettings settings;
    settings.fingering = playable ? Fingering::playable : Fingering::classic;
    settings.open_strings = kDropD;
    FakeUiPort port;
    OptionPanel p(settings, port, 0, 0xFFFFFF);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    QCOMPARE(p.box_text(panel::open_strings_box), QStringLiteral("D2,A2,D3,G3,B3,E4"));
    QLineEdit* box = child<QLineEdit>(p, "open_strings_box");
    box->clear();
    QTest::keyClicks(box, typed);
    QCOMPARE(settings.open_strings, kDropD);  // nothing is taken before Close

    p.press_close();
    QCOMPARE(settings.open_strings, taken);
    if (message.empty()) {
        QVERIFY(port.boxes.empty());
        QVERIFY(!p.isVisible());
    } else {
        QCOMPARE(port.errors(), std::vector<std::string>{message});
        QVERIFY(p.isVisible());
        QCOMPARE(p.box_text(panel::open_strings_box), typed);
    }
}

void ProgramSettingsTest::save_in_each_format_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("format");
    QTest::newRow("ASCII tab") << 1 << int(OutputFormat::ascii);
    QTest::newRow("JSON") << 2 << int(OutputFormat::json);
    QTest::newRow("MusicXML") << 3 << int(OutputFormat::musicxml);
}

// The type chosen in the dialog decides what is written: ASCII tab, JSON and MusicXML are a fresh
// conversion of the open file with the settings the shown report was made with (not the
// panel's, changed since); the report is the text shown.
void ProgramSettingsTest::save_in_each_format() {
    QFETCH(int, type);
    QFETCH(int, format);
    Rig rig;
    rig.window.settings().no_drums = true;
    rig.window.settings().show_chord = 1;
    rig.open_song();
    const std::string shown = rig.port.text();
    RunSettings wanted = rig.window.settings();
    rig.window.settings().no_drums = false;  // changed after the conversion

    const std::string target = rig.dir.path("out");
    rig.port.save_answers.push_back(target);
    rig.port.save_type_answers.push_back(static_cast<std::size_t>(type));
    rig.port.boxes.clear();
    rig.window.run_command(cmd::save_tabulature);
    QVERIFY2(rig.port.boxes.empty(), rig.port.last_error().c_str());
    QCOMPARE(rig.port.offered_types.back(),
             (std::vector<std::string>{"TAB (*.tab)", "ASCII tab (*.txt)", "JSON (*.json)",
                                       "MusicXML (*.musicxml)"}));
    QCOMPARE(rig.port.dialog_titles.back(), std::string("Save Tabulature"));

    wanted.format = static_cast<OutputFormat>(format);
    const Conversion expected = convert(band_song(), wanted, Program::tab, rig.song);
    const std::string saved = read_bytes(target);
    QCOMPARE(saved, expected.text);
    QVERIFY(saved.find('\xFA') == std::string::npos);  // no track separator of the window's
    QCOMPARE(saved.find("Channel: 10"), std::string::npos);
    QCOMPARE(rig.port.text(), shown);  // the window keeps its report

    // The dialog proposes the MIDI file's name in its folder, and the type chosen last.
    QCOMPARE(rig.port.proposed_names.back(), rig.dir.path("band"));
    QCOMPARE(rig.port.offered_first_types.back(), std::size_t{0});
    rig.port.save_answers.push_back(std::nullopt);
    rig.window.run_command(cmd::save_tabulature);
    QCOMPARE(rig.port.offered_first_types.back(), static_cast<std::size_t>(type));

    // The report type, in the same session, writes the text shown.
    rig.port.save_answers.push_back(rig.dir.path("out.tab"));
    rig.port.save_type_answers.push_back(0);
    rig.window.run_command(cmd::save_tabulature);
    QCOMPARE(read_bytes(rig.dir.path("out.tab")), shown);
}

// A conversion that fails while saving (the MIDI file went away) says why and leaves the
// chosen file as it was; a file that cannot be created says so before any conversion.
void ProgramSettingsTest::failed_conversion_leaves_the_file() {
    Rig rig;
    rig.open_song();
    const std::string target = rig.dir.path("kept.json");
    write_bytes(target, std::string("old"));
    QFile::remove(QString::fromStdString(rig.song));
    rig.port.boxes.clear();
    rig.port.save_answers.push_back(target);
    rig.port.save_type_answers.push_back(2);
    rig.window.run_command(cmd::save_tabulature);
    // The boxes an Open Midifile of the missing file shows.
    QVERIFY(!rig.port.errors().empty());
    QCOMPARE(rig.port.errors().front().rfind("Can't open MIDI file '" + rig.song + "'.", 0),
             std::size_t{0});
    QCOMPARE(read_bytes(target), std::string("old"));

    rig.port.boxes.clear();
    rig.port.save_answers.push_back(rig.dir.path("no/such/folder/out.txt"));
    rig.port.save_type_answers.push_back(1);
    rig.window.run_command(cmd::save_tabulature);
    QCOMPARE(rig.port.errors(), std::vector<std::string>{"Can't open tabulature file for write."});
}

void ProgramSettingsTest::tracks_menu_after_selection_data() {
    QTest::addColumn<bool>("no_drums");
    QTest::addColumn<bool>("split_channels");
    QTest::addColumn<std::vector<std::string>>("items");
    QTest::addColumn<int>("channel_3_item");  // the item whose view is channel 3's block, or 0
    QTest::newRow("no selection") << false << false
                                  << std::vector<std::string>{"Track 1", "Track 2: Band"} << 0;
    QTest::newRow("drums skipped: still one item a track")
        << true << false << std::vector<std::string>{"Track 1", "Track 2: Band"} << 0;
    QTest::newRow("split channels")
        << false << true
        << std::vector<std::string>{"Track 1", "Track 2, channel 1: Band",
                                    "Track 2, channel 3: Band", "Track 2, channel 10: Band"}
        << 3;
    QTest::newRow("split, drums skipped")
        << true << true
        << std::vector<std::string>{"Track 1", "Track 2, channel 1: Band",
                                    "Track 2, channel 3: Band"}
        << 3;
}

// The Tracks menu lists the blocks the report holds, and each item shows its own block.
void ProgramSettingsTest::tracks_menu_after_selection() {
    QFETCH(bool, no_drums);
    QFETCH(bool, split_channels);
    QFETCH(std::vector<std::string>, items);
    QFETCH(int, channel_3_item);
    Rig rig;
    rig.use_panel([&](OptionPanel& p) {
        if (no_drums) p.click(panel::skip_drums);
        if (split_channels) p.click(panel::split_channels);
        p.press_close();
    });
    rig.open_song();
    QCOMPARE(rig.port.last_error(), std::string("2 tracks read in."));
    QCOMPARE(rig.track_items(), items);

    for (std::size_t i = 0; i < items.size(); ++i) {
        rig.window.run_command(cmd::first_track + static_cast<int>(i));
        const std::string view = rig.port.text();
        if (i == 0) {
            QCOMPARE(view, std::string("Empty Track."));
            continue;
        }
        QVERIFY2(view.rfind("Track 2:\r\nName: Band.\r\n", 0) == 0, view.c_str());
        const bool channel_3 = static_cast<int>(i) + 1 == channel_3_item;
        QCOMPARE(view.find("Channel: 3.\r\n") != std::string::npos, channel_3);
    }
    // The last item's block ends the report: a drum block is there only when drums are kept.
    QCOMPARE(rig.port.text().find("Channel: 10.") != std::string::npos,
             split_channels && !no_drums);
}

QTEST_MAIN(ProgramSettingsTest)
#include "program_settings_test.moc"
