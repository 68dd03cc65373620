#include "engine/run.h"

#include <cstdarg>
#include <memory>
#include <new>
#include <vector>

#include "engine/arrange/columns.h"
#include "engine/arrange/music_db.h"
#include "engine/arrange/selection.h"
#include "engine/place/classic_placement.h"
#include "engine/place/fretboard.h"
#include "engine/place/playable/playable_fingering.h"
#include "engine/read/event_reader.h"
#include "engine/read/midi_input.h"
#include "engine/run_context.h"
#include "engine/write/chords.h"
#include "engine/write/format_writers.h"
#include "engine/write/report.h"
#include "engine/write/staff.h"
#include "engine/write/tab_writer.h"
#include "engine/write/track_printer.h"

namespace fretloom {

std::string version_line(Program program) { return version_line(profile_of(program)); }

namespace {

// A delta time and two data bytes under running status.
constexpr std::size_t kSmallestNoteBytes = 3;

// The state of one conversion. Constructing it is the reset at the start of a run.
class Run {
public:
    Run(Program program, const RunSettings& settings, std::string midi_filename, Frontend& frontend,
        OutputSink& sink)
        : ctx_(program, settings, frontend, sink),
          midi_filename_(std::move(midi_filename)),
          input_(ctx_),
          db_(ctx_),
          events_(ctx_, input_, db_),
          chords_(program),
          staff_(ctx_, chords_) {}

    uint32_t num_tracks() const { return input_.num_tracks; }

    // `bytes` non-null: read the file from memory instead of opening it.
    int16_t build_output(const uint8_t* bytes, std::size_t size) {
        try {
            return run(bytes, size);
        } catch (const std::bad_alloc&) {
            ctx_.end_error("Memory exhausted!");
            return 0;
        }
    }

private:
    int16_t run(const uint8_t* bytes, std::size_t size);
    bool read_tracks();
    int16_t report_phase();
    // The strategy the settings choose for placing notes.
    std::unique_ptr<PlacementStrategy> make_strategy() const;
    // Every selected track block through placement into the writer.
    void write_tracks(const Selection& selection, PlacementStrategy& strategy, TabWriter& writer);
    // The output is closed; a write that failed makes the run a failure.
    int16_t finish_output();

    RunContext ctx_;
    std::string midi_filename_;
    ByteSource source_;
    MidiInput input_;
    MusicDb db_;
    EventReader events_;
    Chords chords_;
    Staff staff_;
};

int16_t Run::finish_output() {
    if (!ctx_.out.close()) {
        ctx_.frontend.end_error("Can't write tabulature output.");
        return 0;
    }
    return 1;
}

int16_t Run::run(const uint8_t* bytes, std::size_t size) {
    const RunSettings& s = ctx_.settings;
    ReportWriter& out = ctx_.out;
    const char* eol = "\r\n";

    if (s.version) {
        out.put(version_line(ctx_.profile));
        return finish_output();
    }

    // (The command line refuses this before a run; the check here keeps every caller safe.)
    const std::size_t strings = s.open_strings.size();
    if (s.format == OutputFormat::report && strings != 0 && strings != 6) {
        ctx_.end_error(
            format_message("The report's staff has six strings, but the tuning gives %d.",
                           static_cast<int>(strings)));
        return 0;
    }

    midi_file_header header{};
    if (bytes) source_.assign(bytes, size);  // in-memory input takes the same checks
    if (!input_.read_header(source_, midi_filename_, header)) {
        if (ctx_.profile.reports_unreadable_chunks) ctx_.end_error("Can't read MIDI header.");
        return 0;
    }
    if (s.debug) {
        out.printf("MIDI: type %ld.%s", static_cast<long>(static_cast<int32_t>(input_.midi_type)),
                   eol);
        out.printf("MIDI: tracks %ld.%s",
                   static_cast<long>(static_cast<int32_t>(input_.num_tracks)), eol);
        out.printf("MIDI: division %ld.%s",
                   static_cast<long>(static_cast<int32_t>(input_.division)), eol);
    }
    // The playable fingering keeps a string that still rings for its note.
    db_.keep_durations(s.fingering == Fingering::playable || s.format == OutputFormat::musicxml);
    bool ok = read_tracks();
    source_.close();
    if (!ok) return 0;
    if (s.debug)
        out.printf("Division = %ld.%s", static_cast<long>(static_cast<int32_t>(input_.division)),
                   eol);
    return report_phase();
}

bool Run::read_tracks() {
    const RunSettings& s = ctx_.settings;
    ReportWriter& out = ctx_.out;
    const char* eol = "\r\n";
    // A 16-bit signed index against the 32-bit unsigned declared count.
    for (int16_t i = 0; static_cast<uint32_t>(static_cast<int32_t>(i)) < input_.num_tracks;
         i = static_cast<int16_t>(i + 1)) {
        if (input_.premature_end) break;
        if (s.debug) out.printf("MIDI: track %d.%s", static_cast<int16_t>(i + 1), eol);
        midi_trak_header track_header{};
        if (!input_.read_track_header(track_header)) {
            if (ctx_.profile.reports_unreadable_chunks) ctx_.end_error("Can't read MIDI track.");
            return false;
        }
        if (s.debug)
            out.printf("MIDI: Track len %ld.%s", static_cast<long>(input_.bytes_to_read), eol);
        db_.add_track();
        // The bytes really there (not the declared length) bound the chunk's notes.
        db_.reserve_notes(input_.chunk_ahead() / kSmallestNoteBytes);
        events_.start_track();
        while (input_.bytes_to_read > 0 && !input_.premature_end) {
            if (events_.read_note()) continue;
            if (input_.bytes_to_read != 0) {
                ctx_.end_error(format_message("Premature end of track: %ld bytes to go.",
                                              static_cast<long>(input_.bytes_to_read)));
                return false;
            }
            break;
        }
        if (s.debug)
            out.printf("Total track time: %ld.%s",
                       static_cast<long>(static_cast<int32_t>(events_.track_time)), eol);
    }
    return true;
}

std::unique_ptr<PlacementStrategy> Run::make_strategy() const {
    const RunSettings& s = ctx_.settings;
    if (s.fingering == Fingering::playable)
        return std::make_unique<PlayableStrategy>(
            playable_tuning(s.tuning, s.open_strings, s.capo, s.transpose),
            s.threads > 0 ? static_cast<unsigned>(s.threads) : default_threads(),
            s.stretch_columns > 0 ? static_cast<std::size_t>(s.stretch_columns)
                                  : PlayableStrategy::kShortestSegment);
    return std::make_unique<ClassicStrategy>(tuned_note_vect(s.tuning, s.transpose), s.capo,
                                             s.fit_fret != 0, s.format != OutputFormat::report);
}

void Run::write_tracks(const Selection& selection, PlacementStrategy& strategy, TabWriter& writer) {
    const uint32_t division = input_.division;
    // The columns go through placement and the writer in batches: a call per stage and
    // batch rather than per column, and each stage's own loop over them. (Placement never
    // depends on what a writer does, so the output is the same as column by column.)
    constexpr std::size_t kBatch = 64;
    std::vector<Column> columns(kBatch);
    std::vector<PlacedColumn> placed(kBatch);
    std::vector<TrackNotes> tracks;
    for (const TrackBlock& block : selection.blocks)
        if (block.track && !block.track->atoms.empty())
            tracks.push_back(TrackNotes{*block.track, division, db_.tempo_map});
    strategy.prepare_tracks(tracks.data(), tracks.size());
    for (const TrackBlock& block : selection.blocks) {
        writer.begin_track(block);
        if (!block.track || block.track->atoms.empty()) {
            writer.end_track(TrackEnd{});
            continue;
        }
        const TrackNotes notes{*block.track, division, db_.tempo_map};
        strategy.begin_track(notes);
        ColumnBuilder builder(*block.track, division, ctx_.settings.tab_line_count,
                              strategy.column_window(notes));
        const atom_node* atoms = block.track->atoms.data();
        while (std::size_t n = builder.next(columns.data(), kBatch)) {
            strategy.place_columns(columns.data(), n, atoms, placed.data());
            writer.columns(columns.data(), n, atoms, placed.data());
        }
        writer.end_track(builder.finish());
    }
}

int16_t Run::report_phase() {
    const RunSettings& s = ctx_.settings;
    ReportWriter& out = ctx_.out;
    Selection selection;
    if (!select_tracks(ctx_, db_.tracks(), input_.num_tracks, selection)) return 0;
    std::unique_ptr<PlacementStrategy> strategy = make_strategy();
    NoteVect note_vect{};
    for (int i = 0; i < 6; ++i) note_vect[i] = strategy->tuning().sounding_open(i);
    if (auto writer = make_format_writer(s, out, chords_)) {
        writer->begin_file(FileInfo{midi_filename_, input_.midi_type, input_.num_tracks,
                                    input_.division, db_.tempo_map, strategy->tuning(),
                                    s.fingering, &selection.blocks});
        write_tracks(selection, *strategy, *writer);
        writer->end_file();
        return finish_output();
    }
    print_header(ctx_);
    if (s.doprint) {
        if (!s.raw && !print_information(ctx_, midi_filename_, input_.midi_type, input_.num_tracks,
                                         db_.empty_tracks()))
            return 0;
        TrackPrinter printer(ctx_, staff_, note_vect, s.fingering != Fingering::classic);
        write_tracks(selection, *strategy, printer);
        out.printf("%s", "\r\n");
    }
    if (s.show_chord) chords_.print_chords(out);
    if (s.adjust) {
        // The advice is about the notes tabbed: with some left out, about those kept.
        int16_t lowest = db_.lowest_note;
        int16_t highest = db_.highest_note;
        if (leaves_notes_out(s)) note_range(selection, lowest, highest);
        print_advice(ctx_, lowest, highest, note_vect);
    }
    return finish_output();
}

}  // namespace

int16_t build_output(Program program, const RunSettings& settings, const std::string& midi_filename,
                     Frontend& frontend, OutputSink& sink) {
    return Run(program, settings, midi_filename, frontend, sink).build_output(nullptr, 0);
}

int16_t build_output_from_bytes(Program program, const RunSettings& settings,
                                const std::string& midi_filename, const uint8_t* data,
                                std::size_t size, Frontend& frontend, OutputSink& sink) {
    static const uint8_t kNoBytes = 0;
    return Run(program, settings, midi_filename, frontend, sink)
        .build_output(data ? data : &kNoBytes, data ? size : 0);
}

int16_t build_tab_file(const RunSettings& settings, const std::string& midi_filename,
                       Frontend& frontend, const std::string& path, uint32_t* num_tracks) {
    if (num_tracks) *num_tracks = 0;
    auto sink = FileSink::create_no_follow(path);
    if (!sink) {
        frontend.end_error("Can't open temporary MIDI output file.");
        return 0;
    }
    Run run(Program::tab, settings, midi_filename, frontend, *sink);
    int16_t result = run.build_output(nullptr, 0);
    if (num_tracks) *num_tracks = run.num_tracks();
    return result;
}

}  // namespace fretloom
