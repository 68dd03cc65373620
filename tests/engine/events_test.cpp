// Decoding the events of a track chunk: channel events with running status, system
// exclusive blocks, meta events and the track texts.
#include <gtest/gtest.h>

#include <cstring>

#include "reading.h"

namespace fretloom::test {
namespace {

// The debug lines that reading the events of a one-track file writes.
std::string event_lines(const Bytes& events, RunSettings s = {}) {
    s.debug = 1;
    Reader r(one_track(events), s);
    r.read_header();
    r.start_track();
    r.text();
    r.sink.text.clear();  // the chunk header's own line
    r.read_events();
    EXPECT_EQ(r.frontend.errors, std::vector<std::string>{});
    return r.text();
}

struct EventCase {
    const char* what;
    Bytes events;
    std::string lines;  // "\n" stands for the report's "\r\n"
};
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.what; }

std::string case_name(const char* what) {
    std::string name;
    for (const char* p = what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// --- Channel events ------------------------------------------------------------------

class ChannelEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(ChannelEvents, DebugLines) {
    const EventCase& c = GetParam();
    EXPECT_EQ(event_lines(c.events), crlf(c.lines));
    // The same events with more of the chunk after them read the same.
    if (!std::strstr(c.what, "cut off") && !std::strstr(c.what, "chunk end")) {
        EXPECT_EQ(event_lines(cat({c.events, meta(0, 0x01, "more")})),
                  crlf(c.lines + "MIDI: Text Event 'more'.\n"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Events, ChannelEvents,
    ::testing::Values(
        EventCase{"running status note on",
                  {0x00, 0x90, 0x3C, 0x40, 0x10, 0x3E, 0x40},
                  "MIDI: NOTE On: chan 0: n=60,v=64,dt=0.\nCH = 0.\n"
                  "MIDI: NOTE On: chan 0: n=62,v=64,dt=16.\nCH = 0.\n"},
        EventCase{"velocity 0 keeps its delta for the next note",
                  {0x00, 0x90, 0x3C, 0x00, 0x05, 0x92, 0x40, 0x50},
                  "MIDI: NOTE On: chan 0: n=60,v=0,dt=0.\n"
                  "MIDI: NOTE On: chan 2: n=64,v=80,dt=5.\nCH = 2.\n"},
        EventCase{"note off", {0x07, 0x83, 0x3C, 0x40}, "MIDI: NOTE Off: chan 3: 60,64.\n"},
        EventCase{"after touch", {0x00, 0xA1, 0x3C, 0x10}, "After touch.\n"},
        EventCase{"control change", {0x00, 0xB4, 0x07, 0x64}, "MIDI: Control change: c=4, 7,64.\n"},
        EventCase{"program change", {0x00, 0xC5, 0x19}, "MIDI: Program change: 5,25.\n"},
        EventCase{"channel pressure", {0x00, 0xDF, 0x30}, "MIDI: pressure: 15,48.\n"},
        EventCase{"pitch wheel", {0x00, 0xE0, 0x00, 0x40}, "MIDI: Pitch wheel: 0,8192.\n"},
        // Data bytes are taken as they are, whatever their top bit says.
        EventCase{"data bytes from 0x80 up",
                  {0x00, 0x90, 0xC8, 0x90},
                  "MIDI: NOTE On: chan 0: n=200,v=144,dt=0.\nCH = 0.\n"},
        // At the chunk's end nothing is pushed back and the data bytes read as -1.
        EventCase{"running status at the chunk end",
                  {0x00, 0x90, 0x3C, 0x40, 0x00},
                  "MIDI: NOTE On: chan 0: n=60,v=64,dt=0.\nCH = 0.\n"
                  "MIDI: NOTE On: chan 0: n=-1,v=-1,dt=0.\n"},
        EventCase{
            "control change cut off", {0x00, 0xB0}, "MIDI: Control change: c=0, ffff,ffff.\n"},
        EventCase{"program change cut off", {0x00, 0xC0}, "MIDI: Program change: 0,-1.\n"},
        EventCase{"pitch wheel cut off", {0x00, 0xE0, 0x05}, "MIDI: Pitch wheel: 0,-123.\n"},
        EventCase{
            "system exclusive ending in F7", {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, ""},
        EventCase{"system exclusive without F7",
                  {0x00, 0xF0, 0x03, 0x7E, 0x7F, 0x09},
                  "SYSTEM EXCULSIVE: ended with 9!\n"},
        EventCase{"system exclusive of length 0", {0x00, 0xF0, 0x00}, ""},
        EventCase{"system exclusive cut off by the chunk end",
                  {0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x01},
                  "SYSTEM EXCULSIVE: ended with ffff!\n"},
        // The next byte after F7 or another system status starts a new event.
        EventCase{"escape and system common bytes",
                  {0x00, 0xF7, 0x01, 0xF6, 0x00, 0xF8, 0x02, 0x90, 0x3C, 0x40},
                  "MIDI: NOTE On: chan 0: n=60,v=64,dt=3.\nCH = 0.\n"},
        // Running status survives neither a meta event nor a system exclusive block: the
        // data byte 05 is taken as the length of another block.
        EventCase{"data byte after a system exclusive block",
                  {0x00, 0xF0, 0x01, 0xF7, 0x00, 0x05, 0x01, 0x02, 0x03, 0x04, 0x05, 0x00, 0x90,
                   0x3C, 0x40},
                  "SYSTEM EXCULSIVE: ended with 5!\n"
                  "MIDI: NOTE On: chan 0: n=60,v=64,dt=0.\nCH = 0.\n"}),
    [](const auto& test) { return case_name(test.param.what); });

TEST(Events, LongSystemExclusiveBlockIsSkippedWhole) {
    // 40000 does not fit a 16-bit signed count; the whole block is still passed over.
    Bytes block(40000, 0x11);
    block.back() = 0xF7;
    Reader r(one_track(cat({{0x00, 0xF0}, vlq(40000), block, note_on(0, 64), end_of_track()})));
    r.read_all();
    EXPECT_TRUE(r.frontend.errors.empty());
    ASSERT_EQ(r.atoms().size(), 1u);
    EXPECT_EQ(r.atoms()[0].note, 64);
}

TEST(Events, MarksLandOnTheLatestNote) {
    Reader r(one_track({0x00, 0xB0, 0x07, 0x64,  // before any note: marks nothing
                        0x00, 0x90, 0x3C, 0x40,  // note 60
                        0x00, 0xB0, 0x07, 0x64,  // C
                        0x00, 0xE0, 0x00, 0x40,  // W: the last letter wins
                        0x00, 0x90, 0x3E, 0x40,  // note 62
                        0x00, 0xA0, 0x3E, 0x10,  // A
                        0x00, 0x90, 0x40, 0x40,  // note 64
                        0x00, 0xC0, 0x05,        // P
                        0x00, 0x90, 0x41, 0x40,  // note 65
                        0x00, 0xD0, 0x20,        // V
                        0x00, 0x90, 0x43, 0x40,  // note 67, unmarked
                        0x00, 0x80, 0x43, 0x40,  // a note off marks nothing
                        0x00, 0xFF, 0x2F, 0x00}));
    r.read_all();
    std::string letters;
    for (const atom_node& a : r.atoms()) letters += a.special;
    EXPECT_EQ(letters, "WAPV ");
    EXPECT_EQ(r.events.program, 5u);
}

TEST(Events, NoStatusByteAtTheTrackStart) {
    Bytes file = one_track({0x00, 0x3C, 0x40, 0x00, 0x90, 0x3C, 0x40});
    EXPECT_EQ(convert(file).errors, std::vector<std::string>{"Unknown note type '0'."});
    // The window goes on: the pushed-back byte leaves 6 bytes of the chunk unread.
    EXPECT_EQ(convert(file, {}, Program::tab).errors,
              (std::vector<std::string>{"Unknown note type '0'.",
                                        "Premature end of track: 6 bytes to go."}));

    // Passed over, the data bytes are read as delta times: 0x3C and 0x40 add up to 124.
    RunSettings s;
    s.override = 1;
    Reader r(file, s);
    r.read_all();
    EXPECT_TRUE(r.frontend.errors.empty());
    ASSERT_EQ(r.atoms().size(), 1u);
    EXPECT_EQ(r.atoms()[0].dt, 124u);
}

// --- Meta events ---------------------------------------------------------------------

class MetaEvents : public ::testing::TestWithParam<EventCase> {};

// Each event is followed by a note, which shows that the chunk stays in step.
TEST_P(MetaEvents, DebugLineAndTheChunkStaysInStep) {
    EXPECT_EQ(event_lines(cat({GetParam().events, note_on(0, 60)})),
              crlf(GetParam().lines + "MIDI: NOTE On: chan 0: n=60,v=64,dt=0.\nCH = 0.\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Events, MetaEvents,
    ::testing::Values(
        EventCase{"sequence number",
                  {0x00, 0xFF, 0x00, 0x02, 0x00, 0x07},
                  "MIDI: Sequence number '7'.\n"},
        EventCase{
            "sequence number, no bytes", {0x00, 0xFF, 0x00, 0x00}, "MIDI: Sequence number '0'.\n"},
        EventCase{"sequence number, one byte",
                  {0x00, 0xFF, 0x00, 0x01, 0x05},
                  "MIDI: Sequence number '1280'.\n"},
        EventCase{"sequence number, three bytes",
                  {0x00, 0xFF, 0x00, 0x03, 0x01, 0x02, 0x03},
                  "MIDI: Sequence number '258'.\n"},
        EventCase{"text event", cat({meta(0, 0x01, "abc")}), "MIDI: Text Event 'abc'.\n"},
        EventCase{"copyright", cat({meta(0, 0x02, "(c) 1995")}),
                  "MIDI: Copyright Notice '(c) 1995'.\n"},
        EventCase{"track name", cat({meta(0, 0x03, "Lead")}), "MIDI: Track name 'Lead'.\n"},
        EventCase{"instrument", cat({meta(0, 0x04, "Nylon")}), "MIDI: Instrument name 'Nylon'.\n"},
        EventCase{"lyric", cat({meta(0, 0x05, "la")}), "MIDI: Lyric 'la'.\n"},
        EventCase{"marker", cat({meta(0, 0x06, "Verse")}), "MIDI: Text Marker name 'Verse'.\n"},
        EventCase{"cue point", cat({meta(0, 0x07, "Go")}), "MIDI: Cue Point name 'Go'.\n"},
        EventCase{"text kind 8", cat({meta(0, 0x08, "x")}), "MIDI: Misc text 'x'.\n"},
        EventCase{"text kind 15", cat({meta(0, 0x0F, "y")}), "MIDI: Misc text 'y'.\n"},
        EventCase{"empty text", cat({meta(0, 0x03, "")}), "MIDI: Track name ''.\n"},
        EventCase{"channel prefix", {0x00, 0xFF, 0x20, 0x01, 0x05}, "Channel Prefix found=0x20.\n"},
        EventCase{"type 21", {0x00, 0xFF, 0x21, 0x01, 0x00}, "Unknown 0x21.\n"},
        EventCase{"tempo", {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, "Tempo change.\n"},
        EventCase{"tempo, no bytes", {0x00, 0xFF, 0x51, 0x00}, "Tempo change.\n"},
        EventCase{"tempo, five bytes", {0x00, 0xFF, 0x51, 0x05, 1, 2, 3, 4, 5}, "Tempo change.\n"},
        EventCase{
            "SMPTE offset", {0x00, 0xFF, 0x54, 0x05, 0x60, 0x00, 0x00, 0x00, 0x00}, "SMPTE\n"},
        EventCase{"SMPTE offset, two bytes", {0x00, 0xFF, 0x54, 0x02, 0x60, 0x00}, "SMPTE\n"},
        EventCase{
            "time signature", {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}, "Time Signature\n"},
        EventCase{"time signature, six bytes",
                  {0x00, 0xFF, 0x58, 0x06, 4, 2, 24, 8, 0, 0},
                  "Time Signature\n"},
        EventCase{"key signature", {0x00, 0xFF, 0x59, 0x02, 0xFE, 0x01}, "LEN=2: SF=fe,MI=1.\n"},
        EventCase{
            "key signature, one byte", {0x00, 0xFF, 0x59, 0x01, 0xFE}, "LEN=1: SF=fe,MI=0.\n"},
        EventCase{"key signature, three bytes",
                  {0x00, 0xFF, 0x59, 0x03, 0x01, 0x02, 0x03},
                  "LEN=3: SF=1,MI=2.\n"},
        EventCase{"type 74", {0x00, 0xFF, 0x74, 0x02, 0x01, 0x02}, "Sequencer specific.\n"},
        EventCase{
            "sequencer specific", {0x00, 0xFF, 0x7F, 0x03, 0x00, 0x00, 0x41}, "Sequencer=0x7f.\n"}),
    [](const auto& test) { return case_name(test.param.what); });

TEST(Events, EndOfTrackStopsTheTrack) {
    RunSettings s;
    s.debug = 1;
    Reader r(one_track(cat({end_of_track(), note_on(0, 60)})), s);
    r.read_header();
    r.start_track();
    EXPECT_EQ(r.read_events(), 0);
    EXPECT_EQ(r.input.bytes_to_read, 4);
    EXPECT_TRUE(r.atoms().empty());
    EXPECT_NE(r.text().find("Track end=0x2f.\r\n"), std::string::npos);
}

TEST(Events, UnknownMetaType) {
    Bytes file =
        one_track(cat({{0x00, 0xFF, 0x60, 0x02, 0x01, 0x02}, note_on(0, 60), end_of_track()}));
    EXPECT_EQ(convert(file).errors, std::vector<std::string>{"Unknown system command '60'."});

    // Skipped silently with override.
    RunSettings s;
    s.override = 1;
    s.debug = 1;
    Reader r(file, s);
    r.read_all();
    EXPECT_TRUE(r.frontend.errors.empty());
    EXPECT_EQ(r.atoms().size(), 1u);
    EXPECT_EQ(r.text().find("Unknown"), std::string::npos);

    // A meta event cut off after its status byte.
    EXPECT_EQ(convert(one_track({0x00, 0xFF})).errors,
              std::vector<std::string>{"Unknown system command 'ffff'."});
    // A data byte after a meta event is read as the meta type.
    EXPECT_EQ(
        convert(one_track(cat({note_on(0, 60), meta(0, 0x01, ""), {0x00, 0x3E, 0x40}}))).errors,
        std::vector<std::string>{"Unknown system command '3e'."});
}

// --- Track texts ---------------------------------------------------------------------

// The texts of the first track after reading `events`.
track_node texts_of(const Bytes& events) {
    Reader r(one_track(events));
    r.read_all();
    EXPECT_TRUE(r.frontend.errors.empty());
    return r.tracks().at(0);
}
Bytes text_meta(uint8_t type, const Bytes& data) {
    return cat({{0x00, 0xFF, type}, vlq(static_cast<uint32_t>(data.size())), data});
}

TEST(TrackTexts, TrimmedAndCleaned) {
    EXPECT_EQ(
        texts_of(text_meta(0x03, {'L', 'e', 'a', 'd', ' ', 'G', 't', 'r', ' ', ' '})).track_name,
        "Lead Gtr");
    EXPECT_EQ(texts_of(text_meta(0x03, {' ', 'x', '\t', '\r', '\n'})).track_name, " x");
    // Text events and copyrights blank control bytes while reading: a zero byte becomes a
    // blank, and a trailing control byte is trimmed away.
    EXPECT_EQ(texts_of(text_meta(0x01, {0x41, 0x0D, 0x0A, 0x42, 0x00})).text_event, "A  B");
    EXPECT_EQ(texts_of(text_meta(0x02, {'A', 'B', 0x01})).copyright_notice, "AB");
    // The other kinds end at a zero byte and blank a trailing control byte after trimming.
    EXPECT_EQ(texts_of(text_meta(0x03, {0x41, 0x00, 0x42, 0x43, 0x44})).track_name, "A");
    EXPECT_EQ(texts_of(text_meta(0x04, {'A', 'B', 0x01})).instrument_name, "AB ");
}

// Beside the report's cleaned texts, each text as the file spells it for the formats
// that write UTF-8: the same bytes, nothing blanked.
TEST(TrackTexts, TheFileSpellingIsKeptBeside) {
    struct Case {
        uint8_t type;
        Bytes data;
        std::string report;
        std::string file;
    };
    const Case cases[] = {
        // Latin-1 "Café Über": blanks in the report, the bytes themselves beside it.
        {0x03,
         {'C', 'a', 'f', 0xE9, ' ', 0xDC, 'b', 'e', 'r'},
         "Caf   ber",
         "Caf\xe9 \xdc"
         "ber"},
        // Control bytes stay (a writer escapes or replaces them); trailing ones go.
        {0x03,
         {'x', 0x0A, 0x1B, '[', '2', 'J', 0x7F, 0x01, ' '},
         "x  [2J\x7f ",
         "x\n\x1b"
         "[2J"},
        // Where the report's text ends at a zero byte the file's does too; the text event
        // shows both parts.
        {0x04, {'A', 0x00, 'B'}, "A", "A"},
        {0x01, {0x41, 0x0D, 0x0A, 0x42, 0x00}, "A  B", "A\r\nB"},
        {0x02, {0xA9, ' ', '1', '9', '9', '5'}, "  1995", "\xa9 1995"},
    };
    for (const Case& c : cases) {
        const track_node t = texts_of(text_meta(c.type, c.data));
        const auto kind = static_cast<TrackText>(c.type - 1);
        const std::string& report = c.type == 0x01   ? t.text_event
                                    : c.type == 0x02 ? t.copyright_notice
                                    : c.type == 0x03 ? t.track_name
                                                     : t.instrument_name;
        EXPECT_EQ(report, c.report) << c.report;
        EXPECT_EQ(t.file_text(kind), c.file) << c.report;
    }
    // As long as the report's, and what the chunk does not hold is not made up.
    Bytes long_name(150, 0xE9);
    EXPECT_EQ(texts_of(text_meta(0x03, long_name)).file_text(TrackText::track_name),
              std::string(99, '\xe9'));
    Reader cut(MidiBuilder()
                   .header(0, 1, 96)
                   .chunk_declaring("MTrk", 9, {0x00, 0xFF, 0x03, 0x08, 'a', 0xE9})
                   .bytes());
    cut.read_all();
    ASSERT_EQ(cut.tracks().size(), 1u);
    EXPECT_EQ(cut.tracks()[0].file_text(TrackText::track_name), "a\xe9");
}

TEST(TrackTexts, EveryKindHasItsField) {
    struct Kind {
        uint8_t type;
        std::string track_node::*field;
    };
    const Kind kinds[] = {{0x01, &track_node::text_event}, {0x02, &track_node::copyright_notice},
                          {0x03, &track_node::track_name}, {0x04, &track_node::instrument_name},
                          {0x05, &track_node::lyric},      {0x06, &track_node::text_marker},
                          {0x07, &track_node::cue_point},  {0x08, &track_node::misc_text},
                          {0x0C, &track_node::misc_text},  {0x0F, &track_node::misc_text}};
    for (const Kind& k : kinds) {
        // A byte from 0x80 up becomes a blank in every kind.
        track_node t = texts_of(text_meta(k.type, {'c', 'a', 'f', 0xE9, 's'}));
        EXPECT_EQ(t.*k.field, "caf s") << int(k.type);
        int filled = 0;
        for (const std::string* f :
             {&t.text_event, &t.copyright_notice, &t.track_name, &t.instrument_name, &t.lyric,
              &t.text_marker, &t.cue_point, &t.misc_text})
            filled += !f->empty();
        EXPECT_EQ(filled, 1) << int(k.type);
    }
}

TEST(TrackTexts, TheLastOfAKindWinsAndNothingLeaksIntoTheNextTrack) {
    Bytes file = MidiBuilder()
                     .header(1, 2, 96)
                     .track(cat({meta(0, 0x03, "First"), meta(0, 0x04, "Steel"),
                                 meta(0, 0x03, "Second"), end_of_track()}))
                     .track(cat({meta(0, 0x01, "only text"), end_of_track()}))
                     .bytes();
    Reader r(file);
    r.read_all();
    ASSERT_EQ(r.tracks().size(), 2u);
    EXPECT_EQ(r.tracks()[0].track_name, "Second");
    EXPECT_EQ(r.tracks()[0].instrument_name, "Steel");
    EXPECT_EQ(r.tracks()[1].track_name, "");
    EXPECT_EQ(r.tracks()[1].instrument_name, "");
    EXPECT_EQ(r.tracks()[1].text_event, "only text");
}

TEST(TrackTexts, LongTextsKeepWhatFitsTheirBuffer) {
    Bytes long128(128, 'a');
    Bytes long250(250, 'b');
    // A length written as 81 00 is one text of 128 bytes; the chunk stays in step.
    Reader r(one_track(cat({{0x00, 0xFF, 0x03, 0x81, 0x00},
                            long128,
                            text_meta(0x05, long128),
                            text_meta(0x02, long250),
                            text_meta(0x0A, long250),
                            note_on(0, 60),
                            end_of_track()})));
    r.read_all();
    EXPECT_TRUE(r.frontend.errors.empty());
    EXPECT_EQ(r.tracks()[0].track_name, std::string(99, 'a'));
    EXPECT_EQ(r.tracks()[0].lyric, std::string(128, 'a'));
    EXPECT_EQ(r.tracks()[0].copyright_notice, std::string(199, 'b'));
    EXPECT_EQ(r.tracks()[0].misc_text, std::string(199, 'b'));
    EXPECT_EQ(r.atoms().size(), 1u);
}

TEST(TrackTexts, TextRunningPastTheChunkEnd) {
    // The missing bytes read as -1 and become blanks: trimmed away in a text event,
    // kept as trailing blanks in a track name.
    EXPECT_EQ(texts_of({0x00, 0xFF, 0x01, 0x05, 'A', 'B'}).text_event, "AB");
    EXPECT_EQ(texts_of({0x00, 0xFF, 0x03, 0x05, 'A', 'B'}).track_name, "AB   ");
}

// A length far beyond the chunk reads the chunk's remaining bytes and no further: the next
// track is read from its own header.
TEST(TrackTexts, HugeLengthsStopAtTheChunkEnd) {
    const Bytes huge = vlq(0x0FFFFFFF);
    for (uint8_t type : {0x03, 0x05, 0x7F, 0x21}) {
        Bytes file = MidiBuilder()
                         .header(1, 2, 96)
                         .track(cat({note_on(0, 60), {0x00, 0xFF, type}, huge, {'a', 'b'}}))
                         .track(cat({note_on(0, 62), end_of_track()}))
                         .bytes();
        Reader r(file);
        r.read_all();
        EXPECT_TRUE(r.frontend.errors.empty()) << int(type);
        ASSERT_EQ(r.tracks().size(), 2u) << int(type);
        EXPECT_EQ(r.atoms(1).size(), 1u) << int(type);
        EXPECT_EQ(r.input.premature_end, 0) << int(type);
        // The bytes missing from the text read as -1 and become blanks.
        if (type == 0x03) {
            EXPECT_EQ(r.tracks()[0].track_name, "ab" + std::string(97, ' '));
        }
        if (type == 0x05) {
            EXPECT_EQ(r.tracks()[0].lyric, "ab" + std::string(197, ' '));
        }
    }
}

TEST(TextHelpers, TrimAndClean) {
    EXPECT_EQ(trim_string(nullptr), nullptr);
    char all_blank[] = " \t\r\n";
    EXPECT_STREQ(trim_string(all_blank), "");
    char inner[] = "a b \t";
    EXPECT_EQ(trim_string(inner), inner);
    EXPECT_STREQ(inner, "a b");
    char dirty[] =
        "a\x01\x7f\x80\xff"
        "b";
    clean_string(dirty);
    EXPECT_STREQ(dirty, "a \x7f  b");
}

}  // namespace
}  // namespace fretloom::test
