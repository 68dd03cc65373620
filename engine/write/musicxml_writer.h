// MusicXML (partwise, uncompressed): per track block a part of two staves, the standard
// staff and the TAB staff with the fingering's strings and frets, in the file's measures,
// with its time and key signatures, tempos and (with -h) chord symbols. Notes the fingering
// could not place stay on the standard staff and are named in words under the TAB staff.
//
// The document is written measure by measure: each is built as a tree of elements and
// printed as soon as it is complete, so memory holds one track's notes, never the document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/write/chords.h"
#include "engine/write/musicxml_part.h"
#include "engine/write/output.h"
#include "engine/write/tab_writer.h"

namespace fretloom {

class MusicXmlWriter final : public TabWriter {
public:
    MusicXmlWriter(ReportWriter& out, const RunSettings& settings, Program program);

    void begin_file(const FileInfo& file) override;
    void begin_track(const TrackBlock& block) override;
    void column(const Column& column, const atom_node* atoms, const PlacedColumn& placed) override;
    void end_track() override;
    void end_file() override;

private:
    void write_part_list(const FileInfo& file);
    // The part of the notes and marks collected, in every measure.
    void write_part();

    ReportWriter& out_;
    const bool show_chord_;
    Program program_;
    Tuning tuning_;
    uint32_t division_ = 0;
    const TempoMap* tempo_ = nullptr;
    std::vector<musicxml::Bar> bars_;  // every part has all of them
    musicxml::PartSetup setup_;

    const track_node* track_ = nullptr;  // the block being written, null when none
    int part_ = 0;                       // parts written so far
    bool any_notes_ = false;             // some block to write has notes
    std::vector<musicxml::PartNote> notes_;
    std::vector<musicxml::TimedMark> marks_;
};

}  // namespace fretloom
