/*
 * Writes one measure as a sequence of voices, first those of the standard staff and then the same
 * events again for the TAB staff. MusicXML keeps a running position within the measure, so every
 * voice after the first is preceded by a step back to the start. Marks are woven into the first
 * voice of the standard staff, and those left over follow at the end. The helpers spell() and
 * decimal() also serve the note writer.
 */
#include "engine/write/musicxml_measure.h"

#include <array>
#include <cstdio>
#include <string>

#include "engine/arrange/spelling.h"
#include "engine/write/musicxml_harmony.h"
#include "engine/write/musicxml_note.h"

namespace fretloom::musicxml {

namespace {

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
    // Undoes the octave that append_note() adds to each pitch; the two must change together, or
    // playback is an octave off.
    xml.open("transpose").leaf("diatonic", 0).leaf("chromatic", 0).leaf("octave-change", -1);
    xml.close();
}

// The schema fixes the order of these elements: divisions, key, time, then the staves, clefs and
// the rest from append_guitar().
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
    // One text serves both the printed metronome mark and the playback tempo, so the two agree.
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

// The events of one voice on one staff. On the TAB staff a note the fingering could not
// place is left out, and an event left with none becomes a rest.
void append_voice(XmlStream& xml, const Measure& m, int v, int staff, std::size_t& next_mark) {
    const int voice = v + 1 + (staff == 2 ? kTabVoiceBase : 0);
    for (const Event& event : m.voices[v]) {
        // Marks are in order of position, and next_mark runs on from event to event, so each is
        // written once, before the event it falls in. With an event at 4 of length 4, a mark at 6
        // gets offset 2.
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
            // The chord flag follows the notes written, not k: if the first note is skipped on the
            // TAB staff, the second must start the chord, or it would join the event before.
            append_note(xml, m, event, k, written > 0, staff, voice);
            ++written;
        }
        // The rest keeps the event's length in the voice, so that later events stay at their time.
        if (written == 0) append_note(xml, m, event, -1, false, staff, voice);
    }
}

}  // namespace

std::string decimal(double value) {
    char text[32];
    // Two decimals always leave a separator for the loop to stop at, so zeros before it survive:
    // "120.00" becomes "120." and then "120".
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out = text;
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
}

SpeltPitch spell(int pitch, const KeySignature& key) {
    // The twelve spellings of the key asked for last: a score keeps one key for long.
    struct KeySpellings {
        bool filled = false;
        KeySignature key;
        std::array<SpelledPitch, 12> of;
    };
    thread_local KeySpellings cache;
    // The flag is needed because an unfilled cache already holds the default key, which would
    // match C major.
    if (!cache.filled || !(cache.key == key)) {
        for (int pc = 0; pc < 12; ++pc) cache.of[pc] = spell_pitch_class(pc, key.fifths, key.minor);
        cache.key = key;
        cache.filled = true;
    }
    // The second modulo brings negative pitches into range: -1 gives 11. Below, the alteration is
    // taken off before dividing: 60 spelt B# gives 59 / 12 - 1 = 3.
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
    // The position is back at the start of the measure, or never left it, so a mark's position
    // serves as its offset unchanged.
    for (; next_mark < m.marks.size(); ++next_mark)
        append_mark(xml, m.marks[next_mark], m.marks[next_mark].position);
    xml.close();
}

}  // namespace fretloom::musicxml
