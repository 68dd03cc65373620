/*
 * Builds the fuzzer's starting inputs in memory, each a name, MIDI bytes, a program and run
 * settings. Small helpers assemble events into tracks and files, and seeds() collects the results
 * through two local adders, one for each program. Well-formed music comes first, then the opt-in
 * settings, then files with a damaged header, chunk or event. The harness learns the settings only
 * from the five prefix bytes, so a value that settings_from cannot rebuild would run as another
 * one.
 */
#include "fuzz/seeds.h"

namespace fretloom::fuzz {

namespace {

using fretloom::test::Bytes;
using fretloom::test::cat;
using fretloom::test::end_of_track;
using fretloom::test::meta;
using fretloom::test::MidiBuilder;
using fretloom::test::note_on;
using fretloom::test::vlq;

// Starts from the defaults, so a seed names only what it changes. The parameter is a plain
// function pointer: the lambdas passed here cannot capture anything.
RunSettings with(void (*change)(RunSettings&)) {
    RunSettings s;
    change(s);
    return s;
}

Bytes ev(std::initializer_list<uint8_t> b) { return Bytes(b); }

// `type` and `division` go into the header as given, which lets the broken seeds ask for values no
// proper file has. The caller supplies the end-of-track event.
Bytes one_track(const Bytes& events, uint16_t type = 0, uint16_t division = 96) {
    return MidiBuilder().header(type, 1, division).track(events).bytes();
}

// A melody with chords, names and the usual meta events, over two tracks.
Bytes song() {
    // The tempo 0x07A120 is 500000 microseconds a quarter note, or 120 a minute; then come 4/4 and
    // a key signature without sharps or flats.
    Bytes conductor =
        cat({meta(0, 0x03, "Conductor"), ev({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}),
             ev({0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}),
             ev({0x00, 0xFF, 0x59, 0x02, 0x00, 0x00}), end_of_track()});
    Bytes melody = cat({meta(0, 0x03, "Melody"), meta(0, 0x04, "Nylon Guitar"),
                        meta(0, 0x02, "(c) nobody"), ev({0x00, 0xC0, 0x18})});
    const uint8_t keys[] = {64, 64, 65, 67, 67, 65, 64, 62, 60, 60, 62, 64};
    // The note-off comes 0x5A = 90 ticks after its note-on, and the next note starts at once, so
    // the notes lie 90 ticks apart and not on the 96-tick quarter.
    for (uint8_t k : keys) melody = cat({melody, note_on(0, k, 80), ev({0x5A, 0x80, k, 0x40})});
    // C, G and Am chords with running status.
    melody =
        cat({melody,
             ev({0x00, 0x90, 48, 70, 0x00, 52, 70, 0x00, 55, 70, 0x60, 48, 0, 0, 52, 0, 0, 55, 0}),
             ev({0x00, 43, 70, 0x00, 47, 70, 0x00, 50, 70, 0x60, 43, 0, 0, 47, 0, 0, 50, 0}),
             ev({0x00, 45, 70, 0x00, 48, 70, 0x00, 52, 70, 0x60, 45, 0, 0, 48, 0, 0, 52, 0}),
             meta(0, 0x05, "la la"), meta(0, 0x06, "Verse"), end_of_track()});
    // The track count in the header must match the two track() calls, as this seed is meant to be
    // well formed.
    return MidiBuilder().header(1, 2, 96).track(conductor).track(melody).bytes();
}

// Every major, minor, seventh and minor-seventh chord on every root, one column each.
Bytes every_chord() {
    // Semitones above the root; -1 ends a three-note shape and stops the inner loop. Only a
    // chord's first note carries the 48-tick delta, the others follow at 0 and sound together:
    // root 52 with the first shape gives 52, 56 and 59. Four shapes on twelve roots make 48
    // chords.
    static const int shapes[4][4] = {{0, 4, 7, -1}, {0, 3, 7, -1}, {0, 4, 7, 10}, {0, 3, 7, 10}};
    Bytes t;
    for (const auto& shape : shapes)
        for (int root = 52; root < 64; ++root)
            for (int i = 0; i < 4 && shape[i] >= 0; ++i)
                t = cat({t, note_on(i == 0 ? 48 : 0, static_cast<uint8_t>(root + shape[i]), 90)});
    return one_track(cat({t, end_of_track()}));
}

// Many notes over the whole key range, for long staves and every placement.
Bytes long_track_events() {
    Bytes t = ev({0x00, 0x91});
    for (int i = 0; i < 400; ++i) {
        uint8_t key = static_cast<uint8_t>((i * 37) % 128);
        t = cat({t, vlq(static_cast<uint32_t>((i % 5) * 24)),
                 ev({key, static_cast<uint8_t>(1 + i % 127)})});
    }
    return cat({t, end_of_track()});
}

// The events have a function of their own because another seed puts them into two tracks of one
// file.
Bytes long_track() { return one_track(long_track_events()); }

// After touch, controller, program, pressure and pitch wheel after notes on every channel.
Bytes specials() {
    Bytes t;
    // The channel fills the low four bits of each status byte, so channel 5 turns 0xA0 into 0xA5.
    // Program change and channel pressure take one data byte, the other events two; a wrong count
    // would shift all that follows.
    for (uint8_t ch = 0; ch < 16; ++ch)
        t = cat({t, note_on(10, static_cast<uint8_t>(50 + ch), 64, ch),
                 ev({0x00, static_cast<uint8_t>(0xA0 | ch), 50, 10, 0x00,
                     static_cast<uint8_t>(0xB0 | ch), 7, 100, 0x00, static_cast<uint8_t>(0xC0 | ch),
                     25, 0x00, static_cast<uint8_t>(0xD0 | ch), 30, 0x00,
                     static_cast<uint8_t>(0xE0 | ch), 0x00, 0x40})});
    // A controller before the first note of the next track marks this track's last note.
    Bytes second = cat({ev({0x00, 0xB0, 64, 127}), note_on(0, 60), end_of_track()});
    return MidiBuilder().header(1, 2, 96).track(cat({t, end_of_track()})).track(second).bytes();
}

// Every meta type the reader knows, texts of all kinds, and system exclusive blocks.
Bytes metas_and_sysex() {
    // The texts with a zero byte inside are built with an explicit length, as a plain literal
    // would end at the zero. Among the system exclusive blocks are one closed by 0xF7, one left
    // unclosed and one of length zero. The key signature's 0xFE is a signed -2, two flats.
    Bytes t =
        cat({ev({0x00, 0xFF, 0x00, 0x02, 0x00, 0x07}), meta(0, 0x01, std::string("A\r\nB\0", 5)),
             meta(0, 0x03, "Lead Gtr  "), meta(0, 0x04, std::string("I\0nst", 5)),
             meta(0, 0x07, "cue"), meta(0, 0x08, "misc\x01"), meta(0, 0x0F, "\xE9t\xE9"),
             ev({0x00, 0xFF, 0x20, 0x01, 0x00, 0x00, 0xFF, 0x21, 0x01, 0x00}),
             ev({0x00, 0xFF, 0x54, 0x05, 0x60, 0x00, 0x00, 0x00, 0x00}),
             ev({0x00, 0xFF, 0x59, 0x02, 0xFE, 0x01, 0x00, 0xFF, 0x74, 0x00}),
             ev({0x00, 0xFF, 0x7F, 0x03, 0x00, 0x00, 0x41}),
             ev({0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}),
             ev({0x00, 0xF0, 0x03, 0x7E, 0x7F, 0x09, 0x00, 0xF0, 0x00}),
             ev({0x00, 0xF7, 0x02, 0xF3, 0x01}),
             // Fixed-size metas with too few and too many bytes.
             ev({0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x51, 0x05, 1, 2, 3, 4, 5}), note_on(0, 64),
             end_of_track()});
    return one_track(t);
}

Bytes long_texts() {
    // Longer than 127, so the length needs two bytes in MIDI's variable-length form: 300 = 2 * 128
    // + 44 gives 0x82 0x2C.
    std::string text(300, 'x');
    text[150] = '\t';
    return one_track(
        cat({meta(0, 0x01, text), meta(0, 0x02, text), meta(0, 0x03, text), meta(0, 0x05, text),
             meta(0, 0x0A, text), note_on(0, 60), end_of_track()}));
}

// Declares `length` whatever the size of `events`, so a chunk can promise more than the input
// holds. Passing the real size gives a sound chunk and leaves `ntracks` as the only oddity.
Bytes with_chunk_length(const Bytes& events, uint32_t length, uint16_t ntracks = 1) {
    return MidiBuilder().header(1, ntracks, 96).chunk_declaring("MTrk", length, events).bytes();
}

}  // namespace

std::vector<Seed> seeds() {
    // A sound track body shared by many seeds, so that in the broken ones the fault lies in the
    // header or chunk around it.
    const Bytes two_notes = cat({note_on(0, 60), note_on(16, 62), end_of_track()});
    std::vector<Seed> v;
    // The name becomes a file name in the seed directory, so it must be unique: a second seed of
    // the same name would overwrite the first.
    auto add = [&](std::string name, Bytes midi, RunSettings s = {}, Program p = Program::tabcmd) {
        v.push_back({std::move(name), std::move(midi), p, s});
    };
    // The same for the window's program, whose reporter in the harness records a message and lets
    // the run go on instead of ending it.
    auto tab = [&](std::string name, Bytes midi, RunSettings s = {}) {
        add(std::move(name), std::move(midi), s, Program::tab);
    };

    // Valid files.
    add("one-note", one_track(cat({note_on(0, 64), end_of_track()})));
    add("song", song());
    add("song-every-row", song(), with([](RunSettings& s) {
            s.show_channel = s.show_special = s.show_chord = s.adjust = 1;
        }));
    tab("song-window-every-row", song(), with([](RunSettings& s) {
            s.show_channel = s.show_special = s.show_chord = s.adjust = 1;
        }));
    add("song-debug", song(), with([](RunSettings& s) { s.debug = 1; }));
    tab("song-window-debug-raw", song(), with([](RunSettings& s) { s.debug = s.raw = 1; }));
    add("song-no-print-advice", song(), with([](RunSettings& s) {
            s.doprint = 0;
            s.adjust = s.show_chord = 1;
        }));
    add("every-chord", every_chord(), with([](RunSettings& s) { s.show_chord = 1; }));
    // One line is the least the window's range allows; it is stored as 0 in the prefix.
    tab("every-chord-window", every_chord(), with([](RunSettings& s) {
            s.show_chord = 1;
            s.tab_line_count = 1;
        }));
    add("long-track-10", long_track(), with([](RunSettings& s) {
            s.tab_line_count = 10;
            s.show_channel = 1;
        }));
    // 49 is the command line's upper end: stored as 39 and read back as 10 + 39 % 40.
    add("long-track-49-fit", long_track(), with([](RunSettings& s) {
            s.tab_line_count = 49;
            s.fit_fret = 1;
        }));
    add("long-track-open-g-t40", long_track(), with([](RunSettings& s) {
            s.tuning = 2;
            s.transpose = 40;
        }));
    // The window's lower end: -30 is stored as the byte 0xE2 and survives the remainder by 31
    // unchanged.
    tab("long-track-dmodal-t-30", long_track(), with([](RunSettings& s) {
            s.tuning = 3;
            s.transpose = -30;
            s.fit_fret = 1;
        }));
    add("long-track-dropd-t-40-fit", long_track(), with([](RunSettings& s) {
            s.tuning = 1;
            s.transpose = -40;
            s.fit_fret = 1;
            s.adjust = 1;
        }));
    add("specials", specials(), with([](RunSettings& s) { s.show_special = s.show_channel = 1; }));
    add("metas-sysex-debug", metas_and_sysex(), with([](RunSettings& s) { s.debug = 1; }));
    tab("metas-sysex-window", metas_and_sysex());
    add("long-texts", long_texts(), with([](RunSettings& s) { s.debug = 1; }));
    add("type-2", one_track(two_notes, 2));
    add("division-0", one_track(two_notes, 0, 0));
    // A set top bit selects time-code division: 0xE2 is -30, for 30 frames a second, and 0x50 is
    // 80 ticks a frame.
    add("division-negative", one_track(two_notes, 0, 0xE250),
        with([](RunSettings& s) { s.debug = 1; }));
    add("version", one_track(two_notes), with([](RunSettings& s) { s.version = 1; }));
    tab("version-window", one_track(two_notes), with([](RunSettings& s) { s.version = 1; }));
    add("wait-line", song(), with([](RunSettings& s) { s.wait_line = 1; }));
    {
        MidiBuilder b;
        b.header(1, 20, 48);
        // Tracks 0, 3, 6 and so on up to 18 hold nothing but their end: seven empty ones among
        // thirteen with notes.
        for (int i = 0; i < 20; ++i) b.track(i % 3 ? two_notes : end_of_track());
        add("twenty-tracks", b.bytes());
        // The prefix has one bit for threads, and it reads back as three, so another count above
        // one would not survive.
        add("twenty-tracks-playable-threads", b.bytes(), with([](RunSettings& s) {
                s.fingering = Fingering::playable;
                s.threads = 3;
            }));
    }
    {
        // Two long tracks: their stretches searched at once by the run's threads.
        MidiBuilder b;
        b.header(1, 2, 96).track(long_track_events()).track(long_track_events());
        add("long-track-playable-stretches", b.bytes(), with([](RunSettings& s) {
                s.fingering = Fingering::playable;
                s.threads = 3;
            }));
    }
    // The header announces no tracks and the file ends right after it.
    add("no-tracks", MidiBuilder().header(1, 0, 96).bytes(),
        with([](RunSettings& s) { s.debug = 1; }));

    // The opt-in fingering, formats and selection.
    add("song-playable", song(), with([](RunSettings& s) {
            s.fingering = Fingering::playable;
            s.show_chord = s.adjust = 1;
        }));
    add("song-playable-capo-ascii", song(), with([](RunSettings& s) {
            s.fingering = Fingering::playable;
            s.format = OutputFormat::ascii;
            s.capo = 2;
            s.show_chord = 1;
        }));
    add("long-track-json-split", long_track(), with([](RunSettings& s) {
            s.format = OutputFormat::json;
            s.split_channels = true;
            s.no_drums = true;
        }));
    // The bytes are the two-track song. {2} is the one track selection the prefix can carry, being
    // a single bit.
    tab("twenty-tracks-window-track-2", song(), with([](RunSettings& s) {
            s.tracks = {2};
            s.fingering = Fingering::playable;
        }));
    // These strings and this width are the very values settings_from restores from one bit; change
    // them there too.
    add("seven-strings-ascii", long_track(), with([](RunSettings& s) {
            s.fingering = Fingering::playable;
            s.format = OutputFormat::ascii;
            s.open_strings = {35, 40, 45, 50, 55, 59, 64};
            s.width = 40;
        }));

    // Broken files.
    add("empty", {});
    // The header declares six bytes but only two follow.
    add("short-header", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1});
    // Four letters and ten filler bytes take the 14 bytes of a normal header, so the track chunk
    // stands where a reader expects it.
    add("riff",
        cat({Bytes{'R', 'I', 'F', 'F'}, Bytes(10, 1), Bytes{'M', 'T', 'r', 'k', 0, 0, 0, 0}}));
    // Only the identifier is wrong here; length, type, track count and division are those of a
    // proper header.
    add("riff-override",
        cat({Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96},
             MidiBuilder().track(two_notes).bytes()}),
        with([](RunSettings& s) { s.override = 1; }));
    add("type-3", one_track(two_notes, 3));
    // The low byte of 0x100 is zero, so this looks like type 0 to code that reads only that byte.
    tab("type-256-window", one_track(two_notes, 0x100));
    add("type-8000-override", one_track(two_notes, 0x8000),
        with([](RunSettings& s) { s.override = 1; }));
    // One track is promised, but the input stops after three of the four letters of its
    // identifier.
    add("track-header-short", cat({MidiBuilder().header(0, 1, 96).bytes(), Bytes{'M', 'T', 'r'}}));
    tab("not-mtrk-window", MidiBuilder().header(0, 1, 96).chunk("XFIH", two_notes).bytes());
    add("not-mtrk-override", MidiBuilder().header(0, 1, 96).chunk("XFIH", two_notes).bytes(),
        with([](RunSettings& s) { s.override = 1; }));
    // The second event has its delta and key but no velocity, and 94 of the declared 100 bytes do
    // not exist.
    add("ends-inside-event", with_chunk_length(Bytes{0x00, 0x90, 0x3C, 0x40, 0x10, 0x3E}, 100));
    tab("ends-before-delta-window", with_chunk_length(Bytes{0x00, 0x90, 0x3C, 0x40}, 100));
    // As a signed 32-bit number this length is the most negative one; the next seed's is -1, or 4
    // GiB less one byte unsigned.
    add("chunk-negative", with_chunk_length(two_notes, 0x80000000));
    add("chunk-4gb", with_chunk_length(two_notes, 0xFFFFFFFF));
    add("chunk-empty", with_chunk_length({}, 0));
    // Here the declared length is true: the chunk itself ends after a delta time, where a status
    // or data byte is due.
    add("status-at-chunk-end", with_chunk_length(Bytes{0x00, 0x90, 0x3C, 0x40, 0x10}, 5));
    // The event is cut by the end of its chunk while the file goes on, so reading ahead would take
    // the next track's header for a velocity.
    add("data-byte-at-chunk-end", MidiBuilder()
                                      .header(1, 2, 96)
                                      .track({0x00, 0x90, 0x3C, 0x40, 0x10, 0x3E})
                                      .track(two_notes)
                                      .bytes());
    // 0x3C is a data byte, and no status has come before it that it could run on.
    add("no-status-first", one_track({0x00, 0x3C, 0x40}));
    add("no-status-first-override", one_track({0x00, 0x3C, 0x40, 0x00, 0x90, 0x3C, 0x40}),
        with([](RunSettings& s) { s.override = 1; }));
    add("unknown-meta",
        one_track(cat({note_on(0, 60), Bytes{0x00, 0xFF, 0x60, 0x00}, end_of_track()})));
    tab("unknown-meta-override-window",
        one_track(cat({note_on(0, 60), Bytes{0x00, 0xFF, 0x60, 0x01, 0x00}, end_of_track()})),
        with([](RunSettings& s) { s.override = 1; }));
    add("end-of-track-then-more", one_track(cat({note_on(0, 60), end_of_track(), note_on(0, 62)})));
    // The delta time takes six bytes where the standard allows four, and its value, 2 to the power
    // of 35, does not fit 32 bits.
    add("long-varlen",
        one_track({0x81, 0x80, 0x80, 0x80, 0x80, 0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}));
    // The length bytes give 0x0FFFFFFF, the largest four-byte value, with a single byte of data
    // behind them.
    add("sysex-huge-length",
        one_track({0x00, 0x90, 0x3C, 0x40, 0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0x7F, 0x01}));
    // The text claims 0x40 = 64 bytes, but the chunk, whose own length is right, holds two.
    add("text-past-chunk", with_chunk_length(Bytes{0x00, 0xFF, 0x03, 0x40, 'a', 'b'}, 6));
    // The last note has no status byte of its own, and the standard lets a meta event cancel
    // running status.
    add("running-status-after-meta", one_track(cat({note_on(0, 60), meta(0, 0x01, "x"),
                                                    Bytes{0x10, 0x3E, 0x40}, end_of_track()})));
    add("tracks-ffff",
        with_chunk_length(two_notes, static_cast<uint32_t>(two_notes.size()), 0xFFFF));
    // The track count 0x8000 is negative as a signed 16-bit number. Two whole notes and a lone
    // delta time precede the early end; the same bytes then run under the command line, where the
    // first message ends the run.
    tab("tracks-8000-ends-early-window",
        with_chunk_length(Bytes{0x00, 0x90, 0x3C, 0x40, 0x10, 0x3E, 0x40, 0x10}, 100, 0x8000));
    add("tracks-8000-ends-early",
        with_chunk_length(Bytes{0x00, 0x90, 0x3C, 0x40, 0x10, 0x3E, 0x40, 0x10}, 100, 0x8000));
    return v;
}

}  // namespace fretloom::fuzz
