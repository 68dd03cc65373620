#include "engine/run.h"

#include <algorithm>
#include <cassert>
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
#include "engine/run_db_sink.h"
#include "engine/write/format_writers.h"
#include "engine/write/report.h"
#include "engine/write/staff_report.h"
#include "engine/write/tab_writer.h"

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
          db_sink_(ctx_),
          db_(db_sink_),
          events_(ctx_, input_, db_) {}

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
    // Whether every open string, after the transposition and with the capo, is a MIDI
    // pitch (0 to 127); else the error is reported.
    bool strings_within_midi();
    // The piece's title as the file gives it (see FileInfo::title).
    std::string title() const {
        if (db_.tracks().empty()) return {};
        const track_node& first = db_.tracks().front();
        const std::string& name = first.file_text(TrackText::track_name);
        return name.empty() ? first.file_text(TrackText::text_event) : name;
    }
    // Every selected track block through placement into the writer.
    void write_tracks(const Selection& selection, PlacementStrategy& strategy, TabWriter& writer);
    // The output is closed; a write that failed makes the run a failure.
    int16_t finish_output();

    RunContext ctx_;
    std::string midi_filename_;
    ByteSource source_;
    MidiInput input_;
    RunDbSink db_sink_;
    MusicDb db_;
    EventReader events_;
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

    if (!strings_within_midi()) return 0;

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
    // The playable fingering keeps a string that still rings for its note; the formats
    // beyond the report write each note's length and bend.
    db_.keep_durations(s.fingering == Fingering::playable || s.format != OutputFormat::report);
    db_.keep_expression(s.format != OutputFormat::report);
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
        db_.release_spare_room();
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
            s.threads > 0 ? static_cast<unsigned>(s.threads) : default_threads());
    return std::make_unique<ClassicStrategy>(tuned_note_vect(s.tuning, s.transpose), s.capo,
                                             s.fit_fret != 0, s.tab_line_count, input_.division);
}

bool Run::strings_within_midi() {
    const RunSettings& s = ctx_.settings;
    Tuning tuning;
    if (s.fingering == Fingering::playable) {
        tuning = playable_tuning(s.tuning, s.open_strings, s.capo, s.transpose);
    } else {
        const NoteVect open = tuned_note_vect(s.tuning, s.transpose);
        std::copy(open.begin(), open.end(), tuning.open.begin());
        tuning.capo = static_cast<int8_t>(s.capo);
    }
    for (int string = tuning.strings - 1; string >= 0; --string) {
        const int pitch = tuning.sounding_open(string);
        if (pitch >= 0 && pitch <= 127) continue;
        ctx_.end_error(
            format_message("String %d would sound at pitch %d after the "
                           "transposition and the capo: every string must stay "
                           "within MIDI's 0 to 127.",
                           string + 1, pitch));
        return false;
    }
    return true;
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
    // The documented report with the classic placement takes a batch in one loop of both
    // stages, each column placed and then printed: the printing's branches then follow the
    // placement's own closely, where the processor still foresees them (2.5 ms of 35 on a
    // file of a million notes).
    ClassicStrategy* const classic = dynamic_cast<ClassicStrategy*>(&strategy);
    StaffReport* const report = dynamic_cast<StaffReport*>(&writer);
    // A strategy that places every column as its notes' entries of one list per track: the
    // report draws the columns from that list (when it can, for the track) without them
    // being placed.
    const NotePlacement* note_placements = nullptr;
    const auto place_and_write = [&](const Column* batch, std::size_t n, const atom_node* atoms) {
        if (report && classic) {
            report->place_and_print(*classic, batch, n, atoms, placed.data());
            return;
        }
        if (note_placements) {
            report->print_placed(batch, n, atoms, note_placements);
            return;
        }
        strategy.place_columns(batch, n, atoms, placed.data());
        writer.columns(batch, n, atoms, placed.data());
    };
    for (const TrackBlock& block : selection.blocks) {
        writer.begin_track(block);
        if (!block.track || block.track->atoms.empty()) {
            writer.end_track();
            continue;
        }
        const TrackNotes notes{*block.track, division, db_.tempo_map};
        strategy.begin_track(notes);
        note_placements = report && report->prints_placed() ? strategy.note_placements() : nullptr;
        const uint32_t window = strategy.column_window(notes);
        const atom_node* atoms = block.track->atoms.data();
        const TrackColumns* kept = strategy.track_columns();
        if (kept && kept->grouped_as(*block.track, division, window)) {
            // The strategy grouped this track as the builder below would: its columns.
            assert(kept->equal_to_fresh_grouping());
            for (std::size_t at = 0; at < kept->size(); at += kBatch) {
                const std::size_t n = std::min(kBatch, kept->size() - at);
                place_and_write(kept->data() + at, n, atoms);
            }
        } else {
            ColumnBuilder builder(*block.track, division, window);
            while (std::size_t n = builder.next(columns.data(), kBatch))
                place_and_write(columns.data(), n, atoms);
        }
        writer.end_track();
    }
}

int16_t Run::report_phase() {
    const RunSettings& s = ctx_.settings;
    Selection selection;
    if (!select_tracks(ctx_, db_.tracks(), input_.num_tracks, selection)) return 0;
    std::unique_ptr<PlacementStrategy> strategy = make_strategy();
    // What the report refuses in a damaged file, the other formats refuse too, before
    // anything is written: a document never leaves out what the header announces.
    if (s.format != OutputFormat::report &&
        (!known_midi_type(ctx_, input_.midi_type) || !all_tracks_present(ctx_, selection)))
        return 0;
    std::unique_ptr<TabWriter> writer = make_format_writer(ctx_);
    // The advice is about the notes tabbed: with some left out, about those kept.
    int16_t lowest = db_.lowest_note;
    int16_t highest = db_.highest_note;
    if (s.adjust && leaves_notes_out(s)) note_range(selection, lowest, highest);
    std::unique_ptr<TimeModel> time;
    if (s.format != OutputFormat::report) {
        std::vector<const track_node*> timed;
        std::vector<uint32_t> strums;
        for (const TrackBlock& block : selection.blocks) {
            timed.push_back(block.track);
            strums.push_back(block.track ? strategy->column_window(TrackNotes{
                                               *block.track, input_.division, db_.tempo_map})
                                         : 0);
        }
        time = std::make_unique<TimeModel>(timing_events(db_, input_.division), timed, strums);
    }
    writer->begin_file(FileInfo{midi_filename_, input_.midi_type, input_.num_tracks,
                                input_.division, db_.tempo_map, strategy->tuning(), s.fingering,
                                db_.empty_tracks(), lowest, highest, time.get(), title(),
                                &selection.blocks});
    if (writer->stopped()) return 0;
    if (writer->writes_tracks()) write_tracks(selection, *strategy, *writer);
    writer->end_file();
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
    return build_tab_output(settings, midi_filename, frontend, *sink, num_tracks);
}

int16_t build_tab_output(const RunSettings& settings, const std::string& midi_filename,
                         Frontend& frontend, OutputSink& sink, uint32_t* num_tracks) {
    Run run(Program::tab, settings, midi_filename, frontend, sink);
    const int16_t result = run.build_output(nullptr, 0);
    if (num_tracks) *num_tracks = run.num_tracks();
    return result;
}

}  // namespace fretloom
