// JSON: one document for the whole file (its tuning, capo, fingering and division), and per
// track its notes in time order with their tick, time, pitch, channel, string, fret, bar and
// column; the chords per column with -h; the notes that could not be placed, with why.
// docs/tab.schema.json describes the document.
#pragma once

#include <cstdint>
#include <string>

#include "engine/write/chords.h"
#include "engine/write/output.h"
#include "engine/write/tab_writer.h"

namespace fretloom {

// `text` as a JSON string, quotes included. Bytes from 0x80 up are read as Latin-1 (what a
// MIDI file's texts mostly are), unless `utf8_if_valid` and the whole text is valid UTF-8.
std::string json_string(const std::string& text, bool utf8_if_valid = false);

class JsonWriter final : public TabWriter {
public:
    JsonWriter(ReportWriter& out, const RunSettings& settings);

    void begin_file(const FileInfo& file) override;
    void begin_track(const TrackBlock& block) override;
    void column(const Column& column, const atom_node* atoms, const PlacedColumn& placed) override;
    void end_track() override;
    void end_file() override;

private:
    // The fields every note and every unplaced note has, from its opening brace, at `at`
    // (room for kLongestNote less a note's own fields); returns the end.
    char* write_timed(char* at, int pitch, const atom_node& atom, const WrittenNote& time);
    static constexpr std::size_t kLongestNote = 512;
    // The file's time signatures, key signatures and tempo changes, as top-level lists.
    void put_time_lists();

    ReportWriter& out_;
    const bool show_chord_;
    Tuning tuning_;
    const TimeModel* time_ = nullptr;
    const TrackTime* track_ = nullptr;

    bool active_ = false;  // the block names a track
    bool first_track_ = true;
    bool first_note_ = true;
    uint32_t columns_ = 0;
    // The seconds of the track's onsets or note-offs as written: where they are in the tempo
    // map (see seconds_at), and the text of the last (notes of a chord share theirs).
    struct SecondsText {
        std::size_t tempo = 0;
        bool valid = false;
        uint32_t last_tick = 0;
        std::size_t size = 0;
        char text[32];
        char* write(char* at, uint32_t tick, const TimeModel& time);
    };
    SecondsText onset_seconds_;
    SecondsText end_seconds_;
    // The track's chords and unplaced notes, written after its notes: JSON list items.
    std::string chords_found_;
    std::string unplaced_;
};

}  // namespace fretloom
