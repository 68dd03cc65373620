// A part's music as MusicXML writes it, one measure at a time: the notes and rests of each
// voice with their written values, ties and tuplets, and what stands above or below the
// staff (tempo, chord symbols, words). The writer fills a Measure from the time model and
// hands it to write_measure().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fretloom::musicxml {

// Voices of the standard staff; the TAB staff has the same ones, numbered from
// kTabVoiceBase + 1 (voices 1 to 4 above, 5 to 8 below, as notation programs count them).
// A second voice is a bass under a melody; more are rare (notes that overlap, or that the
// grid writes together on one string).
inline constexpr int kVoices = 4;
inline constexpr int kTabVoiceBase = 4;

// Note types by their length, longest first: index 0 is a whole note, 1 a half, down to
// 6, a 64th.
inline constexpr int kNoteTypes = 7;

enum TieBits : uint8_t { kTieNone = 0, kTieStop = 1, kTieStart = 2 };
enum TupletBits : uint8_t { kTupletNone = 0, kTupletStart = 1, kTupletStop = 2 };

// A note sounding in a chord or alone.
struct ChordNote {
    int16_t pitch = 0;   // sounding, MIDI key number
    int8_t string = -1;  // 0 the highest; -1 when the fingering could not place it
    int8_t fret = -1;
    // A bend, in semitones (0: none), released back to the fret when `release`.
    float bend = 0;
    bool release = false;
};

// A chord, a single note or a rest (no notes) in one voice of a measure.
struct Event {
    uint64_t start = 0;   // in divisions from the start of the measure
    uint64_t length = 0;  // in divisions
    int8_t type = -1;     // note_type_name's index; -1 for a rest of the whole measure
    uint8_t dots = 0;
    bool triplet = false;  // three in the time of two
    uint8_t tie = kTieNone;
    uint8_t tuplet = kTupletNone;
    uint32_t first_note = 0;  // its notes: Measure::notes[first_note, first_note + notes)
    uint16_t notes = 0;
};

enum class MarkKind : uint8_t { tempo, words, harmony };

// What stands over or under the staff at a moment of the measure.
struct Mark {
    uint64_t position = 0;  // in divisions from the start of the measure
    MarkKind kind = MarkKind::words;
    uint8_t staff = 1;               // 1 the standard staff, 2 the TAB staff
    double quarters_per_minute = 0;  // tempo
    std::string text;                // words (UTF-8) or the chord's name
};

struct TimeSignature {
    int beats = 4;
    int beat_type = 4;
    bool operator==(const TimeSignature&) const = default;
};

struct KeySignature {
    int fifths = 0;  // -7 (seven flats) to 7 (seven sharps)
    bool minor = false;
    bool operator==(const KeySignature&) const = default;
};

// What the first measure of a part states once: the staves and the guitar.
struct PartSetup {
    uint32_t divisions = 1;  // per quarter note
    // Open strings, highest first (as Tuning holds them), without the capo.
    std::vector<int16_t> open_strings;
    int capo = 0;
};

struct Measure {
    uint64_t number = 1;
    uint64_t length = 0;  // in divisions
    bool show_meter = false;
    TimeSignature meter;
    bool show_key = false;
    KeySignature key;
    const PartSetup* setup = nullptr;  // the first measure only
    std::vector<Event> voices[kVoices];
    std::vector<ChordNote> notes;
    std::vector<Mark> marks;  // in order of position

    void clear_music() {
        for (auto& voice : voices) voice.clear();
        notes.clear();
        marks.clear();
    }
};

}  // namespace fretloom::musicxml
