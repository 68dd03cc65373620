#include "engine/write/musicxml_measure.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/arrange/spelling.h"
#include "engine/write/musicxml_harmony.h"

namespace fretloom::musicxml {

namespace {

constexpr const char* kTypeNames[kNoteTypes] = {"whole", "half", "quarter", "eighth",
                                                "16th",  "32nd", "64th"};

// Guitar music is written an octave above its sound.
constexpr int kWrittenOctaveUp = 12;

void add_text(pugi::xml_node parent, const char* name, const char* text) {
    parent.append_child(name).text().set(text);
}
void add_int(pugi::xml_node parent, const char* name, long long value) {
    parent.append_child(name).text().set(value);
}

// A number with at most two decimals, without trailing zeros: "120", "93.75".
std::string decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out = text;
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
}

void append_attributes(pugi::xml_node measure, const Measure& m) {
    if (!m.setup && !m.show_key && !m.show_meter) return;
    pugi::xml_node attributes = measure.append_child("attributes");
    if (m.setup) add_int(attributes, "divisions", m.setup->divisions);
    if (m.show_key) {
        pugi::xml_node key = attributes.append_child("key");
        add_int(key, "fifths", m.key.fifths);
        add_text(key, "mode", m.key.minor ? "minor" : "major");
    }
    if (m.show_meter) {
        pugi::xml_node time = attributes.append_child("time");
        add_int(time, "beats", m.meter.beats);
        add_int(time, "beat-type", m.meter.beat_type);
    }
    if (!m.setup) return;
    const PartSetup& setup = *m.setup;
    add_int(attributes, "staves", 2);
    pugi::xml_node clef = attributes.append_child("clef");
    clef.append_attribute("number") = 1;
    add_text(clef, "sign", "G");
    add_int(clef, "line", 2);
    pugi::xml_node tab_clef = attributes.append_child("clef");
    tab_clef.append_attribute("number") = 2;
    add_text(tab_clef, "sign", "TAB");
    add_int(tab_clef, "line", 5);
    pugi::xml_node details = attributes.append_child("staff-details");
    details.append_attribute("number") = 2;
    const int strings = static_cast<int>(setup.open_strings.size());
    add_int(details, "staff-lines", strings);
    // Line 1 is the lowest line, the lowest string.
    for (int line = 1; line <= strings; ++line) {
        const SpeltPitch open = spell(setup.open_strings[strings - line], KeySignature{});
        pugi::xml_node tuning = details.append_child("staff-tuning");
        tuning.append_attribute("line") = line;
        const char step[2] = {open.step, 0};
        add_text(tuning, "tuning-step", step);
        if (open.alter) add_int(tuning, "tuning-alter", open.alter);
        add_int(tuning, "tuning-octave", open.octave);
    }
    if (setup.capo > 0) add_int(details, "capo", setup.capo);
    pugi::xml_node transpose = attributes.append_child("transpose");
    add_int(transpose, "diatonic", 0);
    add_int(transpose, "chromatic", 0);
    add_int(transpose, "octave-change", -1);
}

void append_mark(pugi::xml_node measure, const Mark& mark, uint64_t offset) {
    if (mark.kind == MarkKind::harmony) {
        append_harmony(measure, mark.text, offset, mark.staff);
        return;
    }
    pugi::xml_node direction = measure.append_child("direction");
    direction.append_attribute("placement") = mark.kind == MarkKind::tempo ? "above" : "below";
    pugi::xml_node type = direction.append_child("direction-type");
    const std::string tempo = decimal(mark.quarters_per_minute);
    if (mark.kind == MarkKind::tempo) {
        pugi::xml_node metronome = type.append_child("metronome");
        add_text(metronome, "beat-unit", "quarter");
        add_text(metronome, "per-minute", tempo.c_str());
    } else {
        add_text(type, "words", mark.text.c_str());
    }
    if (offset) add_int(direction, "offset", offset);
    add_int(direction, "staff", mark.staff);
    if (mark.kind == MarkKind::tempo)
        direction.append_child("sound").append_attribute("tempo") = tempo.c_str();
}

// `number` (0: none) tells apart ties that are open at once.
void append_tie(pugi::xml_node note, const char* name, uint8_t tie, int number = 0) {
    for (const auto& [bit, type] : {std::pair{kTieStop, "stop"}, std::pair{kTieStart, "start"}}) {
        if (!(tie & bit)) continue;
        pugi::xml_node element = note.append_child(name);
        element.append_attribute("type") = type;
        if (number) element.append_attribute("number") = number;
    }
}

// One <note> of an event: `k` its note (-1 for a rest), on `staff` in `voice`; `chord`
// when it is not the first written of its chord.
void append_note(pugi::xml_node measure, const Measure& m, const Event& event, int k, bool chord,
                 int staff, int voice) {
    pugi::xml_node note = measure.append_child("note");
    const ChordNote* played = k >= 0 ? &m.notes[event.first_note + k] : nullptr;
    if (chord) note.append_child("chord");
    if (!played) {
        pugi::xml_node rest = note.append_child("rest");
        if (event.type < 0) rest.append_attribute("measure") = "yes";
    } else {
        const SpeltPitch written = spell(played->pitch + kWrittenOctaveUp, m.key);
        pugi::xml_node pitch = note.append_child("pitch");
        const char step[2] = {written.step, 0};
        add_text(pitch, "step", step);
        if (written.alter) add_int(pitch, "alter", written.alter);
        add_int(pitch, "octave", written.octave);
    }
    add_int(note, "duration", event.length);
    if (played) append_tie(note, "tie", event.tie);
    add_int(note, "voice", voice);
    if (event.type >= 0) {
        add_text(note, "type", kTypeNames[event.type]);
        for (int d = 0; d < event.dots; ++d) note.append_child("dot");
    }
    if (event.triplet) {
        pugi::xml_node modification = note.append_child("time-modification");
        add_int(modification, "actual-notes", 3);
        add_int(modification, "normal-notes", 2);
    }
    add_int(note, "staff", staff);
    const bool tab = staff == 2 && played;
    const bool tuplet_mark = event.tuplet != kTupletNone && !chord;
    if (!(played && event.tie) && !tuplet_mark && !tab) return;
    pugi::xml_node notations = note.append_child("notations");
    // On the TAB staff a string holds one note at a time: its number names the tie, so that
    // a reader never joins two strings' notes of the same pitch.
    if (played) append_tie(notations, "tied", event.tie, tab ? played->string + 1 : 0);
    if (tuplet_mark) {
        if (event.tuplet & kTupletStart)
            notations.append_child("tuplet").append_attribute("type") = "start";
        if (event.tuplet & kTupletStop)
            notations.append_child("tuplet").append_attribute("type") = "stop";
    }
    if (!tab) return;
    pugi::xml_node technical = notations.append_child("technical");
    add_int(technical, "string", played->string + 1);
    add_int(technical, "fret", played->fret);
    if (played->bend != 0) {
        pugi::xml_node bend = technical.append_child("bend");
        add_text(bend, "bend-alter", decimal(played->bend).c_str());
        if (played->release) bend.append_child("release");
    }
}

// The events of one voice on one staff. On the TAB staff a note the fingering could not
// place is left out, and an event left with none becomes a rest.
void append_voice(pugi::xml_node measure, const Measure& m, int v, int staff,
                  std::size_t& next_mark) {
    const int voice = v + 1 + (staff == 2 ? kTabVoiceBase : 0);
    for (const Event& event : m.voices[v]) {
        if (v == 0 && staff == 1)
            for (; next_mark < m.marks.size() &&
                   m.marks[next_mark].position < event.start + event.length;
                 ++next_mark) {
                const Mark& mark = m.marks[next_mark];
                append_mark(measure, mark,
                            mark.position > event.start ? mark.position - event.start : 0);
            }
        int written = 0;
        for (int k = 0; k < event.notes; ++k) {
            if (staff == 2 && m.notes[event.first_note + k].string < 0) continue;
            append_note(measure, m, event, k, written > 0, staff, voice);
            ++written;
        }
        if (written == 0) append_note(measure, m, event, -1, false, staff, voice);
    }
}

}  // namespace

SpeltPitch spell(int pitch, const KeySignature& key) {
    const SpelledPitch spelt = spell_pitch_class(((pitch % 12) + 12) % 12, key.fifths, key.minor);
    // The octave of the letter: B#3 sounds as C4, Cb4 as B3.
    return SpeltPitch{spelt.letter, spelt.alter, (pitch - spelt.alter) / 12 - 1};
}

void append_measure(pugi::xml_node part, const Measure& m) {
    pugi::xml_node measure = part.append_child("measure");
    measure.append_attribute("number") = m.number;
    append_attributes(measure, m);
    std::size_t next_mark = 0;
    bool first = true;
    for (int staff = 1; staff <= 2; ++staff)
        for (int v = 0; v < kVoices; ++v) {
            if (m.voices[v].empty()) continue;
            if (!first) add_int(measure.append_child("backup"), "duration", m.length);
            first = false;
            append_voice(measure, m, v, staff, next_mark);
        }
    // Marks past the last event (a measure without notes has no events at all).
    if (next_mark < m.marks.size() && !first)
        add_int(measure.append_child("backup"), "duration", m.length);
    for (; next_mark < m.marks.size(); ++next_mark)
        append_mark(measure, m.marks[next_mark], m.marks[next_mark].position);
}

}  // namespace fretloom::musicxml
