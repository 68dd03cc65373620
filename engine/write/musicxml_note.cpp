#include "engine/write/musicxml_note.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "engine/text_format.h"
#include "engine/tuning.h"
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
    [[gnu::always_inline]] void number(long long value) {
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

// Runs of elements the same for many notes, made once and copied whole: a table of
// `Count` runs of at most `Room` bytes. A run is copied at its full room (a fixed size the
// compiler copies in a few moves, no call) and the cursor then moves by its length: the
// room asked for a note leaves space enough. Only the runs made are ever touched.
template <std::size_t Room, std::size_t Count>
struct RunTable {
    uint8_t size[Count];  // 0: not made yet
    char text[Count][Room];

    void clear() { std::memset(size, 0, sizeof size); }
    // Run `i`, made by `make` (which writes through a cursor) when first asked for.
    template <typename Make>
    void copy(std::size_t i, Cursor& c, Make&& make) {
        if (size[i] == 0) {
            Cursor made{text[i]};
            make(made);
            size[i] = static_cast<uint8_t>(made.at - text[i]);
        }
        // Most runs are short: the first part of the room alone is copied for them.
        constexpr std::size_t kShort = Room < 96 ? Room : 96;
        std::memcpy(c.at, text[i], kShort);
        if (size[i] > kShort) std::memcpy(c.at + kShort, text[i] + kShort, Room - kShort);
        c.at += size[i];
    }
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

// A note's elements in three runs around its duration's number: the start up to
// "<duration>", the middle from "</duration>" to the staff, and the end from the notations
// on. The runs that are the same for many notes are made once (the start of a played note
// per key signature, chord and MIDI key; the middle per voice, value and staff when the
// note has no tie; the end of a TAB staff's note per string and fret when it has no tie,
// tuplet or bend) and then copied whole.

// "<note>", the chord, the pitch or rest, "<duration>".
void put_start(Cursor& c, const ChordNote* played, const Event& event, bool chord,
               const KeySignature& key) {
    c.put("<note>\n");
    if (chord) c.put("<chord/>\n");
    if (!played) {
        if (event.type < 0)
            c.put("<rest measure=\"yes\"/>\n");
        else
            c.put("<rest/>\n");
    } else {
        const SpeltPitch pitch = spell(played->pitch + kWrittenOctaveUp, key);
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
    }
    c.put("<duration>");
}

// "</duration>", the tie (of a played note), the voice, the value, the staff.
void put_middle(Cursor& c, bool played, const Event& event, int staff, int voice) {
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
}

// Whether the note has notations: ties (of a played note), a tuplet's bracket (on the
// first of a chord), string and fret (on the TAB staff).
bool has_notations(const ChordNote* played, const Event& event, bool chord, int staff) {
    return (played && event.tie) || (event.tuplet != kTupletNone && !chord) ||
           (staff == 2 && played);
}

// "<notations>", the ties and the tuplet's bracket.
void put_notations_start(Cursor& c, const ChordNote* played, const Event& event, bool chord,
                         int staff, int voice) {
    c.put("<notations>\n");
    // On the TAB staff the voice and the string name the tie, so that a reader never joins
    // notes of the same pitch on two strings, nor two notes the grid writes at one moment
    // on one string (played a little apart) in two voices. The numbers go to 16: voices 1
    // and 2 of eight strings never share one.
    const bool tab = staff == 2 && played;
    const int tie_number = tab ? ((voice - 1 - kTabVoiceBase) * 8 + played->string) % 16 + 1 : 0;
    if (played) put_tie(c, true, event.tie, tie_number);
    const bool tuplet_mark = event.tuplet != kTupletNone && !chord;
    if (tuplet_mark && (event.tuplet & kTupletStart)) c.put("<tuplet type=\"start\"/>\n");
    if (tuplet_mark && (event.tuplet & kTupletStop)) c.put("<tuplet type=\"stop\"/>\n");
}

// String and fret with the bend (`bend` its amount written), then the ends of the
// notations and of the note.
void put_technical_end(Cursor& c, const ChordNote& played, std::string_view bend) {
    c.put("<technical>\n<string>");
    c.number(played.string + 1);
    c.put("</string>\n<fret>");
    c.number(played.fret);
    c.put("</fret>\n");
    if (played.bend != 0) {
        c.put("<bend>\n<bend-alter>");
        c.put(bend.data(), bend.size());
        c.put("</bend-alter>\n");
        if (played.release) c.put("<release/>\n");
        c.put("</bend>\n");
    }
    c.put("</technical>\n</notations>\n</note>\n");
}

// The runs made so far on this thread. The starts hold for the key signature asked for
// last (a score keeps one key for long; a change costs a clearing).
struct Runs {
    static constexpr int kKeys = 256;               // written MIDI keys in the table
    static constexpr int kValues = kNoteTypes + 1;  // a type, or none
    static constexpr int kDots = 4;
    static constexpr int kFrets = 128;  // every fret an int8_t holds
    // The longest start (a chord's note: "<note>", "<chord/>", a pitch with its alteration
    // and an octave of two digits, "<duration>") is 96 bytes; the longest middle (two
    // ties, voice, type, three dots, the time modification, staff) 229; the longest TAB
    // end without a bend 91.
    RunTable<112, 2 * kKeys + 4> start;  // by chord and key, then the rests by chord, kind
    // By staff, voice, ties, triplet, dots, type: the common ones close together.
    RunTable<240, 2 * 2 * kVoices * 4 * 2 * kDots * kValues> middle;
    RunTable<96, kMaxStrings * kFrets> tab_end;  // by string, fret
    static_assert(kFrets > INT8_MAX);
    KeySignature key;

    // Made on a thread's first note; the texts (default-initialized: left as they are) are
    // not touched until made.
    static std::unique_ptr<Runs> make() {
        std::unique_ptr<Runs> runs(new Runs);
        runs->start.clear();
        runs->middle.clear();
        runs->tab_end.clear();
        return runs;
    }
};

// The longest note without its dots and bend: every element and number at its longest,
// and the runs copied whole, with room to spare.
constexpr std::size_t kLongestNote = 1024;
constexpr std::size_t kDotLine = sizeof "<dot/>\n" - 1;

}  // namespace

void append_note(XmlStream& xml, const Measure& m, const Event& event, int k, bool chord, int staff,
                 int voice) {
    thread_local std::unique_ptr<Runs> made;
    if (!made) made = Runs::make();
    Runs& runs = *made;
    const ChordNote* played = k >= 0 ? &m.notes[event.first_note + k] : nullptr;
    const bool tab = staff == 2 && played;
    // The bend's amount, written (most notes have none: no text is made for them).
    std::string bend;
    if (tab && played->bend != 0) bend = decimal(played->bend);
    Cursor c{xml.room(kLongestNote + event.dots * kDotLine + bend.size())};

    const int written = played ? played->pitch + kWrittenOctaveUp : -1;
    if (!played) {
        runs.start.copy(2 * Runs::kKeys + 2 * chord + (event.type < 0), c,
                        [&](Cursor& at) { put_start(at, played, event, chord, m.key); });
    } else if (written >= 0 && written < Runs::kKeys) {
        if (!(runs.key == m.key)) {
            runs.start.clear();
            runs.key = m.key;
        }
        runs.start.copy(static_cast<std::size_t>(chord) * Runs::kKeys + written, c,
                        [&](Cursor& at) { put_start(at, played, event, chord, m.key); });
    } else {
        put_start(c, played, event, chord, m.key);
    }

    c.number(static_cast<long long>(event.length));

    const uint8_t ties = played ? event.tie : uint8_t{kTieNone};  // the <tie> elements
    if (voice >= 1 && voice <= 2 * kVoices && staff >= 1 && staff <= 2 && ties < 4 &&
        event.type < kNoteTypes && event.dots < Runs::kDots) {
        const std::size_t i =
            ((((static_cast<std::size_t>(staff - 1) * 2 * kVoices + (voice - 1)) * 4 + ties) * 2 +
              event.triplet) *
                 Runs::kDots +
             event.dots) *
                Runs::kValues +
            (event.type + 1);
        runs.middle.copy(i, c, [&](Cursor& at) { put_middle(at, played, event, staff, voice); });
    } else {
        put_middle(c, played != nullptr, event, staff, voice);
    }

    if (!has_notations(played, event, chord, staff)) {
        c.put("</note>\n");
    } else {
        put_notations_start(c, played, event, chord, staff, voice);
        if (!tab)
            c.put("</notations>\n</note>\n");
        else if (played->bend == 0 && played->string >= 0 && played->string < kMaxStrings &&
                 played->fret >= 0)
            runs.tab_end.copy(
                static_cast<std::size_t>(played->string) * Runs::kFrets + played->fret, c,
                [&](Cursor& at) { put_technical_end(at, *played, {}); });
        else
            put_technical_end(c, *played, bend);
    }
    xml.done(c.at);
}

}  // namespace fretloom::musicxml
