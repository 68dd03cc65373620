// Placement: which string and fret each note of a column goes to. A strategy is chosen per
// run; the classic one is the documented placement, the playable one fingers a whole
// passage at real guitar pitch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "engine/arrange/columns.h"
#include "engine/arrange/music_db.h"
#include "engine/tuning.h"

namespace fretloom {

// Why a note is not shown on the staff.
enum class Unplaced : uint8_t {
    none = 0,     // placed
    too_low,      // below the lowest open string
    too_high,     // above the highest fret of every string
    no_string,    // every string that could take it is taken in its column
    replaced,     // a later note of its column took the same string (classic)
    column_mark,  // its column shows a mark for another note instead (classic)
};

const char* unplaced_reason(Unplaced why);

struct NotePlacement {
    // 0 the highest; -1 when not placed. A note a later one replaced or its column's mark
    // hides (replaced, column_mark) keeps the string and fret it was given.
    int8_t string = -1;
    int8_t fret = -1;  // counted from the capo
    Unplaced why = Unplaced::none;
    int16_t pitch = 0;  // the pitch as played (after any fold by octaves)
};

// The placements of a column's notes. The run reuses its columns batch after batch: the
// list keeps its room when it shrinks, and growing within it is a loop over the new entries.
class NotePlacements {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    NotePlacement* data() { return items_.data(); }
    const NotePlacement* data() const { return items_.data(); }
    NotePlacement* begin() { return data(); }
    NotePlacement* end() { return data() + size_; }
    const NotePlacement* begin() const { return data(); }
    const NotePlacement* end() const { return data() + size_; }
    NotePlacement& operator[](std::size_t i) { return items_[i]; }
    const NotePlacement& operator[](std::size_t i) const { return items_[i]; }
    const NotePlacement& at(std::size_t i) const {
        if (i >= size_) throw std::out_of_range("NotePlacements::at");
        return items_[i];
    }
    // New entries are NotePlacement{}.
    void resize(std::size_t n) {
        make_room(n);
        for (std::size_t i = size_; i < n; ++i) items_[i] = NotePlacement{};
        size_ = n;
    }
    // New entries are left as they were, for the caller to write every one of them.
    void resize_for_overwrite(std::size_t n) {
        make_room(n);
        size_ = n;
    }
    void push_back(const NotePlacement& n) {
        resize(size_ + 1);
        items_[size_ - 1] = n;
    }
    void clear() { size_ = 0; }

private:
    // (The room's size is kept beside the vector: the vector's own is a division by the
    // entry's six bytes, in every column's placement.)
    void make_room(std::size_t n) {
        if (n <= room_) return;
        items_.resize(n);
        room_ = n;
    }
    std::vector<NotePlacement> items_;  // the room; the first size_ are the list
    std::size_t room_ = 0;              // items_.size()
    std::size_t size_ = 0;
};

// One column as placed: where each of its notes went.
struct PlacedColumn {
    NotePlacements notes;  // one per note of the column, in file order
    // Why the column as a whole is shown as a mark instead of its notes (too_low or
    // too_high; none: it shows its placed notes). Only the classic placement marks
    // columns: a note it cannot place marks its column, unless an open string follows.
    Unplaced mark = Unplaced::none;
};

// What a strategy sees of a track before its first column.
struct TrackNotes {
    const track_node& track;
    uint32_t division;
    const TempoMap& tempo;
};

class PlacementStrategy {
public:
    virtual ~PlacementStrategy() = default;
    // The tuning in force (what the writers label strings and name pitches with).
    virtual const Tuning& tuning() const = 0;
    // The strum window for the track's columns, in ticks (0: notes that start together).
    virtual uint32_t column_window(const TrackNotes&) const { return 0; }
    // Called once before the first track with every track that has notes, in report
    // order (the same tracks begin_track() then gets): a strategy may work on them ahead.
    // `tracks` need not outlive the call; what the entries refer to lives for the run.
    virtual void prepare_tracks(const TrackNotes* /*tracks*/, std::size_t /*count*/) {}
    // Called before the columns of each track, in report order.
    virtual void begin_track(const TrackNotes& track) = 0;
    // The columns of the track begin_track() was last given, when the strategy grouped
    // that track itself and still keeps them; null otherwise. The run places and writes
    // these instead of grouping the track again, when grouped_as() says they are the
    // track's under its division and column_window() (they stay valid until the next
    // begin_track()).
    virtual const TrackColumns* track_columns() const { return nullptr; }
    // The placements of the notes of the track begin_track() was last given, one per note
    // in file order, when place() gives every column of it exactly its notes' entries there
    // and never marks a column; null otherwise. A writer may read each column's placement
    // from there instead of having the columns placed (valid until the next begin_track()).
    virtual const NotePlacement* note_placements() const { return nullptr; }
    // Places the next column of the track. The columns are ColumnBuilder's, in order, for
    // the track begin_track() was given; `atoms` is that track's atom array (its first
    // note, not the column's): the column's notes are atoms[column.first ..
    // column.first + column.count).
    virtual void place(const Column& column, const atom_node* atoms, PlacedColumn& out) = 0;
    // Places the next `count` columns, in order: the run hands them over in batches, so
    // that a strategy's loop over columns is one call (and may inline its place()).
    virtual void place_columns(const Column* columns, std::size_t count, const atom_node* atoms,
                               PlacedColumn* out) {
        for (std::size_t i = 0; i < count; ++i) place(columns[i], atoms, out[i]);
    }
};

}  // namespace fretloom
