#include <algorithm>

#include "engine/read/event_reader.h"

namespace fretloom {

void NoteTimes::start_track(uint32_t carried_ticks) {
    carried_ = carried_ticks;
    track_ = db_.current_track();
    // (When no new track could be added, the notes go on in the previous one.)
    starts_empty_ = track_ && track_->atoms.empty();
    track_tempos_.clear();
    for (ChannelParameter& p : parameters_) p = ChannelParameter{};
    if (!db_.keeps_durations()) return;
    held_.assign(16 * 256, HeldKey{});
    queues_.clear();
}

void NoteTimes::hold(std::size_t slot, int32_t index) {
    HeldKey& held = held_[slot];
    if (held.oldest == kNone) {
        held.oldest = index;
        held.start = track_->durations[static_cast<std::size_t>(index)];
        return;
    }
    if (queues_.empty()) queues_.resize(held_.size());
    Queue& queue = queues_[slot];
    if (held.oldest != kQueued) queue.notes.push_back(held.oldest);
    held.oldest = kQueued;
    queue.notes.push_back(index);
}

void NoteTimes::release(std::size_t slot, uint32_t tick) {
    HeldKey& held = held_[slot];
    if (held.oldest != kQueued) {
        uint32_t& duration = track_->durations[static_cast<std::size_t>(held.oldest)];
        duration = tick - duration;
        held.oldest = kNone;
        return;
    }
    Queue& queue = queues_[slot];
    uint32_t& duration = track_->durations[static_cast<std::size_t>(queue.notes[queue.front++])];
    duration = tick - duration;
    if (queue.notes.size() - queue.front > 1) return;
    // One note left: the key's entry holds it again.
    held.oldest = queue.notes[queue.front];
    held.start = track_->durations[static_cast<std::size_t>(held.oldest)];
    queue.notes.clear();
    queue.front = 0;
}

// Both run for the note events read one at a time (with the trace, from the stream, or
// left by read_note_run), with the track found once per track (start_track); this file is
// their only caller. The first is forced inline into the reader's loops; forcing the
// second too made the compiler inline less of the default run's reading.
[[gnu::always_inline]] inline void NoteTimes::note_stored(int channel, int key, uint32_t tick) {
    track_node* track = track_;
    if (!track) return;
    const std::size_t stored = track->durations.size();
    if (stored >= track->atoms.size()) return;  // not stored
    track->durations.push_back(tick);           // the start, until the note is released
    hold(slot(channel, key), static_cast<int32_t>(stored));
}

inline void NoteTimes::note_released(int channel, int key, uint32_t tick) {
    if (key < 0 || held_.empty() || held_[slot(channel, key)].oldest == kNone) return;
    release(slot(channel, key), tick);
}

NoteTimes::Run NoteTimes::begin_run(std::size_t most) {
    const std::size_t stored = track_->atoms.size();
    track_->durations.resize(stored + most);
    return Run{held_.data(), track_->durations.data(), static_cast<int32_t>(stored)};
}

[[gnu::always_inline]] inline void NoteTimes::run_event(const Run& run, std::size_t slot,
                                                        bool stores, uint32_t tick, int32_t index) {
    HeldKey& held = run.held[slot];
    const int32_t oldest = held.oldest;
    // Stored notes and note-offs alternate with no pattern a processor predicts, so the
    // common case takes no branch on which one an event is: a note stored on a key that
    // holds none, or a note-off on a key that holds one. The rest take the general way.
    if ((oldest == kQueued) | (stores == (oldest != kNone))) [[unlikely]] {
        if (stores) {
            run.durations[index] = tick;
            hold(slot, index);
        } else if (oldest != kNone) {
            release(slot, tick);
        }
        return;
    }
    // All ones for a stored note (the key holds none: oldest is kNone): its start tick
    // goes in, else the held note's duration is its start tick taken from the note-off's.
    static_assert(kNone == -1);
    const int32_t stored_mask = oldest >> 31;
    const auto at = static_cast<std::size_t>(stored_mask ? index : oldest);
    run.durations[at] = tick - (held.start & ~static_cast<uint32_t>(stored_mask));
    held.oldest = index | ~stored_mask;  // the stored note, or kNone
    held.start = tick;
}

void NoteTimes::time_signature(uint32_t tick, int numerator, int denominator_power) {
    // At least one beat, of a whole note down to a 64th.
    if (numerator < 1 || numerator > 255 || denominator_power < 0 || denominator_power > 6) return;
    track_meters_.push_back(
        {tick, static_cast<uint8_t>(numerator), static_cast<uint8_t>(1u << denominator_power)});
}

void NoteTimes::key_signature(uint32_t tick, int fifths, int minor) {
    if (fifths < 0) return;  // the byte was not there
    const int signed_fifths = static_cast<int8_t>(fifths);
    if (signed_fifths < -7 || signed_fifths > 7 || minor < 0 || minor > 1) return;
    track_keys_.push_back({tick, static_cast<int8_t>(signed_fifths), minor == 1});
}

void NoteTimes::controller(int channel, int number, int value, uint32_t tick) {
    if (number < 0 || value < 0) return;
    ChannelParameter& p = parameters_[channel & 0x0F];
    switch (number) {
    case 101: p.msb = value; return;
    case 100: p.lsb = value; return;
    case 99:  // a non-registered parameter deselects the registered one
    case 98: p.msb = p.lsb = 127; return;
    case 6:
    case 38:
        if (p.msb != 0 || p.lsb != 0) return;  // not the pitch-wheel range
        if (number == 6) {
            p.semitones = value;
            p.cents = 0;
        } else {
            p.cents = value < 100 ? value : 99;
        }
        track_ranges_.push_back({tick, static_cast<uint8_t>(channel & 0x0F),
                                 static_cast<uint16_t>(p.semitones * 100 + p.cents)});
        return;
    default: return;
    }
}

namespace {
// Appends one track's events to the file's list, in tick order; a track's events are in
// order unless its clock wrapped around 32 bits. Earlier tracks' events stay ahead of this
// one's at the same tick.
template <typename Event>
void merge_by_tick(std::vector<Event>& map, std::vector<Event>& track_events) {
    auto by_tick = [](const Event& a, const Event& b) { return a.tick < b.tick; };
    if (!std::is_sorted(track_events.begin(), track_events.end(), by_tick))
        std::stable_sort(track_events.begin(), track_events.end(), by_tick);
    std::size_t before = map.size();
    map.insert(map.end(), track_events.begin(), track_events.end());
    if (before && !track_events.empty() && track_events.front().tick < map[before - 1].tick)
        std::inplace_merge(map.begin(), map.begin() + static_cast<std::ptrdiff_t>(before),
                           map.end(), by_tick);
    track_events.clear();
}
}  // namespace

void NoteTimes::end_track(uint32_t end_tick) {
    track_node* track = track_;
    if (track) track->end_tick = std::max(track->end_tick, end_tick);
    // The first note's dt is the carried ticks plus the note's own tick in the track.
    if (starts_empty_ && track && !track->atoms.empty())
        track->first_tick = track->atoms.front().dt - carried_;
    starts_empty_ = false;
    for (std::size_t s = 0; s < held_.size(); ++s)
        while (held_[s].oldest != kNone) release(s, end_tick);
    merge_by_tick(db_.tempo_map.changes, track_tempos_);
    merge_by_tick(db_.time_signatures, track_meters_);
    merge_by_tick(db_.key_signatures, track_keys_);
    merge_by_tick(db_.wheel, track_wheel_);
    merge_by_tick(db_.bend_ranges, track_ranges_);
}

namespace {
// %x and %d arguments are 16-bit values.
unsigned hex16(int v) { return static_cast<uint16_t>(v); }

// Byte access to the part of the chunk already in memory (see read_events): its end reads
// as -1 and sets premature_end, which there only means that the event is not wholly here.
struct InMemory {
    const uint8_t* p;
    const uint8_t* const end;
    int16_t premature_end = 0;
    int read_byte() {
        if (p == end) {
            premature_end = 1;
            return -1;
        }
        return *p++;
    }
    void push_back() { --p; }
};

// Data bytes of a channel event with status `status` (0x80 to 0xEF).
constexpr std::size_t data_bytes(int status) { return status >= 0xC0 && status <= 0xDF ? 1 : 2; }

// The channel events, status 0x80 to 0xEF, at `time` in the track; their data bytes come
// from `in`. The tick count and program are passed by reference so the loop over events in
// memory keeps them in registers.
template <bool kDurations, class Bytes>
int16_t channel_event(Bytes& in, int ntype, uint32_t time, RunContext& ctx, MusicDb& db,
                      NoteTimes& times, uint32_t& current_dt, uint32_t& program) {
    const RunSettings& s = ctx.settings;
    ReportWriter& out = ctx.out;
    int channel = ntype & 0x0F;

    if (ntype <= 0x8F) {
        int note = in.read_byte();
        int velocity = in.read_byte();
        if (s.debug)
            out.printf("MIDI: NOTE Off: chan %d: %d,%d.%s", channel, note, velocity, "\r\n");
        if constexpr (kDurations) times.note_released(channel, note, time);
        return 1;
    }
    if (ntype <= 0x9F) {
        int note = in.read_byte();
        int velocity = in.read_byte();
        if (s.debug)
            out.printf("MIDI: NOTE On: chan %d: n=%d,v=%d,dt=%ld.%s", channel, note, velocity,
                       static_cast<long>(static_cast<int32_t>(current_dt)), "\r\n");
        if (velocity > 0) {
            db.add_note(current_dt, static_cast<int16_t>(note), static_cast<int16_t>(channel));
            current_dt = 0;
            if constexpr (kDurations) times.note_stored(channel, note, time);
        } else if (kDurations && velocity == 0) {
            times.note_released(channel, note, time);
        }
        return 1;
    }
    if (ntype <= 0xAF) {
        in.read_byte();
        in.read_byte();
        db.add_special('A');
        if (s.debug) out.printf("After touch.%s", "\r\n");
        return 1;
    }
    if (ntype <= 0xBF) {
        int control_type = in.read_byte();
        int control_val = in.read_byte();
        db.add_special('C');
        if (times.keeps_expression()) times.controller(channel, control_type, control_val, time);
        if (s.debug)
            out.printf("MIDI: Control change: c=%d, %x,%x.%s", channel, hex16(control_type),
                       hex16(control_val), "\r\n");
        return 1;
    }
    if (ntype <= 0xCF) {
        program = static_cast<uint32_t>(static_cast<int32_t>(in.read_byte()));
        db.add_special('P');
        if (track_node* track = db.current_track(); track && track->program < 0)
            track->program = static_cast<int16_t>(program & 0x7F);
        if (s.debug)
            out.printf("MIDI: Program change: %d,%d.%s", channel,
                       static_cast<int16_t>(program & 0xFFFF), "\r\n");
        return 1;
    }
    if (ntype <= 0xDF) {
        int pressure = in.read_byte();
        db.add_special('V');
        if (s.debug) out.printf("MIDI: pressure: %d,%d.%s", channel, pressure, "\r\n");
        return 1;
    }
    int low = in.read_byte();
    int high = in.read_byte();
    int32_t pitch = high * 128 + low;
    db.add_special('W');
    if (times.keeps_expression() && low >= 0 && high >= 0) times.wheel(channel, pitch, time);
    if (s.debug)
        out.printf("MIDI: Pitch wheel: %d,%ld.%s", channel, static_cast<long>(pitch), "\r\n");
    return 1;
}

}  // namespace

int16_t EventReader::read_note(bool from_memory) {
    int16_t result =
        db_.keeps_durations() ? read_events<true>(from_memory) : read_events<false>(from_memory);
    if (!result || in_.bytes_to_read <= 0 || in_.premature_end) times_.end_track(track_time);
    return result;
}

namespace {
// Byte access without checks, for the note path: its caller has made sure that the longest
// event it takes is in memory. Delta times of more than 4 bytes are left to the checked
// access (premature_end here says only that).
struct Unchecked {
    static constexpr int kLongestNumber = 4;
    const uint8_t* p;
    int16_t premature_end = 0;
    int read_byte() { return *p++; }
    void push_back() { --p; }
};
}  // namespace

template <bool kDurations>
[[gnu::noinline]] const uint8_t* EventReader::read_note_run(const uint8_t* p, const uint8_t* end,
                                                            uint32_t& dt_in_out,
                                                            uint32_t& time_in_out) {
    // Most of a file is note-ons and note-offs, mostly under running status with short
    // delta times. They are decoded here without the checks of the byte access: an event is
    // taken only when the longest such event (a delta time of 4 bytes, a status byte and 2
    // data bytes) fits in what is left, and read as read_event_head and channel_event would
    // read it. Anything else (and a longer delta time) is left to the caller's loop.
    constexpr std::ptrdiff_t kLongestNoteEvent = 7;
    // Whether a status byte comes and whether an event stores a note follow no pattern a
    // processor predicts well, so both are taken without a branch: the notes are written to
    // a small batch whether they are stored or not, and only stored ones are counted.
    constexpr uint32_t kBatch = 256;
    atom_node batch[kBatch];
    uint32_t batched = 0;
    // With durations, each event is paired as it is read (`run`), and a batch takes no more
    // notes than the track has room for, so that every note it counts is stored.
    uint32_t most_batched = kDurations ? static_cast<uint32_t>(db_.room_for_notes(kBatch)) : kBatch;
    if (most_batched == 0) return p;
    [[maybe_unused]] NoteTimes::Run run{};
    if constexpr (kDurations) run = times_.begin_run(most_batched);
    int status = ntype;
    // (Out of line, with its state in locals: inside the caller's loop the compiler ran out
    // of registers for it.)
    uint32_t dt = dt_in_out;
    uint32_t time = time_in_out;
    while (end - p >= kLongestNoteEvent) {
        Unchecked in{p};
        const uint32_t delta = read_variable_len(in);
        if (in.premature_end) break;
        const uint8_t* q = in.p;
        const int first = *q;
        const int has_status = first >> 7;
        const int event_status = has_status ? first : status;
        if (event_status < 0x80 || event_status > 0x9F) break;
        q += has_status;
        const int key = q[0];
        const int velocity = q[1];
        p = q + 2;
        status = event_status;
        dt += delta;
        time += delta;
        const int channel = status & 0x0F;
        const bool stored = (status >= 0x90) & (velocity > 0);
        batch[batched] =
            atom_node{dt, static_cast<uint8_t>(key), static_cast<uint8_t>(channel), ' '};
        if constexpr (kDurations) {
            times_.run_event(run, NoteTimes::slot(channel, key), stored, time,
                             run.next_index + static_cast<int32_t>(batched));
        }
        batched += stored;
        dt = stored ? 0 : dt;
        if (batched == most_batched) {
            db_.add_notes(batch, batched);
            batched = 0;
            if constexpr (kDurations) {
                times_.end_run();
                most_batched = static_cast<uint32_t>(db_.room_for_notes(kBatch));
                if (most_batched == 0) break;
                run = times_.begin_run(most_batched);
            }
        }
    }
    if (batched) db_.add_notes(batch, batched);
    if constexpr (kDurations)
        if (most_batched) times_.end_run();
    ntype = static_cast<int16_t>(status);
    dt_in_out = dt;
    time_in_out = time;
    return p;
}

template <bool kDurations>
int16_t EventReader::read_events(bool from_memory) {
    // The common case in one piece: a run of channel events whose bytes are all in memory
    // inside the chunk, decoded there one after another. They read the bytes the stream
    // would, with the same results (1: go on), so the whole run is one call; the first
    // other event, or one that reaches past what is in memory, is read from the stream.
    if (from_memory && in_.readable() > 0) {
        const uint8_t* const start = in_.next_bytes();
        InMemory bytes{start, start + in_.readable()};
        uint32_t dt = current_dt;
        uint32_t time = track_time;
        // Traced events take the general way, which writes their trace lines.
        const bool note_runs = !ctx_.settings.debug;
        for (;;) {
            if (note_runs) bytes.p = read_note_run<kDurations>(bytes.p, bytes.end, dt, time);
            const uint8_t* const event = bytes.p;
            uint32_t delta;
            int16_t status = ntype;
            if (!read_event_head(bytes, delta, status) || bytes.premature_end || status < 0x80 ||
                status > 0xEF ||
                static_cast<std::size_t>(bytes.end - bytes.p) < data_bytes(status)) {
                bytes.p = event;
                break;
            }
            dt += delta;
            time += delta;
            ntype = status;
            channel_event<kDurations>(bytes, status, time, ctx_, db_, times_, dt, program);
        }
        current_dt = dt;
        track_time = time;
        if (bytes.p != start) {
            in_.consume(static_cast<std::size_t>(bytes.p - start));
            return 1;
        }
    }
    return read_event_streamed<kDurations>();
}

template <bool kDurations>
int16_t EventReader::read_event_streamed() {
    const RunSettings& s = ctx_.settings;
    ReportWriter& out = ctx_.out;

    uint32_t delta;
    bool head = read_event_head(in_, delta, ntype);
    current_dt += delta;
    if (!head) return 0;
    track_time += delta;
    if (ntype >= 0x80 && ntype <= 0xEF)
        return channel_event<kDurations>(in_, ntype, track_time, ctx_, db_, times_, current_dt,
                                         program);

    if (ntype == 0xF0) {
        // The whole length is skipped, whatever its size; the block need not end in F7.
        uint32_t len = in_.read_variable_len();
        if (len == 0) return 1;
        int dummy = in_.skip_bytes(len);
        if (dummy != 0xF7 && s.debug)
            out.printf("SYSTEM EXCULSIVE: ended with %x!%s", hex16(dummy), "\r\n");
        return 1;
    }
    if (ntype >= 0xF1 && ntype <= 0xFE) return 1;
    if (ntype == 0xFF) return note_system();

    // No status byte yet in this track.
    if (s.override) return 1;
    ctx_.end_error(format_message("Unknown note type '%x'.", hex16(ntype)));
    return 0;
}

}  // namespace fretloom
