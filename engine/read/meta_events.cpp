/*
 * Reads one meta event: its type byte, then the payload its length announces, passing on what the
 * conversion keeps. Text goes through a table of destinations and buffer sizes into the current
 * track in two forms, one cleaned for the report and one close to the file's own bytes. Tempo,
 * time and key signatures go to the timing data at the current track time. The input cursor is
 * shared by all the steps, so a branch that carries on must consume the whole payload, or the next
 * event would start in the middle of this one.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/read/event_reader.h"

namespace fretloom {

namespace {

// DEL (0x7F) passes as printable here, so it stays in the report's text.
bool is_unprintable(unsigned char c) { return c < 0x20 || c >= 0x80; }

struct TextKind {
    std::string track_node::*field;
    TrackText kind;
    std::size_t capacity;  // of the text buffer, terminator included
    const char* debug_format;
};

// Meta types 0x01 to 0x0F; 0x08 and up share the misc text.
const TextKind& text_kind(int stype) {
    static const TextKind kinds[] = {
        {&track_node::text_event, TrackText::text_event, 100, "MIDI: Text Event '%s'.%s"},
        {&track_node::copyright_notice, TrackText::copyright_notice, 200,
         "MIDI: Copyright Notice '%s'.%s"},
        {&track_node::track_name, TrackText::track_name, 100, "MIDI: Track name '%s'.%s"},
        {&track_node::instrument_name, TrackText::instrument_name, 100,
         "MIDI: Instrument name '%s'.%s"},
        {&track_node::lyric, TrackText::lyric, 200, "MIDI: Lyric '%s'.%s"},
        {&track_node::text_marker, TrackText::text_marker, 100, "MIDI: Text Marker name '%s'.%s"},
        {&track_node::cue_point, TrackText::cue_point, 100, "MIDI: Cue Point name '%s'.%s"},
        {&track_node::misc_text, TrackText::misc_text, 200, "MIDI: Misc text '%s'.%s"},
    };
    // Rows stand in type order from 0x01: 0x03 takes row 2, 0x0B the shared row 7. Type 0x00 would
    // index before the table, so the caller must rule it out.
    return kinds[stype >= 0x08 ? 7 : stype - 1];
}

}  // namespace

// Shortens the string in place; one made of blanks alone becomes empty, and null comes back as
// null.
char* trim_string(char* s) {
    if (!s) return s;
    for (std::size_t i = std::strlen(s); i > 0; --i) {
        char c = s[i - 1];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
        s[i - 1] = '\0';
    }
    return s;
}

void clean_string(char* s) {
    for (; *s; ++s)
        if (is_unprintable(static_cast<unsigned char>(*s))) *s = ' ';
}

namespace {

// The text as the file spells it: the bytes read, up to a NUL where the report's text ends
// at one, without trailing blanks and control bytes.
std::string file_text(const char* bytes, std::size_t count, bool ends_at_nul) {
    std::string text(bytes, count);
    // Without a NUL, find gives npos, the largest size, so min keeps the whole text.
    if (ends_at_nul) text.resize(std::min(text.size(), text.find('\0')));
    while (!text.empty() &&
           (static_cast<unsigned char>(text.back()) <= 0x20 || text.back() == 0x7F))
        text.pop_back();
    return text;
}

}  // namespace

void EventReader::read_text(int stype, uint32_t len) {
    const TextKind& kind = text_kind(stype);
    // Both arrays match the largest capacity in the table; a bigger row there needs bigger arrays
    // here.
    char buffer[200];
    char original[200];
    // A text longer than its buffer keeps what fits; the rest is still read.
    std::size_t keep = len < kind.capacity - 1 ? len : kind.capacity - 1;
    bool blank_at_once = stype <= 0x02;
    std::size_t present = 0;  // bytes really there (a read past the data yields -1)
    for (std::size_t i = 0; i < keep; ++i) {
        const int byte = in_.read_byte();
        if (byte >= 0 && present == i) original[present++] = static_cast<char>(byte);
        unsigned char c = static_cast<unsigned char>(byte);
        buffer[i] = blank_at_once && is_unprintable(c) ? ' ' : static_cast<char>(c);
    }
    buffer[keep] = '\0';
    // A 150-byte track name keeps 99 bytes and passes over 51 here.
    in_.skip_bytes(len - static_cast<uint32_t>(keep));
    // Trimming comes first, so a control byte ending a lyric stops the trim and then turns into a
    // trailing blank.
    trim_string(buffer);
    clean_string(buffer);
    if (track_node* track = db_.current_track()) {
        (track->*kind.field).assign(buffer);
        track->file_texts[static_cast<std::size_t>(kind.kind)] =
            file_text(original, present, !blank_at_once);
    }
    if (ctx_.settings.debug) ctx_.out.printf(kind.debug_format, buffer, "\r\n");
}

// A field beyond the length is 0, while one the input ran out on is -1. With three fields, length
// 5 reads three bytes and skips two.
void EventReader::read_fixed(uint32_t len, int* fields, int count) {
    uint32_t own = len < static_cast<uint32_t>(count) ? len : static_cast<uint32_t>(count);
    for (int i = 0; i < count; ++i)
        fields[i] = static_cast<uint32_t>(i) < own ? in_.read_byte() : 0;
    in_.skip_bytes(len - own);
}

// Returns 1 to carry on, 0 at the track's end or on a refused type.
int16_t EventReader::note_system() {
    const RunSettings& s = ctx_.settings;
    ReportWriter& out = ctx_.out;
    const char* eol = "\r\n";

    int stype = in_.read_byte();
    if (stype >= 0x01 && stype <= 0x0F) {
        read_text(stype, in_.read_variable_len());
        return 1;
    }
    switch (stype) {
    case 0x00: {
        int f[2];
        read_fixed(in_.read_variable_len(), f, 2);
        int32_t sequence_number = f[0] * 256 + f[1];
        if (s.debug)
            out.printf("MIDI: Sequence number '%ld'.%s", static_cast<long>(sequence_number), eol);
        return 1;
    }
    case 0x20:
        in_.skip_bytes(in_.read_variable_len());
        if (s.debug) out.printf("Channel Prefix found=0x20.%s", eol);
        return 1;
    case 0x21:
        in_.skip_bytes(in_.read_variable_len());
        if (s.debug) out.printf("Unknown 0x21.%s", eol);
        return 1;
    case 0x2F:
        in_.read_variable_len();
        if (s.debug) out.printf("Track end=0x2f.%s", eol);
        return 0;
    case 0x51: {
        uint32_t len = in_.read_variable_len();
        int f[3];
        // Bytes 07 A1 20 make a tempo of 500000 microseconds per quarter note.
        read_fixed(len, f, 3);
        // Only a whole tempo (three bytes, all there) changes the tempo map.
        if (len >= 3 && f[0] >= 0 && f[1] >= 0 && f[2] >= 0)
            times_.tempo(track_time, static_cast<uint32_t>(f[0] << 16 | f[1] << 8 | f[2]));
        if (s.debug) out.printf("Tempo change.%s", eol);
        return 1;
    }
    case 0x54: {
        int f[5];
        read_fixed(in_.read_variable_len(), f, 5);
        if (s.debug) out.printf("SMPTE%s", eol);
        return 1;
    }
    case 0x58: {
        uint32_t len = in_.read_variable_len();
        int f[4];
        read_fixed(len, f, 4);
        // A shorter payload would pass on zeros filled in by read_fixed.
        if (len >= 2) times_.time_signature(track_time, f[0], f[1]);
        if (s.debug) out.printf("Time Signature%s", eol);
        return 1;
    }
    case 0x59: {
        uint32_t len = in_.read_variable_len();
        int f[2];
        read_fixed(len, f, 2);
        // Bytes arrive unsigned: one flat, stored as FF, is passed as 255.
        if (len >= 2) times_.key_signature(track_time, f[0], f[1]);
        if (s.debug)
            out.printf("LEN=%x: SF=%x,MI=%x.%s", static_cast<uint16_t>(len),
                       static_cast<uint16_t>(f[0]), static_cast<uint16_t>(f[1]), eol);
        return 1;
    }
    case 0x74:
        in_.skip_bytes(in_.read_variable_len());
        if (s.debug) out.printf("Sequencer specific.%s", eol);
        return 1;
    case 0x7F:
        in_.skip_bytes(in_.read_variable_len());
        if (s.debug) out.printf("Sequencer=0x7f.%s", eol);
        return 1;
    default:
        // A missing type byte (-1) also lands here and is reported as 'ffff'.
        if (!s.override) {
            ctx_.end_error(
                format_message("Unknown system command '%x'.", static_cast<uint16_t>(stype)));
            return 0;
        }
        in_.skip_bytes(in_.read_variable_len());
        return 1;
    }
}

}  // namespace fretloom
