#include "engine/write/musicxml_part.h"

#include <algorithm>
#include <array>

namespace fretloom::musicxml {

namespace {

// A chord of one voice: notes that start and end together.
struct VoiceChord {
    uint32_t onset = 0;
    uint32_t end = 0;
    uint32_t first = 0;  // in the part's chord notes
    uint32_t count = 0;
};

struct Voices {
    std::array<std::vector<VoiceChord>, kVoices> chords;
    std::vector<ChordNote> notes;
};

// A voice still sounding at `t` gives way to the next chord, rather than a second voice
// being opened, when less than half of its chord is left (a note held a little longer
// than written, as players do).
bool may_cut(const VoiceChord& last, uint32_t t) {
    return last.onset < t && last.end > t && 2 * (last.end - t) <= last.end - last.onset;
}

// Assigns the notes starting at `t` (notes[from, to)) to voices: those that end together
// form a chord; the chord with the highest note goes to the first free voice.
void assign_onset(const std::vector<PartNote>& notes, std::size_t from, std::size_t to,
                  Voices& voices) {
    // The chords of this onset, by their end.
    struct Group {
        uint32_t end;
        int top;
        std::vector<ChordNote> notes;
    };
    std::vector<Group> groups;
    for (std::size_t i = from; i < to; ++i) {
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const Group& g) { return g.end == notes[i].end; });
        if (it == groups.end()) {
            groups.push_back(Group{notes[i].end, notes[i].note.pitch, {}});
            it = groups.end() - 1;
        }
        it->top = std::max<int>(it->top, notes[i].note.pitch);
        it->notes.push_back(notes[i].note);
    }
    std::sort(groups.begin(), groups.end(),
              [](const Group& a, const Group& b) { return a.top > b.top; });
    const uint32_t t = notes[from].onset;
    std::array<int, kVoices> made{-1, -1};  // each voice's chord of this onset (its group)
    std::array<Group*, kVoices> chord_of{nullptr, nullptr};
    for (Group& group : groups) {
        int voice = -1;
        for (int v = 0; v < kVoices && voice < 0; ++v) {
            auto& list = voices.chords[v];
            if (made[v] >= 0) continue;
            if (list.empty() || list.back().end <= t) voice = v;
        }
        if (voice < 0 && made[0] < 0 && may_cut(voices.chords[0].back(), t)) {
            voices.chords[0].back().end = t;
            voice = 0;
        }
        if (voice < 0) {
            // Every voice is busy: the notes join this onset's chord of the first voice
            // that has one, ending with its shortest note, or cut short the first voice.
            int joined = made[0] >= 0 ? 0 : made[1] >= 0 ? 1 : -1;
            if (joined >= 0) {
                Group& into = *chord_of[joined];
                into.end = std::min(into.end, group.end);
                into.notes.insert(into.notes.end(), group.notes.begin(), group.notes.end());
                group.notes.clear();
                continue;
            }
            voices.chords[0].back().end = t;
            voice = 0;
        }
        made[voice] = 1;
        chord_of[voice] = &group;
    }
    for (int v = 0; v < kVoices; ++v) {
        if (!chord_of[v]) continue;
        const Group& g = *chord_of[v];
        // Lowest first, as a chord is read.
        std::vector<ChordNote> sorted = g.notes;
        std::sort(sorted.begin(), sorted.end(),
                  [](const ChordNote& a, const ChordNote& b) { return a.pitch < b.pitch; });
        voices.chords[v].push_back(VoiceChord{t, g.end, static_cast<uint32_t>(voices.notes.size()),
                                              static_cast<uint32_t>(sorted.size())});
        voices.notes.insert(voices.notes.end(), sorted.begin(), sorted.end());
    }
}

// The values written at `division` ticks a quarter, longest first.
struct Value {
    uint32_t length;
    uint32_t grid;  // where it may start: a multiple of this into the measure
    int8_t type;
    uint8_t dots;
    bool triplet;
};

std::vector<Value> written_values(uint32_t division) {
    std::vector<Value> values;
    for (int type = 0; type < kNoteTypes; ++type) {
        const uint64_t whole = 4ull * division;
        if (whole % (1ull << type)) break;
        const auto base = static_cast<uint32_t>(whole >> type);
        values.push_back({base, base, static_cast<int8_t>(type), 0, false});
        if (base % 2 == 0)
            values.push_back({base / 2 * 3, base / 2, static_cast<int8_t>(type), 1, false});
        if (base % 4 == 0)
            values.push_back({base / 4 * 7, base / 4, static_cast<int8_t>(type), 2, false});
        if (base % 3 == 0)
            values.push_back({base / 3 * 2, base / 3 * 2, static_cast<int8_t>(type), 0, true});
    }
    std::sort(values.begin(), values.end(),
              [](const Value& a, const Value& b) { return a.length > b.length; });
    return values;
}

// Appends to `out` the values of `length` ticks from `position`: at each point the longest
// value that fits and may start there, else the longest that fits; a rest shorter than
// any value is exact in length and shown as the shortest.
void split_values(const std::vector<Value>& values, uint32_t position, uint32_t length,
                  std::vector<WrittenPiece>& out) {
    while (length > 0) {
        const Value* pick = nullptr;
        for (const Value& value : values)
            if (value.length <= length && position % value.grid == 0) {
                pick = &value;
                break;
            }
        if (!pick)
            for (const Value& value : values)
                if (value.length <= length) {
                    pick = &value;
                    break;
                }
        if (!pick) {
            const int8_t shortest = values.empty() ? kNoteTypes - 1 : values.back().type;
            out.push_back({length, shortest, 0, false});
            return;
        }
        out.push_back({pick->length, pick->type, pick->dots, pick->triplet});
        position += pick->length;
        length -= pick->length;
    }
}

// The tuplet brackets of one voice in a measure: three triplet values of one kind in a row.
struct TupletMarks {
    std::vector<Event>* events;
    uint32_t sum = 0;
    uint32_t group = 0;  // 0: no bracket open

    void add(Event& event) {
        if (!event.triplet) return close();
        if (group == 0) {
            event.tuplet |= kTupletStart;
            group = event.length * 3;
            sum = 0;
        }
        sum += event.length;
        if (sum >= group) {
            event.tuplet |= kTupletStop;
            group = 0;
        }
    }
    void close() {
        if (group == 0) return;
        events->back().tuplet |= kTupletStop;
        group = 0;
    }
};

class PartLayout {
public:
    PartLayout(const Voices& voices, uint32_t division)
        : voices_(voices), values_(written_values(division)) {}

    // The events of voice `v` in `bar`, into `m`.
    void fill_voice(int v, const Bar& bar, Measure& m) {
        const auto& chords = voices_.chords[v];
        std::size_t& next = next_[v];
        const uint32_t bar_end = bar.start + bar.length;
        const bool plays = next < chords.size() && chords[next].onset < bar_end;
        if (!plays) {
            if (v == 0) m.voices[0].push_back(Event{0, bar.length});  // a measure's rest
            return;
        }
        TupletMarks tuplets{&m.voices[v]};
        uint32_t at = bar.start;
        for (; next < chords.size() && chords[next].onset < bar_end; ++next) {
            const VoiceChord& chord = chords[next];
            const uint32_t from = std::max(chord.onset, bar.start);
            if (from > at) add_pieces(m, v, bar, at, from - at, nullptr, 0, tuplets);
            const uint32_t to = std::min(chord.end, bar_end);
            uint8_t tie = (from > chord.onset ? kTieStop : kTieNone);
            add_pieces(m, v, bar, from, to - from, &chord, tie | (to < chord.end ? kTieStart : 0),
                       tuplets);
            at = to;
            if (chord.end > bar_end) break;  // goes on in the next measure
        }
        if (at < bar_end) add_pieces(m, v, bar, at, bar_end - at, nullptr, 0, tuplets);
        tuplets.close();
    }

private:
    // The values of [at, at + length) of `chord` (null: a rest), tied to each other.
    void add_pieces(Measure& m, int v, const Bar& bar, uint32_t at, uint32_t length,
                    const VoiceChord* chord, uint8_t tie, TupletMarks& tuplets) {
        pieces_.clear();
        split(at - bar.start, length);
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            const WrittenPiece& piece = pieces_[i];
            Event event{at - bar.start, piece.length, piece.type, piece.dots, piece.triplet};
            if (chord) {
                event.tie =
                    static_cast<uint8_t>((i > 0 ? kTieStop : tie & kTieStop) |
                                         (i + 1 < pieces_.size() ? kTieStart : tie & kTieStart));
                event.first_note = static_cast<uint32_t>(m.notes.size());
                event.notes = static_cast<uint16_t>(chord->count);
                // A tied continuation repeats the notes without their bend.
                const bool attack = !(event.tie & kTieStop);
                for (uint32_t k = 0; k < chord->count; ++k) {
                    ChordNote note = voices_.notes[chord->first + k];
                    if (!attack) note.bend = 0, note.release = false;
                    m.notes.push_back(note);
                }
            }
            m.voices[v].push_back(event);
            tuplets.add(m.voices[v].back());
            at += piece.length;
        }
    }

    void split(uint32_t position, uint32_t length) {
        split_values(values_, position, length, pieces_);
    }

    const Voices& voices_;
    std::vector<Value> values_;
    std::array<std::size_t, kVoices> next_{};
    std::vector<WrittenPiece> pieces_;
};

}  // namespace

void split_into_values(uint32_t position, uint32_t length, uint32_t division,
                       std::vector<WrittenPiece>& out) {
    out.clear();
    split_values(written_values(division), position, length, out);
}

void lay_out_part(const std::vector<PartNote>& notes, const std::vector<TimedMark>& marks,
                  const std::vector<Bar>& bars, const PartSetup& setup,
                  const std::function<void(const Measure&)>& emit) {
    Voices voices;
    for (std::size_t from = 0; from < notes.size();) {
        std::size_t to = from + 1;
        while (to < notes.size() && notes[to].onset == notes[from].onset) ++to;
        assign_onset(notes, from, to, voices);
        from = to;
    }
    PartLayout layout(voices, setup.divisions);
    Measure m;
    std::size_t next_mark = 0;
    for (std::size_t b = 0; b < bars.size(); ++b) {
        const Bar& bar = bars[b];
        m.clear_music();
        m.number = static_cast<uint32_t>(b + 1);
        m.length = bar.length;
        m.setup = b == 0 ? &setup : nullptr;
        m.show_meter = b == 0 || !(bar.meter == bars[b - 1].meter);
        m.meter = bar.meter;
        m.show_key = b == 0 || !(bar.key == bars[b - 1].key);
        m.key = bar.key;
        for (int v = 0; v < kVoices; ++v) layout.fill_voice(v, bar, m);
        for (; next_mark < marks.size() && marks[next_mark].tick < bar.start + bar.length;
             ++next_mark) {
            Mark mark = marks[next_mark].mark;
            mark.position =
                marks[next_mark].tick > bar.start ? marks[next_mark].tick - bar.start : 0;
            m.marks.push_back(std::move(mark));
        }
        emit(m);
    }
}

}  // namespace fretloom::musicxml
