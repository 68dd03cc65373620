// Tracks whose columns are placed by hand, and a writer driven over them as a run drives
// it, so a writer's test shows the strings and frets it is given.
#pragma once

#include <string>
#include <vector>

#include "engine/write/output.h"
#include "engine/write/tab_writer.h"

namespace fretloom::test {

// A tuning from open pitches low to high, as --tuning takes them.
inline Tuning tuning_of(std::vector<int16_t> low_to_high, int8_t capo = 0) {
    Tuning t;
    t.strings = static_cast<int8_t>(low_to_high.size());
    for (std::size_t i = 0; i < low_to_high.size(); ++i)
        t.open[low_to_high.size() - 1 - i] = low_to_high[i];
    t.capo = capo;
    return t;
}

struct HandNote {
    int string;  // 0 the highest; -1 not placed
    int fret = 0;
    Unplaced why = Unplaced::none;
    uint8_t key = 0;  // for a note not placed (a placed one sounds its string and fret)
    uint8_t channel = 0;
};

struct HandColumn {
    uint32_t bar;
    uint32_t dt;  // ticks since the previous column
    std::vector<HandNote> notes;
};

struct HandTrack {
    track_node track;
    std::vector<Column> columns;
    std::vector<PlacedColumn> placed;
};

inline HandTrack hand_track(const std::string& name, const Tuning& tuning,
                            const std::vector<HandColumn>& columns) {
    HandTrack h;
    h.track.track_name = name;
    h.track.file_texts[static_cast<std::size_t>(TrackText::track_name)] = name;
    uint32_t tick = 0;
    for (const HandColumn& c : columns) {
        tick += c.dt;
        Column column;
        column.first = static_cast<uint32_t>(h.track.atoms.size());
        column.count = static_cast<uint32_t>(c.notes.size());
        column.tick = tick;
        column.bar = c.bar;
        PlacedColumn placed;
        for (std::size_t k = 0; k < c.notes.size(); ++k) {
            const HandNote& n = c.notes[k];
            NotePlacement p;
            uint8_t key = n.key;
            if (n.string >= 0) {
                p.string = static_cast<int8_t>(n.string);
                p.fret = static_cast<int8_t>(n.fret);
                key = static_cast<uint8_t>(tuning.sounding_open(n.string) + n.fret);
                p.pitch = key;
            } else {
                p.why = n.why;
            }
            placed.notes.push_back(p);
            h.track.atoms.push_back({k == 0 ? c.dt : 0u, key, n.channel, ' '});
        }
        h.columns.push_back(column);
        h.placed.push_back(placed);
    }
    if (!h.columns.empty()) h.track.first_tick = h.columns.front().tick;
    return h;
}

// begin_file, every track as block index 0, 1, ... (null: a block naming no track), end_file.
// Without a time model in `file`, the tracks are timed as a run times them (no meter, key
// or bend: 4/4 throughout).
inline void drive(TabWriter& writer, const FileInfo& file,
                  const std::vector<const HandTrack*>& tracks) {
    std::vector<const track_node*> timed;
    for (const HandTrack* h : tracks) timed.push_back(h ? &h->track : nullptr);
    TimingEvents events;
    events.division = file.division;
    events.tempo = &file.tempo;
    const TimeModel time(events, timed);
    FileInfo with_time = file;
    if (!with_time.time) with_time.time = &time;
    writer.begin_file(with_time);
    int16_t index = 0;
    for (const HandTrack* h : tracks) {
        writer.begin_track({index++, -1, h ? &h->track : nullptr});
        if (h)
            for (std::size_t i = 0; i < h->columns.size(); ++i)
                writer.column(h->columns[i], h->track.atoms.data(), h->placed[i]);
        writer.end_track();
    }
    writer.end_file();
}

}  // namespace fretloom::test
