// Small files for the MusicXML tests, each showing one thing a score must carry: a waltz,
// a change of meter, note values with triplets and a tie, strummed chords, a bend, a bass
// under a melody; and the pieces of the fingering tests as MIDI files.
#pragma once

#include <string>

#include "support/fingering_fixture.h"
#include "support/midi_builder.h"
#include "support/timed_events.h"

namespace fretloom::test::musicxml_fixtures {

constexpr uint32_t q = 480;  // a quarter note at the fixtures' division

// A conductor track and one track named `name`.
inline Bytes file_of(const TimedEvents& conductor, const std::string& name, TimedEvents track,
                     uint16_t division = q) {
    return MidiBuilder()
        .header(1, 2, division)
        .track(conductor.track())
        .track(track.text(0, 0x03, name).track())
        .bytes();
}

inline TimedEvents& program(TimedEvents& track, uint8_t number) {
    return track.raw(0, {0xC0, number});
}

// Four bars of 3/4: a dotted half, three quarters, a half and a quarter, a dotted half; a
// nylon-string guitar's program.
inline Bytes waltz() {
    TimedEvents t;
    program(t, 24);
    t.note(0, 3 * q, 55).note(3 * q, q, 59).note(4 * q, q, 62).note(5 * q, q, 59);
    t.note(6 * q, 2 * q, 57).note(8 * q, q, 60).note(9 * q, 3 * q, 55);
    return file_of(TimedEvents().meter(0, 3, 2).tempo(0, 500000), "Waltz", t);
}

// 4/4, then 3/4, then 4/4 again: quarter notes throughout.
inline Bytes changing_meter() {
    TimedEvents t;
    for (uint32_t i = 0; i < 11; ++i) t.note(i * q, q, static_cast<uint8_t>(52 + i % 5));
    return file_of(TimedEvents().meter(0, 4, 2).meter(4 * q, 3, 2).meter(7 * q, 4, 2), "Meters", t);
}

// Half, quarter, two eighths; three triplet eighths, a dotted quarter and an eighth, four
// sixteenths, the last held over the bar line (tied); then an empty bar and a last note.
inline Bytes note_values() {
    const uint32_t e = q / 2, t3 = q / 3, s = q / 4;
    TimedEvents t;
    t.note(0, 2 * q, 60).note(2 * q, q, 62).note(3 * q, e, 64).note(3 * q + e, e, 65);
    t.note(4 * q, t3, 67).note(4 * q + t3, t3, 65).note(4 * q + 2 * t3, t3, 64);
    t.note(5 * q, q + e, 62).note(6 * q + e, e, 60);
    t.note(7 * q, s, 59).note(7 * q + s, s, 57).note(7 * q + 2 * s, s, 55);
    t.note(7 * q + 3 * s, 2 * q + s, 57).note(16 * q, 4 * q, 55);
    return file_of(TimedEvents().tempo(0, 600000), "Values", t);
}

// Strummed open chords, a half note each: C, G, Am, F (a barre).
inline Bytes chords() {
    TimedEvents t;
    t.chord(0, 2 * q, {48, 52, 55, 60, 64}).chord(2 * q, 2 * q, {43, 47, 50, 55, 59, 67});
    t.chord(4 * q, 2 * q, {45, 52, 57, 60, 64}).chord(6 * q, 2 * q, {41, 48, 53, 57, 60, 65});
    return file_of(TimedEvents(), "Strums", t);
}

// A D, then an A bent up a whole tone and let back down, then a G.
inline Bytes bend() {
    TimedEvents t;
    t.note(0, q, 62).note(q, q, 69).wheel(q + q / 4, 8191).wheel(q + 3 * q / 4, 0);
    t.note(2 * q, q, 67);
    return file_of(TimedEvents(), "Bend", t);
}

// A bass in half notes under a melody in eighths: two voices on one staff.
inline Bytes bass_under_melody() {
    TimedEvents t;
    const uint8_t bass[] = {40, 45, 43, 40};
    const uint8_t melody[] = {64, 67, 71, 67, 69, 72, 76, 72};
    for (uint32_t bar = 0; bar < 2; ++bar) {
        for (uint32_t h = 0; h < 2; ++h) t.note(bar * 4 * q + h * 2 * q, 2 * q, bass[bar * 2 + h]);
        for (uint32_t i = 0; i < 8; ++i) t.note(bar * 4 * q + i * q / 2, q / 2, melody[i]);
    }
    return file_of(TimedEvents(), "Fingerstyle", t);
}

// A piece of the fingering tests as a MIDI file: its notes at their ticks and lengths.
inline Bytes piece_file(const std::string& file) {
    const FingeringPiece piece =
        read_fingering_piece(std::string(TEST_DATA_DIR) + "/fingering/" + file);
    TimedEvents t;
    uint32_t tick = 0;
    for (std::size_t i = 0; i < piece.track.atoms.size(); ++i) {
        tick += piece.track.atoms[i].dt;
        t.note(tick, piece.track.durations[i], piece.track.atoms[i].note);
    }
    const uint32_t usec =
        piece.tempo.changes.empty() ? 500000 : piece.tempo.changes[0].usec_per_quarter;
    return file_of(TimedEvents().tempo(0, usec), piece_test_name(file), t,
                   static_cast<uint16_t>(piece.division));
}

}  // namespace fretloom::test::musicxml_fixtures
