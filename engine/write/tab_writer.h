// Writers: what a run does with the placed columns. The report (the documented staves),
// common ASCII tab, JSON and MusicXML are each one writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/arrange/columns.h"
#include "engine/arrange/music_db.h"
#include "engine/arrange/selection.h"
#include "engine/arrange/time_model.h"
#include "engine/place/placement.h"
#include "engine/run_settings.h"
#include "engine/tuning.h"

namespace fretloom {

// What every writer may show of the file as a whole.
struct FileInfo {
    const std::string& filename;
    uint32_t midi_type;
    uint32_t num_tracks;  // as declared in the header
    uint32_t division;    // ticks per quarter note
    const TempoMap& tempo;
    const Tuning& tuning;  // the placement's strings
    Fingering fingering;
    int16_t empty_tracks = 0;  // track chunks that hold no note
    // The lowest and the highest key number of the notes tabbed (255 and 0: none).
    int16_t lowest_note = 255;
    int16_t highest_note = 0;
    // The music's time (bars, written values, keys, bends) of the tracks selected; given
    // to every format but the report, which keeps its own bars.
    const TimeModel* time = nullptr;
    // The piece's title: the first track chunk's name, else its first text (Latin-1).
    std::string title = {};
    // The track blocks the writer will get, in order (for a writer that lists them ahead).
    const std::vector<TrackBlock>* blocks = nullptr;
};

// The run drives a writer as: begin_file, then (when it writes_tracks) per selected track
// block begin_track, column (each column of the track, placed), end_track; then end_file.
// The report writer writes the banner and the information block in begin_file, the chord
// summary and the advice in end_file.
class TabWriter {
public:
    virtual ~TabWriter() = default;
    // Before the first track, after the music database is complete.
    virtual void begin_file(const FileInfo&) {}
    // After begin_file: true when the writer reported an error that ends the run there.
    virtual bool stopped() const { return false; }
    // Whether the run is to place and hand over the tracks at all.
    virtual bool writes_tracks() const { return true; }
    virtual void begin_track(const TrackBlock& block) = 0;
    virtual void column(const Column& column, const atom_node* atoms,
                        const PlacedColumn& placed) = 0;
    // The next `count` columns, in order, as the run hands them over (see
    // PlacementStrategy::place).
    virtual void columns(const Column* columns, std::size_t count, const atom_node* atoms,
                         const PlacedColumn* placed) {
        for (std::size_t i = 0; i < count; ++i) column(columns[i], atoms, placed[i]);
    }
    virtual void end_track() = 0;
    virtual void end_file() {}
};

}  // namespace fretloom
