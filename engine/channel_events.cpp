/*
 * Decodes one track event per call: the delta time first, then a new status byte or the running
 * status kept in ntype, then the data bytes that status calls for. Note-ons with a velocity above
 * 0 go into the database, while controller, wheel and similar events leave a letter on the note
 * stored last. A result of 1 lets the track go on and 0 stops it. start_track has to clear ntype
 * before a track's first event, or the previous track's status would carry over.
 */
#include "event_reader.h"

namespace fretloom {

namespace {
// %x and %d arguments are 16-bit values.
unsigned hex16(int v) { return static_cast<uint16_t>(v); }
}  // namespace

int16_t EventReader::read_note() {
    const RunSettings& s = ctx_.settings;
    ReportWriter& out = ctx_.out;

    uint32_t delta = in_.read_variable_len();
    // Ticks add up here until a note is stored, so the time other events take is not lost: a
    // note-off 96 ticks after a stored note and a note-on 24 ticks later give the new note a dt of
    // 120.
    current_dt += delta;
    if (in_.premature_end) return 0;
    track_time += delta;

    int new_type = in_.read_byte();
    // After 90 3C 40, a delta and then 3E leave ntype at 90, and the 3E is read again below as the
    // note number.
    if (new_type > 0x7F) {
        ntype = static_cast<int16_t>(new_type);
    } else if (new_type >= 0) {
        // A data byte: the status in force is reused and the byte is read again.
        in_.push_back();
    }
    // (-1: the chunk or file is used up; nothing is pushed back and the data bytes read as -1.)
    int channel = ntype & 0x0F;

    if (ntype >= 0x80 && ntype <= 0x8F) {
        int note = in_.read_byte();
        int velocity = in_.read_byte();
        if (s.debug) out.printf("MIDI: NOTE Off: chan %d: %d,%d.%s", channel, note, velocity, "\r\n");
        return 1;
    }
    if (ntype >= 0x90 && ntype <= 0x9F) {
        int note = in_.read_byte();
        int velocity = in_.read_byte();
        if (s.debug)
            out.printf("MIDI: NOTE On: chan %d: n=%d,v=%d,dt=%ld.%s", channel, note, velocity,
                       static_cast<long>(static_cast<int32_t>(current_dt)), "\r\n");
        // Velocity 0 means a release: nothing is stored and current_dt keeps running, so the next
        // note's dt still counts from the last stored one.
        if (velocity > 0) {
            db_.add_note(current_dt, static_cast<int16_t>(note), static_cast<int16_t>(channel));
            current_dt = 0;
        }
        return 1;
    }
    if (ntype >= 0xA0 && ntype <= 0xAF) {
        in_.read_byte();
        in_.read_byte();
        db_.add_special('A');
        if (s.debug) out.printf("After touch.%s", "\r\n");
        return 1;
    }
    if (ntype >= 0xB0 && ntype <= 0xBF) {
        int control_type = in_.read_byte();
        int control_val = in_.read_byte();
        db_.add_special('C');
        if (s.debug)
            out.printf("MIDI: Control change: c=%d, %x,%x.%s", channel, hex16(control_type),
                       hex16(control_val), "\r\n");
        return 1;
    }
    if (ntype >= 0xC0 && ntype <= 0xCF) {
        program = static_cast<uint32_t>(static_cast<int32_t>(in_.read_byte()));
        db_.add_special('P');
        if (s.debug)
            out.printf("MIDI: Program change: %d,%d.%s", channel,
                       static_cast<int16_t>(program & 0xFFFF), "\r\n");
        return 1;
    }
    if (ntype >= 0xD0 && ntype <= 0xDF) {
        int pressure = in_.read_byte();
        db_.add_special('V');
        if (s.debug) out.printf("MIDI: pressure: %d,%d.%s", channel, pressure, "\r\n");
        return 1;
    }
    if (ntype >= 0xE0 && ntype <= 0xEF) {
        int low = in_.read_byte();
        int high = in_.read_byte();
        // Two 7-bit halves, the low one first: low 0 and high 64 give 8192, the wheel's centre.
        int32_t pitch = high * 128 + low;
        db_.add_special('W');
        if (s.debug) out.printf("MIDI: Pitch wheel: %d,%ld.%s", channel, static_cast<long>(pitch), "\r\n");
        return 1;
    }
    if (ntype == 0xF0) {
        // The whole length is skipped, whatever its size; the block need not end in F7.
        uint32_t len = in_.read_variable_len();
        if (len == 0) return 1;
        int dummy = in_.skip_bytes(len);
        if (dummy != 0xF7 && s.debug)
            out.printf("SYSTEM EXCULSIVE: ended with %x!%s", hex16(dummy), "\r\n");
        return 1;
    }
    if (ntype >= 0xF1 && ntype <= 0xFE) return 1;
    if (ntype == 0xFF) return note_system();

    // No status byte yet in this track.
    if (s.override) return 1;
    // end_error may return, so the 0 after it is what stops the track.
    ctx_.end_error(format_message("Unknown note type '%x'.", hex16(ntype)));
    return 0;
}

}  // namespace fretloom
