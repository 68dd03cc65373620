// MusicXML (partwise, uncompressed): per track block a part of two staves, the standard
// staff and the TAB staff with the fingering's strings and frets, in the file's measures,
// with its time and key signatures, tempos and (with -h) chord symbols. Notes the fingering
// could not place stay on the standard staff and are named in words under the TAB staff.
//
// Before the first part every track is timed once (for the piece's bars and where the parts
// sound) and its notes' written times kept packed. The measures are written in stretches,
// laid out and written on worker threads and put out in order: memory holds one track's
// notes and a few stretches, never the document.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/arrange/packed_time.h"
#include "engine/arrange/time_model.h"
#include "engine/write/musicxml_part.h"
#include "engine/write/ordered_output.h"
#include "engine/write/output.h"
#include "engine/write/tab_writer.h"

namespace fretloom {

class MusicXmlWriter final : public TabWriter {
public:
    MusicXmlWriter(ReportWriter& out, const RunSettings& settings);

    void begin_file(const FileInfo& file) override;
    void begin_track(const TrackBlock& block) override;
    void column(const Column& column, const atom_node* atoms, const PlacedColumn& placed) override;
    void end_track() override;
    void end_file() override;

private:
    void write_part_list(const FileInfo& file);
    // The part of the notes and marks collected, in every measure of the piece.
    void write_part();
    // The part's `count` measures, laid out from notes_ with `marks` in order.
    void write_measures(uint64_t count, std::vector<musicxml::TimedMark> marks);
    // The bars where some note of a part sounds, as runs of bar indices (first, last).
    void find_sounding_bars(const FileInfo& file);
    // The measures written: every bar, but a silence of more than kLongestSilence bars in
    // every part is one measure (a file may leave a gap of millions of bars).
    uint64_t measure_count() const;
    musicxml::PartBar measure(uint64_t index, uint64_t& next_bar) const;

    ReportWriter& out_;
    const bool show_chord_;
    const unsigned threads_;  // laying out and writing the measures
    Tuning tuning_;
    const TimeModel* time_ = nullptr;
    musicxml::PartSetup setup_;
    uint32_t divisions_per_unit_ = 1;
    bool any_notes_ = false;  // some block to write has notes

    const track_node* track_ = nullptr;  // the block being written, null when none
    // Per track timed (packed_index_ finds it), its notes' written times and how many; those
    // of the block being written, unpacked.
    std::vector<PackedTime> packed_;
    std::vector<std::size_t> packed_count_;
    std::unordered_map<const track_node*, std::size_t> packed_index_;
    std::vector<WrittenNote> written_;
    bool timed_ = false;  // written_ holds the block's notes
    int part_ = 0;        // parts written so far
    std::vector<musicxml::PartNote> notes_;
    std::vector<musicxml::TimedMark> marks_;
    std::vector<int> chord_pitches_;  // the column being named, kept to reuse its storage
    std::vector<std::pair<uint64_t, uint64_t>> sounding_;  // runs of bars, in order
    uint64_t bars_ = 1;            // the piece's bars: those of every track given to the time model
    musicxml::SpareVoices spare_;  // the parts' voices, from part to part
    // The parts and the score's end, written in order (from the end of begin_file on, the
    // only way to out_); declared last, to go first.
    std::unique_ptr<OrderedOutput> output_;
};

}  // namespace fretloom
