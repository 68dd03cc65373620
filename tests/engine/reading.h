// Helpers for the tests of the reading phase: the MIDI readers and the music database
// driven directly, and the trace a conversion writes with debug on.
#pragma once

#include <string>

#include "engine/arrange/music_db.h"
#include "engine/read/event_reader.h"
#include "engine/read/midi_input.h"
#include "engine/run_context.h"
#include "engine/run_db_sink.h"
#include "support/conversion.h"
#include "support/midi_builder.h"

namespace fretloom::test {

// A file of one track chunk holding `events`.
inline Bytes one_track(const Bytes& events, uint16_t division = 96) {
    return MidiBuilder().header(0, 1, division).track(events).bytes();
}

// The readers of one run over bytes in memory. Errors are recorded and reading goes on,
// so a test sees every message and the state the readers were left in.
class Reader {
public:
    explicit Reader(Bytes file, RunSettings settings = {})
        : file_(std::move(file)),
          frontend(false),
          ctx(Program::tab, settings, frontend, sink),
          input(ctx),
          db_sink(ctx),
          db(db_sink),
          events(ctx, input, db) {
        source.assign(file_.data(), file_.size());
    }

    int16_t read_header() {
        midi_file_header mh{};
        return input.read_header(source, "test.mid", mh);
    }
    // The next chunk header, then an empty track for its events, as a run does.
    int16_t start_track() {
        midi_trak_header th{};
        if (!input.read_track_header(th)) return 0;
        db.add_track();
        events.start_track();
        return 1;
    }
    // Events until the chunk is used up, the file ended, or an event stopped the track.
    int16_t read_events() {
        int16_t result = 1;
        while (input.bytes_to_read > 0 && !input.premature_end)
            if (!(result = events.read_note())) break;
        return result;
    }
    // Header, then every chunk it declares (at most `max_tracks`) with its events.
    void read_all(int max_tracks = 16) {
        if (!read_header()) return;
        for (int i = 0; i < max_tracks && static_cast<uint32_t>(i) < input.num_tracks; ++i) {
            if (input.premature_end || !start_track()) return;
            read_events();
        }
    }

    const std::vector<track_node>& tracks() const { return db.tracks(); }
    const AtomList& atoms(std::size_t track = 0) const { return db.tracks().at(track).atoms; }
    // What the readers wrote to the output (their debug lines).
    std::string text() {
        ctx.out.flush();
        return sink.text;
    }

private:
    Bytes file_;

public:
    MemorySink sink;
    RecordingFrontend frontend;
    RunContext ctx;
    ByteSource source;
    MidiInput input;
    RunDbSink db_sink;
    MusicDb db;
    EventReader events;
};

// The command line's banner: what a run with printing off writes after the reading phase.
inline const std::string kCliBanner =
    std::string(30, ' ') + "FRETLOOM Version 1.7\n" + std::string(40, ' ') + "\n\n";

// The debug lines of a whole conversion's reading phase (printing off), without the banner
// that follows them. The errors of the run are in `errors`.
struct Trace {
    std::string text;
    std::vector<std::string> errors;
    int result = -1;
};
inline Trace trace(const Bytes& file, RunSettings settings = {},
                   Program program = Program::tabcmd) {
    settings.debug = 1;
    settings.doprint = 0;
    Conversion c = convert(file, settings, program);
    Trace t{c.text, c.errors, c.result};
    const std::string banner = program == Program::tabcmd
                                   ? kCliBanner
                                   : crlf(std::string(30, ' ') + "FRETLOOM Version 1.8\n" +
                                          std::string(40, ' ') + "\n\n\n");
    if (t.text.size() >= banner.size() &&
        t.text.compare(t.text.size() - banner.size(), banner.size(), banner) == 0)
        t.text.resize(t.text.size() - banner.size());
    return t;
}

}  // namespace fretloom::test
