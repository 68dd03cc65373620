// The MusicXML writer on small files, read back element by element: every measure of every
// voice filled to its length, a second voice under a melody, triplets, ties over bar lines,
// chord symbols, bends, notes the fingering could not place, the part's instrument and
// strings, the key's spelling, and the file's texts escaped.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <map>
#include <set>

#include "engine/write/musicxml_measure.h"
#include "engine/write/musicxml_note.h"
#include "engine/write/musicxml_part.h"
#include "engine/write/xml_stream.h"
#include "support/conversion.h"
#include "support/musicxml_fixtures.h"

namespace fretloom::test {
namespace {

using namespace musicxml_fixtures;

struct Score {
    pugi::xml_document doc;
    bool parsed = false;
    pugi::xml_node part(int index = 0) const {
        pugi::xml_node p = doc.child("score-partwise").child("part");
        for (int i = 0; i < index; ++i) p = p.next_sibling("part");
        return p;
    }
};

std::unique_ptr<Score> export_of(const Bytes& midi, RunSettings s = {}) {
    s.format = OutputFormat::musicxml;
    s.fingering = Fingering::playable;
    const Conversion c = convert(midi, s);
    auto score = std::make_unique<Score>();
    EXPECT_EQ(c.result, 1) << (c.errors.empty() ? "" : c.errors[0]);
    score->parsed = static_cast<bool>(score->doc.load_string(c.text.c_str()));
    EXPECT_TRUE(score->parsed) << c.text.substr(0, 400);
    return score;
}

int count(pugi::xml_node node, const char* xpath) {
    return static_cast<int>(node.select_nodes(xpath).size());
}

// In every measure of every part, each voice that has notes or rests is filled exactly
// to the measure's length (the meter's), its time moving only forward.
TEST(MusicXmlWriter, EveryVoiceFillsEveryMeasure) {
    for (const Bytes& midi : {waltz(), changing_meter(), note_values(), chords(), bend(),
                              bass_under_melody(), piece_file("strum_spread.txt")}) {
        const auto score = export_of(midi);
        for (pugi::xml_node part : score->doc.child("score-partwise").children("part")) {
            long divisions = 0, beats = 4, beat_type = 4;
            for (pugi::xml_node measure : part.children("measure")) {
                if (auto d = measure.select_node("attributes/divisions"))
                    divisions = d.node().text().as_llong();
                if (auto t = measure.child("attributes").child("time")) {
                    beats = t.child("beats").text().as_int();
                    beat_type = t.child("beat-type").text().as_int();
                }
                const long length = 4 * divisions * beats / beat_type;
                std::map<std::string, long> filled;
                for (pugi::xml_node note : measure.children("note"))
                    if (!note.child("chord"))
                        filled[note.child_value("voice")] +=
                            note.child("duration").text().as_llong();
                for (const auto& [voice, sum] : filled)
                    EXPECT_EQ(sum, length)
                        << "measure " << measure.attribute("number").value() << ", voice " << voice;
                EXPECT_TRUE(filled.count("1") && filled.count("5"));
            }
        }
    }
}

TEST(MusicXmlWriter, ABassUnderAMelodyIsASecondVoice) {
    const auto score = export_of(bass_under_melody());
    const pugi::xml_node part = score->part();
    // The bass: half notes in voice 2 (and 6 on the TAB staff), the melody eighths in 1.
    EXPECT_EQ(count(part, "measure/note[voice='2' and type='half']"), 4);
    EXPECT_EQ(count(part, "measure/note[voice='6' and type='half']"), 4);
    EXPECT_EQ(count(part, "measure/note[voice='1' and type='eighth']"), 16);
    EXPECT_EQ(count(part, "measure/note[voice='5' and type='eighth']"), 16);
}

TEST(MusicXmlWriter, ValuesTripletsTiesAndAnEmptyBar) {
    const auto score = export_of(note_values());
    const pugi::xml_node part = score->part();
    const pugi::xml_node m2 = part.find_child_by_attribute("measure", "number", "2");
    // Three triplet eighths in a bracket, on each staff.
    EXPECT_EQ(count(m2,
                    "note[voice='1' and time-modification/actual-notes='3' and "
                    "time-modification/normal-notes='2' and type='eighth']"),
              3);
    EXPECT_EQ(count(m2, "note[voice='1']/notations/tuplet[@type='start']"), 1);
    EXPECT_EQ(count(m2, "note[voice='1']/notations/tuplet[@type='stop']"), 1);
    EXPECT_EQ(count(m2, "note[voice='1' and type='quarter' and dot]"), 1);
    EXPECT_EQ(count(m2, "note[voice='1' and type='16th']"), 4);
    // The last sixteenth is held into measure 3: tied there on both staves.
    EXPECT_EQ(count(m2, "note[voice='1' and tie/@type='start']"), 1);
    EXPECT_EQ(count(m2, "note[voice='5']/notations/tied[@type='start']"), 1);
    const pugi::xml_node m3 = m2.next_sibling("measure");
    EXPECT_EQ(count(m3, "note[voice='1' and tie/@type='stop' and type='half']"), 1);
    // Measure 4 is silent and kept: a measure's rest.
    const pugi::xml_node m4 = m3.next_sibling("measure");
    EXPECT_EQ(count(m4, "note[voice='1']/rest[@measure='yes']"), 1);
    EXPECT_EQ(count(part, "measure"), 5);
}

TEST(MusicXmlWriter, MetersAndTheirChanges) {
    const auto score = export_of(changing_meter());
    std::vector<std::string> times;
    for (pugi::xpath_node t : score->part().select_nodes("measure/attributes/time"))
        times.push_back(std::string(t.node().child_value("beats")) + "/" +
                        t.node().child_value("beat-type"));
    EXPECT_EQ(times, (std::vector<std::string>{"4/4", "3/4", "4/4"}));
}

TEST(MusicXmlWriter, ChordSymbolsWithH) {
    RunSettings s;
    s.show_chord = 1;
    const auto score = export_of(chords(), s);
    std::vector<std::string> chords_named;
    for (pugi::xpath_node h : score->part().select_nodes("measure/harmony"))
        chords_named.push_back(std::string(h.node().child("root").child_value("root-step")) + " " +
                               h.node().child_value("kind"));
    EXPECT_EQ(chords_named, (std::vector<std::string>{"C major", "G major", "A minor", "F major"}));
    EXPECT_EQ(count(export_of(chords())->part(), "measure/harmony"), 0);
}

TEST(MusicXmlWriter, ABendAndItsRelease) {
    const auto score = export_of(bend());
    const pugi::xpath_node_set bends =
        score->part().select_nodes("measure/note/notations/technical/bend");
    ASSERT_EQ(bends.size(), 1u);
    EXPECT_STREQ(bends[0].node().child_value("bend-alter"), "2");
    EXPECT_TRUE(bends[0].node().child("release"));
    // On the TAB staff only, with the bent note's string and fret beside it.
    EXPECT_EQ(count(score->part(), "measure/note[staff='1']/notations/technical"), 0);
}

TEST(MusicXmlWriter, NotesOffTheFretboardAreNamedNotDropped) {
    // Seven notes at once on six strings: one of them has no string.
    TimedEvents t;
    t.chord(0, q, {40, 45, 50, 55, 59, 64, 69});
    const auto score = export_of(file_of(TimedEvents(), "Seven", t));
    const pugi::xml_node part = score->part();
    EXPECT_EQ(count(part, "measure/note[staff='1' and pitch]"), 7);
    EXPECT_EQ(count(part, "measure/note[staff='2' and pitch]"), 6);
    const pugi::xpath_node words = part.select_node("measure/direction[staff='2']//words");
    ASSERT_TRUE(words);
    EXPECT_NE(std::string(words.node().text().get()).find(" not on the tab: no free string"),
              std::string::npos)
        << words.node().text().get();
}

TEST(MusicXmlWriter, TheGuitarItsStringsCapoAndProgram) {
    RunSettings s;
    s.open_strings = {35, 40, 45, 50, 55, 59, 64};
    s.capo = 2;
    const auto score = export_of(waltz(), s);
    const pugi::xml_node list = score->doc.child("score-partwise").child("part-list");
    EXPECT_STREQ(list.child("score-part").child_value("part-name"), "Waltz");
    EXPECT_STREQ(
        list.select_node("score-part/score-instrument/instrument-name").node().text().get(),
        "Guitar");
    EXPECT_STREQ(list.select_node("score-part/midi-instrument/midi-program").node().text().get(),
                 "25");
    const pugi::xml_node details =
        score->part().select_node("measure/attributes/staff-details").node();
    EXPECT_STREQ(details.attribute("number").value(), "2");
    EXPECT_STREQ(details.child_value("staff-lines"), "7");
    EXPECT_STREQ(details.child_value("capo"), "2");
    const pugi::xml_node lowest = details.find_child_by_attribute("staff-tuning", "line", "1");
    EXPECT_STREQ(lowest.child_value("tuning-step"), "B");
    EXPECT_STREQ(lowest.child_value("tuning-octave"), "1");
    // A four-string tuning that low is a bass: its part says so.
    s.open_strings = {28, 33, 38, 43};
    s.capo = 0;
    EXPECT_STREQ(export_of(waltz(), s)
                     ->doc.select_node("//score-instrument/instrument-name")
                     .node()
                     .text()
                     .get(),
                 "Bass Guitar");
}

TEST(MusicXmlWriter, NotesSpelledByTheKey) {
    TimedEvents t;
    t.key(0, -1).note(0, q, 58).note(q, q, 70);  // Bb3 and Bb4 in F major
    const auto score = export_of(file_of(TimedEvents(), "Flat", t));
    const pugi::xml_node m1 = score->part().child("measure");
    EXPECT_STREQ(m1.select_node("attributes/key/fifths").node().text().get(), "-1");
    // Written an octave above the sound, as guitar music is.
    for (pugi::xpath_node pitch : m1.select_nodes("note[staff='1']/pitch")) {
        EXPECT_STREQ(pitch.node().child_value("step"), "B");
        EXPECT_STREQ(pitch.node().child_value("alter"), "-1");
    }
    EXPECT_EQ(count(m1, "note[staff='1']/pitch[octave='4']"), 1);
    EXPECT_EQ(count(m1, "note[staff='1']/pitch[octave='5']"), 1);
}

TEST(MusicXmlWriter, TheFilesTextsEscapedAndInUtf8) {
    TimedEvents t;
    t.note(0, q, 64);
    // Latin-1 e acute, XML's own characters, and a control byte.
    const std::string name = std::string("Caf\xE9 <&> \"1\x01") + "2";
    const auto score = export_of(file_of(TimedEvents(), name, t));
    EXPECT_EQ(std::string(score->doc.select_node("//score-part/part-name").node().text().get()),
              "Caf\xC3\xA9 <&> \"1 2");
}

// A note of a part as the layout takes it: its span, pitch, string and fret.
musicxml::PartNote part_note(Units onset, Units end, int pitch, int string, int fret) {
    musicxml::PartNote n;
    n.onset = onset;
    n.end = end;
    n.note.pitch = static_cast<int16_t>(pitch);
    n.note.string = static_cast<int8_t>(string);
    n.note.fret = static_cast<int8_t>(fret);
    return n;
}

// `notes` laid out as a part of one bar of 4/4 (a division a unit).
std::vector<musicxml::Measure> one_bar(std::vector<musicxml::PartNote>& notes) {
    std::vector<musicxml::Measure> measures;
    const musicxml::PartSetup setup{1, {64, 59, 55, 50, 45, 40}, 0};
    musicxml::lay_out_part(
        notes, {}, 1,
        [](uint64_t) {
            return musicxml::PartBar{0, 192, {4, 4}, {}};
        },
        1, setup, [&](const musicxml::Measure& m) { measures.push_back(m); });
    return measures;
}

// A string sounds one note at a time: a note still ringing when the next on its string
// starts is cut there (a rest follows it), and a unison on two strings, or two notes the
// grid writes at one moment on one string, never share a chord.
TEST(MusicXmlLayout, OneNoteAStringAndNoUnisonInAChord) {
    using musicxml::PartNote;
    auto note = [](Units onset, Units end, int pitch, int string) {
        return part_note(onset, end, pitch, string, 0);
    };
    // A half note on string 1, the next note on string 1 a quarter later; then a unison.
    std::vector<PartNote> notes = {note(0, 96, 64, 0), note(48, 96, 65, 0), note(96, 144, 60, 1),
                                   note(96, 144, 60, 2)};
    const std::vector<musicxml::Measure> measures = one_bar(notes);
    EXPECT_EQ(notes[0].end, 48u);
    ASSERT_EQ(measures.size(), 1u);
    const musicxml::Measure& m = measures[0];
    // Voice 1: E4 a quarter, F4 a quarter, C4 a quarter, a rest; the other C4 in voice 2.
    ASSERT_GE(m.voices[0].size(), 3u);
    EXPECT_EQ(m.voices[0][0].length, 48u);
    EXPECT_EQ(m.voices[0][2].notes, 1);
    EXPECT_FALSE(m.voices[1].empty());
}

// The notes of a moment that end together make a chord, lowest first whatever their order,
// in the first voice free; notes that end apart make chords of their own, and when every
// voice still sounds, the first voice's note is cut where the new one starts.
TEST(MusicXmlLayout, AMomentsNotesIntoVoices) {
    using musicxml::PartNote;
    auto note = [](Units onset, Units end, int pitch, int string) {
        return part_note(onset, end, pitch, string, 0);
    };
    std::vector<PartNote> notes = {
        note(0, 48, 67, 0),    note(0, 48, 60, 2),    note(0, 48, 64, 1),  // a chord, unsorted
        note(48, 192, 50, 4),                                              // held to the end
        note(96, 144, 72, 0),  note(96, 192, 62, 3),                       // two ends: two voices
        note(120, 192, 45, 6),                                             // a fourth voice
        note(144, 192, 74, 0), note(144, 192, 69, 1), note(144, 192, 76, 2),
        note(168, 192, 57, 5)};  // every voice sounds: cuts the first
    const std::vector<musicxml::Measure> measures = one_bar(notes);
    ASSERT_EQ(measures.size(), 1u);
    const musicxml::Measure& m = measures[0];
    // Each voice's played events as their pitches, in order.
    std::vector<std::vector<std::vector<int>>> voices(musicxml::kVoices);
    for (int v = 0; v < musicxml::kVoices; ++v)
        for (const musicxml::Event& e : m.voices[v]) {
            if (e.notes == 0) continue;
            std::vector<int> pitches;
            for (int k = 0; k < e.notes; ++k) pitches.push_back(m.notes[e.first_note + k].pitch);
            voices[v].push_back(pitches);
        }
    using P = std::vector<std::vector<int>>;
    // Voice 1: the chord, the held 50 (cut at 168, tied over its values), then the 57.
    ASSERT_GE(voices[0].size(), 3u);
    EXPECT_EQ(voices[0].front(), (std::vector<int>{60, 64, 67}));
    EXPECT_EQ(voices[0][1], std::vector<int>{50});
    EXPECT_EQ(voices[0].back(), std::vector<int>{57});
    EXPECT_EQ(voices[1], (P{{72}, {69, 74, 76}}));
    EXPECT_EQ(voices[2], (P{{62}}));
    EXPECT_EQ(voices[3], (P{{45}}));
}

// A stretch of measures laid out on its own, from the position the walk over the bars
// found (as the writer's workers do), is the same as laid out in one run from the start:
// notes tied over several bars, a second voice, triplets, marks inside and past the end;
// the voices in the storage an earlier part (of more voices, longer) gave back.
TEST(MusicXmlLayout, AStretchFromItsPositionIsAsInOneRun) {
    using musicxml::PartNote;
    auto note = [](Units onset, Units end, int pitch, int string) {
        return part_note(onset, end, pitch, string, 3);
    };
    std::vector<PartNote> notes;
    for (Units t = 0; t < 40 * 192; t += 16) {
        notes.push_back(note(t, t + 16, 64 + static_cast<int>(t / 16 % 5), 0));
        if (t % 576 == 0) notes.push_back(note(t, t + 600, 40, 5));  // held over bars
        if (t % 192 == 64) notes.push_back(note(t, t + 48, 57, 2));  // a second voice
    }
    std::vector<musicxml::TimedMark> marks;
    for (Units at : {Units{0}, Units{100}, Units{192 * 7}, Units{192 * 7 + 5}, Units{192 * 90}}) {
        musicxml::TimedMark mark;
        mark.at = at;
        mark.mark.text = "m";
        marks.push_back(mark);
    }
    const uint64_t count = 40;
    auto bar = [](uint64_t b) {
        const bool waltz = b >= 20;
        const Units length = waltz ? 144 : 192;
        const Units start = waltz ? 20 * 192 + (b - 20) * 144 : b * 192;
        return musicxml::PartBar{start, length, {waltz ? 3 : 4, 4}, {}};
    };
    const musicxml::PartSetup setup{2, {64, 59, 55, 50, 45, 40}, 0};
    auto text_of = [](const musicxml::Measure& m) {
        MemorySink sink;
        ReportWriter out(sink);
        XmlStream xml(out);
        musicxml::append_measure(xml, m);
        out.close();
        return sink.text;
    };
    std::vector<PartNote> whole_notes = notes;
    std::vector<std::string> whole;
    musicxml::lay_out_part(whole_notes, marks, count, bar, 2, setup,
                           [&](const musicxml::Measure& m) { whole.push_back(text_of(m)); });
    ASSERT_EQ(whole.size(), count);
    musicxml::SpareVoices spare;
    {
        std::vector<PartNote> earlier;
        for (Units t = 0; t < 90 * 192; t += 48)
            for (int s = 0; s < 4; ++s) earlier.push_back(note(t + s, t + 200, 50 + s * 7, s));
        const musicxml::PartVoices done(earlier, &spare);
    }
    const musicxml::PartVoices voices(notes, &spare);
    musicxml::LayoutPosition at;
    for (uint64_t b = 0; b < count; ++b) {
        musicxml::MeasureLayout layout(voices, 2, at);
        musicxml::Measure m;
        const musicxml::PartBar previous = b > 0 ? bar(b - 1) : musicxml::PartBar{};
        layout.lay_out(bar(b), b > 0 ? &previous : nullptr, b, b + 1 == count, marks, setup, m);
        EXPECT_EQ(text_of(m), whole[b]) << "bar " << b;
        voices.skip(bar(b), b + 1 == count, marks, at);
    }
}

// A note's elements are put together in place from pieces made per key and value: every
// optional element in its order, numbers of one digit and of many, a pitch spelt anew
// when the key changes, and keys beyond the table of pieces.
TEST(MusicXmlNote, EveryElementInItsOrder) {
    using namespace musicxml;
    struct Case {
        Event event;
        ChordNote note;
        int k;
        bool chord;
        int staff;
        int voice;
        KeySignature key;
        const char* expected;
    };
    Event plain{0, 48};
    plain.type = 3;
    Event all{0, 1234567, 1, 2, true, kTieStop | kTieStart, kTupletStart | kTupletStop, 0, 1};
    Event measure_rest{0, 384};
    const ChordNote bent{64, 1, 12, 1.5f, true};
    const Case cases[] = {
        {measure_rest,
         {},
         -1,
         false,
         1,
         1,
         {},
         "<note>\n<rest measure=\"yes\"/>\n"
         "<duration>384</duration>\n<voice>1</voice>\n<staff>1</staff>\n</note>\n"},
        {plain,
         {61, 2, 3},
         0,
         true,
         1,
         2,
         {},
         "<note>\n<chord/>\n<pitch>\n<step>C</step>\n<alter>1</alter>\n<octave>5</octave>\n"
         "</pitch>\n<duration>48</duration>\n<voice>2</voice>\n<type>eighth</type>\n"
         "<staff>1</staff>\n</note>\n"},
        {plain,
         {61, 2, 3},
         0,
         false,
         1,
         1,
         {-3, false},
         "<note>\n<pitch>\n<step>D</step>\n<alter>-1</alter>\n<octave>5</octave>\n"
         "</pitch>\n<duration>48</duration>\n<voice>1</voice>\n<type>eighth</type>\n"
         "<staff>1</staff>\n</note>\n"},
        {all,
         bent,
         0,
         false,
         2,
         6,
         {},
         "<note>\n<pitch>\n<step>E</step>\n<octave>5</octave>\n</pitch>\n"
         "<duration>1234567</duration>\n<tie type=\"stop\"/>\n<tie type=\"start\"/>\n"
         "<voice>6</voice>\n<type>half</type>\n<dot/>\n<dot/>\n<time-modification>\n"
         "<actual-notes>3</actual-notes>\n<normal-notes>2</normal-notes>\n"
         "</time-modification>\n<staff>2</staff>\n<notations>\n"
         "<tied type=\"stop\" number=\"10\"/>\n<tied type=\"start\" number=\"10\"/>\n"
         "<tuplet type=\"start\"/>\n<tuplet type=\"stop\"/>\n<technical>\n"
         "<string>2</string>\n<fret>12</fret>\n<bend>\n<bend-alter>1.5</bend-alter>\n"
         "<release/>\n</bend>\n</technical>\n</notations>\n</note>\n"},
        {all,
         bent,
         0,
         true,
         1,
         2,
         {},
         "<note>\n<chord/>\n<pitch>\n<step>E</step>\n<octave>5</octave>\n</pitch>\n"
         "<duration>1234567</duration>\n<tie type=\"stop\"/>\n<tie type=\"start\"/>\n"
         "<voice>2</voice>\n<type>half</type>\n<dot/>\n<dot/>\n<time-modification>\n"
         "<actual-notes>3</actual-notes>\n<normal-notes>2</normal-notes>\n"
         "</time-modification>\n<staff>1</staff>\n<notations>\n<tied type=\"stop\"/>\n"
         "<tied type=\"start\"/>\n</notations>\n</note>\n"},
        {plain,
         {250, 0, 40},
         0,
         false,
         2,
         5,
         {},
         "<note>\n<pitch>\n<step>B</step>\n<alter>-1</alter>\n<octave>20</octave>\n"
         "</pitch>\n<duration>48</duration>\n<voice>5</voice>\n<type>eighth</type>\n"
         "<staff>2</staff>\n<notations>\n<technical>\n<string>1</string>\n"
         "<fret>40</fret>\n</technical>\n</notations>\n</note>\n"},
        {plain,
         {64, 0, 40},
         0,
         false,
         2,
         6,
         {},
         "<note>\n<pitch>\n<step>E</step>\n<octave>5</octave>\n</pitch>\n"
         "<duration>48</duration>\n<voice>6</voice>\n<type>eighth</type>\n"
         "<staff>2</staff>\n<notations>\n<technical>\n<string>1</string>\n"
         "<fret>40</fret>\n</technical>\n</notations>\n</note>\n"},
        {plain,
         {},
         -1,
         false,
         1,
         1,
         {},
         "<note>\n<rest/>\n<duration>48</duration>\n<voice>1</voice>\n<type>eighth</type>\n"
         "<staff>1</staff>\n</note>\n"},
    };
    // Runs of elements are made once per thread and copied for the notes after: each case
    // is written after all the others too, in the other order, and must never come out as
    // another case's runs.
    const std::size_t count = std::size(cases);
    for (std::size_t pass = 0; pass < 3 * count; ++pass) {
        const Case& c = cases[pass / count == 1 ? count - 1 - pass % count : pass % count];
        Measure m;
        m.key = c.key;
        m.notes.push_back(c.note);
        MemorySink sink;
        {
            ReportWriter out(sink);
            XmlStream xml(out);
            append_note(xml, m, c.event, c.k, c.chord, c.staff, c.voice);
            out.close();
        }
        EXPECT_EQ(sink.text, c.expected) << "pass " << pass / count;
    }
}

// The stream the measures are written with: nesting, empty elements, numbers, and every
// character XML gives a meaning to (or cannot hold) escaped in texts and attributes.
TEST(XmlStream, ElementsAndEscapes) {
    MemorySink sink;
    {
        ReportWriter out(sink);
        XmlStream xml(out);
        xml.open("a").attribute("t", "x\"<&>\x01").attribute("n", -12);
        xml.leaf("b", "1 < 2 & \"3\" > 0\x02").leaf("c", 480).empty("d");
        xml.open("e").close_with("f&g").close();
        out.close();
    }
    EXPECT_EQ(sink.text,
              "<a t=\"x&quot;&lt;&amp;&gt; \" n=\"-12\">\n"
              "<b>1 &lt; 2 &amp; \"3\" &gt; 0 </b>\n<c>480</c>\n<d/>\n<e>f&amp;g</e>\n</a>\n");
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(sink.text.c_str()));
}

// A silence of thousands of bars (a gap in a hostile file) is one measure, and a note held
// for thousands rings for 64 whole notes at most, so the score stays small; the notes
// after the gap keep their bars' numbers.
TEST(MusicXmlWriter, ALongSilenceIsOneMeasure) {
    TimedEvents t;
    t.note(0, q, 64).note(10000 * 4 * q, q, 67).note(10001 * 4 * q, 100000 * 4 * q, 69);
    const auto score = export_of(file_of(TimedEvents(), "Gap", t));
    const pugi::xml_node part = score->part();
    EXPECT_LT(count(part, "measure"), 2 + 1 + 64 + 2);
    EXPECT_EQ(count(part, "measure[@number='10001']/note[staff='2' and pitch]"), 1);
    EXPECT_EQ(count(part, "measure[@number='10002']/note[staff='2' and pitch]"), 1);
}

// Files with nothing to write still make a valid score: one part, one measure.
TEST(MusicXmlWriter, NoTrackOrNoNote) {
    for (const Bytes& midi :
         {MidiBuilder().header(1, 0, 96).bytes(),
          MidiBuilder().header(1, 1, 96).track(TimedEvents().tempo(0, 500000).track()).bytes(),
          MidiBuilder().header(0, 1, 0).track(TimedEvents().note(0, 96, 60).track()).bytes()}) {
        const auto score = export_of(midi);
        const pugi::xml_node root = score->doc.child("score-partwise");
        EXPECT_EQ(count(root, "part-list/score-part"), 1);
        EXPECT_EQ(count(root, "part"), 1);
        EXPECT_GE(count(root, "part/measure"), 1);
    }
}

}  // namespace
}  // namespace fretloom::test
