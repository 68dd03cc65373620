#include "engine/write/musicxml_measure.h"

#include <array>
#include <cstdio>
#include <string>

#include "engine/arrange/spelling.h"
#include "engine/write/musicxml_harmony.h"

namespace fretloom::musicxml {

namespace {

constexpr const char* kTypeNames[kNoteTypes] = {"whole", "half", "quarter", "eighth",
                                                "16th",  "32nd", "64th"};

// Guitar music is written an octave above its sound.
constexpr int kWrittenOctaveUp = 12;

// A number with at most two decimals, without trailing zeros: "120", "93.75".
std::string decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out = text;
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
}

void append_step(XmlStream& xml, const char* prefix_step, const char* alter_name,
                 const SpeltPitch& pitch) {
    const char step[2] = {pitch.step, 0};
    xml.leaf(prefix_step, step);
    if (pitch.alter) xml.leaf(alter_name, pitch.alter);
}

void append_guitar(XmlStream& xml, const PartSetup& setup) {
    xml.leaf("staves", 2);
    xml.open("clef").attribute("number", 1).leaf("sign", "G").leaf("line", 2).close();
    xml.open("clef").attribute("number", 2).leaf("sign", "TAB").leaf("line", 5).close();
    xml.open("staff-details").attribute("number", 2);
    const int strings = static_cast<int>(setup.open_strings.size());
    xml.leaf("staff-lines", strings);
    // Line 1 is the lowest line, the lowest string.
    for (int line = 1; line <= strings; ++line) {
        const SpeltPitch open = spell(setup.open_strings[strings - line], KeySignature{});
        xml.open("staff-tuning").attribute("line", line);
        append_step(xml, "tuning-step", "tuning-alter", open);
        xml.leaf("tuning-octave", open.octave).close();
    }
    if (setup.capo > 0) xml.leaf("capo", setup.capo);
    xml.close();
    xml.open("transpose").leaf("diatonic", 0).leaf("chromatic", 0).leaf("octave-change", -1);
    xml.close();
}

void append_attributes(XmlStream& xml, const Measure& m) {
    if (!m.setup && !m.show_key && !m.show_meter) return;
    xml.open("attributes");
    if (m.setup) xml.leaf("divisions", m.setup->divisions);
    if (m.show_key)
        xml.open("key")
            .leaf("fifths", m.key.fifths)
            .leaf("mode", m.key.minor ? "minor" : "major")
            .close();
    if (m.show_meter)
        xml.open("time").leaf("beats", m.meter.beats).leaf("beat-type", m.meter.beat_type).close();
    if (m.setup) append_guitar(xml, *m.setup);
    xml.close();
}

void append_mark(XmlStream& xml, const Mark& mark, uint64_t offset) {
    if (mark.kind == MarkKind::harmony) {
        append_harmony(xml, mark.text, offset, mark.staff);
        return;
    }
    const bool tempo = mark.kind == MarkKind::tempo;
    xml.open("direction").attribute("placement", tempo ? "above" : "below");
    xml.open("direction-type");
    const std::string per_minute = tempo ? decimal(mark.quarters_per_minute) : std::string();
    if (tempo)
        xml.open("metronome").leaf("beat-unit", "quarter").leaf("per-minute", per_minute).close();
    else
        xml.leaf("words", mark.text);
    xml.close();
    if (offset) xml.leaf("offset", static_cast<long long>(offset));
    xml.leaf("staff", mark.staff);
    if (tempo) xml.open("sound").attribute("tempo", per_minute).close();
    xml.close();
}

// `number` (0: none) tells apart ties that are open at once.
void append_tie(XmlStream& xml, const char* name, uint8_t tie, int number = 0) {
    if (tie & kTieStop) {
        xml.open(name).attribute("type", "stop");
        if (number) xml.attribute("number", number);
        xml.close();
    }
    if (tie & kTieStart) {
        xml.open(name).attribute("type", "start");
        if (number) xml.attribute("number", number);
        xml.close();
    }
}

// One <note> of an event: `k` its note (-1 for a rest), on `staff` in `voice`; `chord`
// when it is not the first written of its chord.
void append_note(XmlStream& xml, const Measure& m, const Event& event, int k, bool chord, int staff,
                 int voice) {
    xml.open("note");
    const ChordNote* played = k >= 0 ? &m.notes[event.first_note + k] : nullptr;
    if (chord) xml.empty("chord");
    if (!played) {
        xml.open("rest");
        if (event.type < 0) xml.attribute("measure", "yes");
        xml.close();
    } else {
        xml.open("pitch");
        const SpeltPitch written = spell(played->pitch + kWrittenOctaveUp, m.key);
        append_step(xml, "step", "alter", written);
        xml.leaf("octave", written.octave).close();
    }
    xml.leaf("duration", static_cast<long long>(event.length));
    if (played) append_tie(xml, "tie", event.tie);
    xml.leaf("voice", voice);
    if (event.type >= 0) {
        xml.leaf("type", kTypeNames[event.type]);
        for (int d = 0; d < event.dots; ++d) xml.empty("dot");
    }
    if (event.triplet)
        xml.open("time-modification").leaf("actual-notes", 3).leaf("normal-notes", 2).close();
    xml.leaf("staff", staff);
    const bool tab = staff == 2 && played;
    const bool tuplet_mark = event.tuplet != kTupletNone && !chord;
    if ((played && event.tie) || tuplet_mark || tab) {
        xml.open("notations");
        // On the TAB staff the voice and the string name the tie, so that a reader never
        // joins notes of the same pitch on two strings, nor two notes the grid writes at
        // one moment on one string (played a little apart) in two voices. The numbers go
        // to 16: voices 1 and 2 of eight strings never share one.
        const int tie_number =
            tab ? ((voice - 1 - kTabVoiceBase) * 8 + played->string) % 16 + 1 : 0;
        if (played) append_tie(xml, "tied", event.tie, tie_number);
        if (tuplet_mark && (event.tuplet & kTupletStart))
            xml.open("tuplet").attribute("type", "start").close();
        if (tuplet_mark && (event.tuplet & kTupletStop))
            xml.open("tuplet").attribute("type", "stop").close();
        if (tab) {
            xml.open("technical").leaf("string", played->string + 1).leaf("fret", played->fret);
            if (played->bend != 0) {
                xml.open("bend").leaf("bend-alter", decimal(played->bend));
                if (played->release) xml.empty("release");
                xml.close();
            }
            xml.close();
        }
        xml.close();
    }
    xml.close();
}

// The events of one voice on one staff. On the TAB staff a note the fingering could not
// place is left out, and an event left with none becomes a rest.
void append_voice(XmlStream& xml, const Measure& m, int v, int staff, std::size_t& next_mark) {
    const int voice = v + 1 + (staff == 2 ? kTabVoiceBase : 0);
    for (const Event& event : m.voices[v]) {
        if (v == 0 && staff == 1)
            for (; next_mark < m.marks.size() &&
                   m.marks[next_mark].position < event.start + event.length;
                 ++next_mark) {
                const Mark& mark = m.marks[next_mark];
                append_mark(xml, mark,
                            mark.position > event.start ? mark.position - event.start : 0);
            }
        int written = 0;
        for (int k = 0; k < event.notes; ++k) {
            if (staff == 2 && m.notes[event.first_note + k].string < 0) continue;
            append_note(xml, m, event, k, written > 0, staff, voice);
            ++written;
        }
        if (written == 0) append_note(xml, m, event, -1, false, staff, voice);
    }
}

}  // namespace

SpeltPitch spell(int pitch, const KeySignature& key) {
    // The twelve spellings of the key asked for last: a score keeps one key for long.
    struct KeySpellings {
        bool filled = false;
        KeySignature key;
        std::array<SpelledPitch, 12> of;
    };
    thread_local KeySpellings cache;
    if (!cache.filled || !(cache.key == key)) {
        for (int pc = 0; pc < 12; ++pc) cache.of[pc] = spell_pitch_class(pc, key.fifths, key.minor);
        cache.key = key;
        cache.filled = true;
    }
    const SpelledPitch spelt = cache.of[((pitch % 12) + 12) % 12];
    // The octave of the letter: B#3 sounds as C4, Cb4 as B3.
    return SpeltPitch{spelt.letter, spelt.alter, (pitch - spelt.alter) / 12 - 1};
}

void append_measure(XmlStream& xml, const Measure& m) {
    xml.open("measure").attribute("number", m.number);
    append_attributes(xml, m);
    std::size_t next_mark = 0;
    bool first = true;
    for (int staff = 1; staff <= 2; ++staff)
        for (int v = 0; v < kVoices; ++v) {
            if (m.voices[v].empty()) continue;
            if (!first)
                xml.open("backup").leaf("duration", static_cast<long long>(m.length)).close();
            first = false;
            append_voice(xml, m, v, staff, next_mark);
        }
    // Marks past the last event (a measure without notes has no events at all).
    if (next_mark < m.marks.size() && !first)
        xml.open("backup").leaf("duration", static_cast<long long>(m.length)).close();
    for (; next_mark < m.marks.size(); ++next_mark)
        append_mark(xml, m.marks[next_mark], m.marks[next_mark].position);
    xml.close();
}

}  // namespace fretloom::musicxml
