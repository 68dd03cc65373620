// The report as a writer: the banner and the information block, per track its header and
// its placed columns as staff lines of the documented layout (bar lines every four quarter
// notes), then the chord summary and the transposition advice.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/arrange/staff_lines.h"
#include "engine/place/classic_placement.h"
#include "engine/run_context.h"
#include "engine/write/staff.h"
#include "engine/write/staff_cells.h"
#include "engine/write/tab_writer.h"

namespace fretloom {

class StaffReport final : public TabWriter {
public:
    explicit StaffReport(RunContext& ctx) : ctx_(ctx), lines_(ctx.settings.tab_line_count, 0) {}

    void begin_file(const FileInfo& file) override;
    bool stopped() const override { return stopped_; }
    bool writes_tracks() const override { return ctx_.settings.doprint != 0; }
    void begin_track(const TrackBlock& block) override;
    void column(const Column& column, const atom_node* atoms, const PlacedColumn& placed) override;
    void columns(const Column* columns, std::size_t count, const atom_node* atoms,
                 const PlacedColumn* placed) override;
    void end_track() override;
    // What place_columns and then columns() do, with each column placed just before it is
    // printed: the same output, and the printing's branches follow the placement's closely
    // enough for the processor to foresee them.
    void place_and_print(ClassicStrategy& classic, const Column* columns, std::size_t count,
                         const atom_node* atoms, PlacedColumn* placed);
    // What columns() does, for columns placed as their notes' entries of `placements` (one
    // per note of the track, as PlacementStrategy::note_placements() gives them) and never
    // marked, the staff drawing each column straight from them. Only while prints_placed():
    // no trace nor rows under the staff are asked for, nor the classic fingering.
    bool prints_placed() const { return !ctx_.settings.debug && !draw_placements_ && !keep_cells_; }
    void print_placed(const Column* columns, std::size_t count, const atom_node* atoms,
                      const NotePlacement* placements);
    void end_file() override;

private:
    template <bool kPlain>
    void place_and_print_as(ClassicStrategy& classic, const Column* columns, std::size_t count,
                            const atom_node* atoms, PlacedColumn* placed);
    bool plain() const {
        return !ctx_.settings.debug && draw_placements_ && !keep_cells_ && !list_unplaced_;
    }
    // `lines` stands for lines_, copied into a local by the caller (the staff's rows are
    // written a char at a time, after which the compiler would reload the members).
    template <bool kPlain>
    [[gnu::always_inline]] void print_column(const Column& column, const atom_node* atoms,
                                             const PlacedColumn& placed, StaffLines& lines);
    void eject(int columns) { staff_->eject(line_.data(), columns); }
    void put(int cell, const TAB_NODE& column) {
        line_[static_cast<std::size_t>(cell)] = column;
        staff_->put(cell, column);
    }
    void trace_note(const atom_node& atom, uint32_t clock_before);
    void trace_clock(uint32_t clock_after);

    struct Unshown {
        uint32_t bar;
        int16_t pitch;
        Unplaced why;
    };

    RunContext& ctx_;
    NoteVect note_vect_{};
    // The advice's range: the notes tabbed.
    int16_t lowest_note_ = 0;
    int16_t highest_note_ = 0;
    // After each track, a block lists the notes its staff does not show (any fingering but
    // the classic one, which shows a mark in their place).
    bool list_unplaced_ = false;
    // The classic placement's frets (0 to 21, on the six strings): a column of notes, and a
    // bar, is drawn straight onto the staff; its cells are kept only for the rows under
    // the staff that read them (channel, special, chord).
    bool draw_placements_ = false;
    bool keep_cells_ = false;
    std::optional<CellChords> chords_;
    std::optional<Staff> staff_;
    StaffLines lines_;
    // The staff line under construction, one cell past the widest line; lines_ decides
    // where everything goes.
    std::array<TAB_NODE, 50> line_{};
    bool stopped_ = false;   // the information block reported an unusable file type
    bool printing_ = false;  // the current block has notes
    bool reported_missing_track_ = false;
    std::vector<Unshown> unshown_;
};

}  // namespace fretloom
