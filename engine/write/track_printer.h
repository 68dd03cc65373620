// The report's writer for tracks: per track its header, then its placed columns as staff
// lines of the documented layout, with bar lines every four quarter notes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/run_context.h"
#include "engine/write/staff.h"
#include "engine/write/tab_writer.h"

namespace fretloom {

class TrackPrinter final : public TabWriter {
public:
    // `list_unplaced`: after each track, a block lists the notes its staff does not show.
    TrackPrinter(RunContext& ctx, Staff& staff, const NoteVect& note_vect, bool list_unplaced)
        : ctx_(ctx), staff_(staff), note_vect_(note_vect), list_unplaced_(list_unplaced) {}

    void begin_track(const TrackBlock& block) override;
    void column(const Column& column, const atom_node* atoms, const PlacedColumn& placed) override;
    void columns(const Column* columns, std::size_t count, const atom_node* atoms,
                 const PlacedColumn* placed) override;
    void end_track(const TrackEnd& end) override;

private:
    [[gnu::always_inline]] void print_column(const Column& column, const atom_node* atoms,
                                             const PlacedColumn& placed);
    void eject(int columns) { staff_.eject(line_.data(), columns, note_vect_); }
    void put(int cell, const TAB_NODE& column) {
        line_[static_cast<std::size_t>(cell)] = column;
        staff_.put(cell, column);
    }
    void trace_note(const atom_node& atom, uint32_t clock_before);
    void trace_clock(uint32_t clock_after);

    struct Unshown {
        uint32_t bar;
        int16_t pitch;
        Unplaced why;
    };

    RunContext& ctx_;
    Staff& staff_;
    const NoteVect note_vect_;
    const bool list_unplaced_;
    // The staff line under construction, one cell past the widest line; StaffLayout (in the
    // columns) decides where everything goes.
    std::array<TAB_NODE, 50> line_{};
    bool printing_ = false;  // the current block has notes
    bool reported_missing_track_ = false;
    std::vector<Unshown> unshown_;
};

}  // namespace fretloom
