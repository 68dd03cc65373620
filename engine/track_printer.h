// Writes one track of the music database: its header, then its notes as staves with bar
// lines every four quarter notes.
#pragma once

#include <cstdint>

#include "fretboard.h"
#include "music_db.h"
#include "run_context.h"
#include "staff.h"

namespace fretloom {

class TrackPrinter {
public:
    TrackPrinter(RunContext& ctx, const MusicDb& db, Fretboard& board, Staff& staff,
                 uint32_t division)
        : ctx_(ctx), db_(db), board_(board), staff_(staff), measure_(4u * division) {}

    void print_track(int16_t ptrack);
    int16_t add_line(int16_t note, int16_t channel, char special, uint32_t dt);

    uint32_t current_ticks = 0;

private:
    void eject_and_start_line() {
        staff_.eject_line();
        board_.init_line();
    }
    TAB_NODE& open_column() { return board_.tab[board_.tab_pos]; }

    RunContext& ctx_;
    const MusicDb& db_;
    Fretboard& board_;
    Staff& staff_;
    const uint32_t measure_;  // 0 when the file gives 0 ticks per quarter: no bars then
    bool reported_missing_track_ = false;
};

}  // namespace fretloom
