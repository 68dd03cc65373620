#include "engine/write/musicxml_note.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/text_format.h"
#include "engine/write/musicxml_measure.h"

namespace fretloom::musicxml {

namespace {

// Guitar music is written an octave above its sound.
constexpr int kWrittenOctaveUp = 12;

// Markup written forward from `at`: literals of a length known when compiling, and numbers.
struct Cursor {
    char* at;

    template <std::size_t N>
    void put(const char (&text)[N]) {
        std::memcpy(at, text, N - 1);
        at += N - 1;
    }
    void put(const char* text, std::size_t size) {
        std::memcpy(at, text, size);
        at += size;
    }
    // Numbers below 1000 (durations, frets, strings: nearly all of them) without a division
    // loop; others as write_int() gives them.
    void number(long long value) {
        if (value >= 0 && value < 10) {
            *at++ = static_cast<char>('0' + value);
        } else if (value >= 0 && value < 100) {
            at[0] = static_cast<char>('0' + value / 10);
            at[1] = static_cast<char>('0' + value % 10);
            at += 2;
        } else if (value >= 0 && value < 1000) {
            at[0] = static_cast<char>('0' + value / 100);
            at[1] = static_cast<char>('0' + value / 10 % 10);
            at[2] = static_cast<char>('0' + value % 10);
            at += 3;
        } else {
            at = write_int(at, value);
        }
    }
};

// A piece is copied whole (a fixed size the compiler copies in a few moves, no call) and
// the cursor then moves by its length: the room asked for a note leaves space enough.
constexpr std::size_t kPieceRoom = 80;
struct Piece {
    uint8_t size = 0;  // 0: not made yet
    char text[kPieceRoom];
};

// "<type>eighth</type>\n" and the like, by note type, each in a room of its own size.
struct TypeLine {
    uint8_t size;
    char text[24];
};
constexpr TypeLine type_line(std::string_view line) {
    TypeLine out{static_cast<uint8_t>(line.size()), {}};
    for (std::size_t i = 0; i < line.size(); ++i) out.text[i] = line[i];
    return out;
}
constexpr TypeLine kTypeLines[kNoteTypes] = {
    type_line("<type>whole</type>\n"),   type_line("<type>half</type>\n"),
    type_line("<type>quarter</type>\n"), type_line("<type>eighth</type>\n"),
    type_line("<type>16th</type>\n"),    type_line("<type>32nd</type>\n"),
    type_line("<type>64th</type>\n")};

// The <pitch> element of a written MIDI key in the key signature asked for last, each made
// when first asked for (a score keeps one key for long; a change costs a clearing).
const Piece& pitch_piece(int written, const KeySignature& key) {
    struct Pieces {
        bool filled = false;
        KeySignature key;
        std::array<Piece, 256> of;
    };
    thread_local Pieces cache;
    if (!cache.filled || !(cache.key == key)) {
        for (Piece& piece : cache.of) piece.size = 0;
        cache.key = key;
        cache.filled = true;
    }
    thread_local Piece uncommon;  // a key beyond the table, made anew each time
    const bool in_table = written >= 0 && written < static_cast<int>(cache.of.size());
    Piece& piece = in_table ? cache.of[static_cast<std::size_t>(written)] : uncommon;
    if (piece.size == 0 || !in_table) {
        const SpeltPitch pitch = spell(written, key);
        Cursor c{piece.text};
        c.put("<pitch>\n<step>");
        *c.at++ = pitch.step;
        c.put("</step>\n");
        if (pitch.alter) {
            c.put("<alter>");
            c.number(pitch.alter);
            c.put("</alter>\n");
        }
        c.put("<octave>");
        c.number(pitch.octave);
        c.put("</octave>\n</pitch>\n");
        piece.size = static_cast<uint8_t>(c.at - piece.text);
    }
    return piece;
}

// `number` (0: none) tells apart ties that are open at once.
inline void put_tie(Cursor& c, bool notation, uint8_t tie, int number) {
    if (tie == kTieNone) return;
    for (const uint8_t part : {uint8_t{kTieStop}, uint8_t{kTieStart}}) {
        if (!(tie & part)) continue;
        if (notation)
            c.put("<tied type=\"");
        else
            c.put("<tie type=\"");
        if (part == kTieStop)
            c.put("stop\"");
        else
            c.put("start\"");
        if (number) {
            c.put(" number=\"");
            c.number(number);
            c.put("\"");
        }
        c.put("/>\n");
    }
}

// The longest note without its dots and bend: every element and number at its longest,
// with room to spare.
constexpr std::size_t kLongestNote = 1024;
constexpr std::size_t kDotLine = sizeof "<dot/>\n" - 1;

}  // namespace

void append_note(XmlStream& xml, const Measure& m, const Event& event, int k, bool chord, int staff,
                 int voice) {
    const ChordNote* played = k >= 0 ? &m.notes[event.first_note + k] : nullptr;
    const bool tab = staff == 2 && played;
    const std::string bend = tab && played->bend != 0 ? decimal(played->bend) : std::string();
    Cursor c{xml.room(kLongestNote + event.dots * kDotLine + bend.size())};
    c.put("<note>\n");
    if (chord) c.put("<chord/>\n");
    if (!played) {
        if (event.type < 0)
            c.put("<rest measure=\"yes\"/>\n");
        else
            c.put("<rest/>\n");
    } else {
        const Piece& pitch = pitch_piece(played->pitch + kWrittenOctaveUp, m.key);
        std::memcpy(c.at, pitch.text, kPieceRoom);
        c.at += pitch.size;
    }
    c.put("<duration>");
    c.number(static_cast<long long>(event.length));
    c.put("</duration>\n");
    if (played) put_tie(c, false, event.tie, 0);
    c.put("<voice>");
    c.number(voice);
    c.put("</voice>\n");
    if (event.type >= 0) {
        const TypeLine& type = kTypeLines[event.type];
        std::memcpy(c.at, type.text, sizeof type.text);
        c.at += type.size;
        for (int d = 0; d < event.dots; ++d) c.put("<dot/>\n");
    }
    if (event.triplet)
        c.put(
            "<time-modification>\n<actual-notes>3</actual-notes>\n"
            "<normal-notes>2</normal-notes>\n</time-modification>\n");
    c.put("<staff>");
    c.number(staff);
    c.put("</staff>\n");
    const bool tuplet_mark = event.tuplet != kTupletNone && !chord;
    if ((played && event.tie) || tuplet_mark || tab) {
        c.put("<notations>\n");
        // On the TAB staff the voice and the string name the tie, so that a reader never
        // joins notes of the same pitch on two strings, nor two notes the grid writes at
        // one moment on one string (played a little apart) in two voices. The numbers go
        // to 16: voices 1 and 2 of eight strings never share one.
        const int tie_number =
            tab ? ((voice - 1 - kTabVoiceBase) * 8 + played->string) % 16 + 1 : 0;
        if (played) put_tie(c, true, event.tie, tie_number);
        if (tuplet_mark && (event.tuplet & kTupletStart)) c.put("<tuplet type=\"start\"/>\n");
        if (tuplet_mark && (event.tuplet & kTupletStop)) c.put("<tuplet type=\"stop\"/>\n");
        if (tab) {
            c.put("<technical>\n<string>");
            c.number(played->string + 1);
            c.put("</string>\n<fret>");
            c.number(played->fret);
            c.put("</fret>\n");
            if (played->bend != 0) {
                c.put("<bend>\n<bend-alter>");
                c.put(bend.data(), bend.size());
                c.put("</bend-alter>\n");
                if (played->release) c.put("<release/>\n");
                c.put("</bend>\n");
            }
            c.put("</technical>\n");
        }
        c.put("</notations>\n");
    }
    c.put("</note>\n");
    xml.done(c.at);
}

}  // namespace fretloom::musicxml
