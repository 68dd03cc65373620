#include "engine/write/musicxml_part.h"

#include <algorithm>
#include <array>

#include "engine/arrange/written_value.h"
#include "engine/tuning.h"

namespace fretloom::musicxml {

// A chord of one voice: notes that start and end together.
struct VoiceChord {
    Units onset = 0;
    Units end = 0;
    uint32_t first = 0;  // in Voices::notes
    uint32_t count = 0;
};

struct PartVoices::Voices {
    std::array<std::vector<VoiceChord>, kVoices> chords;
    std::vector<ChordNote> notes;
};

namespace {

using Voices = PartVoices::Voices;

// A voice still sounding at `t` gives way to the next chord, rather than a second voice
// being opened, when less than half of its chord is left (a note held a little longer
// than written, as players do).
bool may_cut(const VoiceChord& last, Units t) {
    return last.onset < t && last.end > t && 2 * (last.end - t) <= last.end - last.onset;
}

// The notes starting at one moment, grouped by their end: each group a chord.
struct Group {
    Units end;
    int top;
    std::vector<ChordNote> notes;
};

// Whether `note` may join the chord: a chord has one note a string, and one of a pitch
// (readers fold a unison played on two strings into one string and fret).
bool fits_chord(const Group& g, const ChordNote& note) {
    return std::none_of(g.notes.begin(), g.notes.end(), [&](const ChordNote& n) {
        return n.pitch == note.pitch || (note.string >= 0 && n.string == note.string);
    });
}

// The groups of notes[from, to) into `groups`, whose storage (and that of each group's
// notes) is kept from moment to moment; `used` says how many there are.
void groups_of(const std::vector<PartNote>& notes, std::size_t from, std::size_t to,
               std::vector<Group>& groups, std::size_t& used) {
    used = 0;
    for (std::size_t i = from; i < to; ++i) {
        // Two notes the grid writes at one moment may lie on one string (played a little
        // apart), or be a unison on two strings: they go into different chords.
        const auto end = groups.begin() + static_cast<std::ptrdiff_t>(used);
        auto it = std::find_if(groups.begin(), end, [&](const Group& g) {
            return g.end == notes[i].end && fits_chord(g, notes[i].note);
        });
        if (it == end) {
            if (used == groups.size()) groups.emplace_back();
            it = groups.begin() + static_cast<std::ptrdiff_t>(used++);
            it->end = notes[i].end;
            it->top = notes[i].note.pitch;
            it->notes.clear();
        }
        it->top = std::max<int>(it->top, notes[i].note.pitch);
        it->notes.push_back(notes[i].note);
    }
    // The chord with the highest note first: it takes the first free voice.
    std::sort(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(used),
              [](const Group& a, const Group& b) { return a.top > b.top; });
}

// Puts the notes starting at one moment (notes[from, to)) into voices; `groups` is room
// kept from moment to moment.
void assign_moment(const std::vector<PartNote>& notes, std::size_t from, std::size_t to,
                   Voices& voices, std::vector<Group>& groups) {
    std::size_t used = 0;
    groups_of(notes, from, to, groups, used);
    const Units t = notes[from].onset;
    std::array<Group*, kVoices> chord_of{};  // each voice's chord of this moment
    for (std::size_t g = 0; g < used; ++g) {
        Group& group = groups[g];
        int voice = -1;
        for (int v = 0; v < kVoices && voice < 0; ++v) {
            const auto& list = voices.chords[v];
            if (!chord_of[v] && (list.empty() || list.back().end <= t)) voice = v;
        }
        if (voice < 0 && !chord_of[0] && may_cut(voices.chords[0].back(), t)) {
            voices.chords[0].back().end = t;
            voice = 0;
        }
        if (voice < 0) {
            // Every voice is busy: the notes join this moment's chord of the first voice
            // that has one, which then ends with its shortest note; else they cut the
            // first voice's note short.
            Group* into = nullptr;
            for (int v = 0; v < kVoices && !into; ++v) into = chord_of[v];
            if (into) {
                into->end = std::min(into->end, group.end);
                into->notes.insert(into->notes.end(), group.notes.begin(), group.notes.end());
                continue;
            }
            voices.chords[0].back().end = t;
            voice = 0;
        }
        chord_of[voice] = &group;
    }
    for (int v = 0; v < kVoices; ++v) {
        if (!chord_of[v]) continue;
        std::vector<ChordNote>& sorted = chord_of[v]->notes;
        // Lowest first, as a chord is read.
        std::sort(sorted.begin(), sorted.end(),
                  [](const ChordNote& a, const ChordNote& b) { return a.pitch < b.pitch; });
        voices.chords[v].push_back(VoiceChord{t, chord_of[v]->end,
                                              static_cast<uint32_t>(voices.notes.size()),
                                              static_cast<uint32_t>(sorted.size())});
        voices.notes.insert(voices.notes.end(), sorted.begin(), sorted.end());
    }
}

// Whether the notes starting at one moment (notes[from, to)) are one chord: all end
// together, no two of a pitch or on a string (as most moments are, and as groups_of then
// finds them). Larger moments are left to assign_moment.
bool one_chord(const std::vector<PartNote>& notes, std::size_t from, std::size_t to) {
    constexpr std::size_t kLargest = 8;
    if (to - from > kLargest) return false;
    for (std::size_t i = from + 1; i < to; ++i) {
        if (notes[i].end != notes[from].end) return false;
        for (std::size_t j = from; j < i; ++j)
            if (notes[j].note.pitch == notes[i].note.pitch ||
                (notes[i].note.string >= 0 && notes[j].note.string == notes[i].note.string))
                return false;
    }
    return true;
}

// assign_moment for one chord: into the first voice free, else the first voice, whose
// note it cuts short; lowest note first.
void assign_chord(const std::vector<PartNote>& notes, std::size_t from, std::size_t to,
                  Voices& voices) {
    const Units t = notes[from].onset;
    int voice = 0;
    while (voice < kVoices && !voices.chords[voice].empty() && voices.chords[voice].back().end > t)
        ++voice;
    if (voice == kVoices) {
        voices.chords[0].back().end = t;
        voice = 0;
    }
    const std::size_t first = voices.notes.size();
    for (std::size_t i = from; i < to; ++i) {
        voices.notes.push_back(notes[i].note);
        // The pitches differ: an insertion keeps the chord sorted as std::sort would.
        for (std::size_t k = voices.notes.size() - 1;
             k > first && voices.notes[k - 1].pitch > voices.notes[k].pitch; --k)
            std::swap(voices.notes[k - 1], voices.notes[k]);
    }
    voices.chords[voice].push_back(VoiceChord{t, notes[from].end, static_cast<uint32_t>(first),
                                              static_cast<uint32_t>(to - from)});
}

// Note types by their plain value in units, a whole note first.
constexpr Units kTypeBase[kNoteTypes] = {192, 96, 48, 24, 12, 6, 3};

}  // namespace

// The tuplet brackets of one voice in a measure: three triplet values of one kind.
struct TupletMarks {
    std::vector<Event>* events;
    uint64_t sum = 0;
    uint64_t group = 0;  // 0: no bracket open

    void add(Event& event) {
        if (!event.triplet) return close_before(event);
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
    // Closes an open bracket on the event before `next` (the last one added).
    void close_before(Event& next) {
        if (group == 0) return;
        (&next - 1)->tuplet |= kTupletStop;
        group = 0;
    }
    void close() {
        if (group == 0 || events->empty()) return;
        events->back().tuplet |= kTupletStop;
        group = 0;
    }
};

namespace {

// The note type, dots and triplet of a written length; a length no symbol draws (finer
// than a 64th's triplet) shows as a 64th, its duration still exact.
void set_symbol(Event& event, Units length) {
    event.type = kNoteTypes - 1;
    const std::optional<NoteSymbol> symbol = note_symbol(length);
    if (!symbol) return;
    for (int t = 0; t < kNoteTypes; ++t)
        if (kTypeBase[t] == symbol->base) event.type = static_cast<int8_t>(t);
    event.dots = static_cast<uint8_t>(symbol->dots);
    event.triplet = symbol->triplet;
}

}  // namespace

PartVoices::PartVoices(std::vector<PartNote>& notes, SpareVoices* spare)
    : voices_(spare ? spare->take() : std::make_unique<Voices>()), spare_(spare) {
    try {
        assign(notes);
    } catch (...) {
        if (spare_) spare_->put(std::move(voices_));
        throw;
    }
}

void PartVoices::assign(std::vector<PartNote>& notes) {
    for (auto& chords : voices_->chords) chords.clear();
    voices_->notes.clear();
    // Every note goes into a voice, most chords into the first.
    voices_->notes.reserve(notes.size());
    voices_->chords[0].reserve(notes.size());
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::array<std::size_t, kMaxStrings> on_string;
    on_string.fill(kNone);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const int s = notes[i].note.string;
        if (s < 0 || s >= kMaxStrings) continue;
        if (on_string[s] != kNone) {
            PartNote& before = notes[on_string[s]];
            if (before.onset < notes[i].onset && before.end > notes[i].onset)
                before.end = notes[i].onset;
        }
        on_string[s] = i;
    }
    std::vector<Group> groups;
    for (std::size_t from = 0; from < notes.size();) {
        std::size_t to = from + 1;
        while (to < notes.size() && notes[to].onset == notes[from].onset) ++to;
        if (one_chord(notes, from, to))
            assign_chord(notes, from, to, *voices_);
        else
            assign_moment(notes, from, to, *voices_, groups);
        from = to;
    }
}

PartVoices::~PartVoices() {
    if (spare_) spare_->put(std::move(voices_));
}

SpareVoices::SpareVoices() = default;
SpareVoices::~SpareVoices() = default;

std::unique_ptr<PartVoices::Voices> SpareVoices::take() {
    std::unique_lock<std::mutex> lock(mutex_);
    returned_.wait(lock, [&] { return lent_ < kLent; });
    std::unique_ptr<PartVoices::Voices> storage;
    for (auto& kept : storage_)
        if (kept) {
            storage = std::move(kept);
            break;
        }
    if (!storage) storage = std::make_unique<PartVoices::Voices>();
    ++lent_;
    return storage;
}

void SpareVoices::put(std::unique_ptr<PartVoices::Voices> storage) noexcept {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --lent_;
        for (auto& kept : storage_)
            if (!kept) {
                kept = std::move(storage);
                break;
            }
    }
    returned_.notify_one();
}

std::size_t PartVoices::skip(const PartBar& bar, bool last, const std::vector<TimedMark>& marks,
                             LayoutPosition& at) const {
    // As fill_voice() goes: past every chord that ends in the bar, up to one that goes on.
    const Units bar_end = bar.start + bar.length;
    std::size_t passed = 0;
    for (int v = 0; v < kVoices; ++v) {
        const auto& chords = voices_->chords[v];
        std::size_t& next = at.chord[v];
        const std::size_t from = next;
        while (next < chords.size() && chords[next].onset < bar_end && chords[next].end <= bar_end)
            ++next;
        passed += next - from;
    }
    while (at.mark < marks.size() && (last || marks[at.mark].at < bar_end)) ++at.mark;
    return passed;
}

// The events of voice `v` in `bar`, into `m`.
void MeasureLayout::fill_voice(int v, const PartBar& bar, Measure& m) {
    const auto& chords = voices_.voices_->chords[v];
    std::size_t& next = at_.chord[v];
    const Units bar_end = bar.start + bar.length;
    const bool plays = next < chords.size() && chords[next].onset < bar_end;
    if (!plays) {
        if (v == 0) m.voices[0].push_back(Event{0, bar.length * scale_});  // a measure's rest
        return;
    }
    TupletMarks tuplets{&m.voices[v]};
    Units at = bar.start;
    for (; next < chords.size() && chords[next].onset < bar_end; ++next) {
        const VoiceChord& chord = chords[next];
        const Units from = std::max(chord.onset, bar.start);
        if (from > at) add_values(m, v, bar, at, from - at, nullptr, 0, tuplets);
        const Units to = std::min(chord.end, bar_end);
        const uint8_t tie =
            (from > chord.onset ? kTieStop : kTieNone) | (to < chord.end ? kTieStart : kTieNone);
        add_values(m, v, bar, from, to - from, &chord, tie, tuplets);
        at = to;
        if (chord.end > bar_end) break;  // goes on in the next measure
    }
    if (at < bar_end) add_values(m, v, bar, at, bar_end - at, nullptr, 0, tuplets);
    tuplets.close();
}

namespace {

// A length's tied values with their symbols, as tied_values() and set_symbol() give them,
// kept per thread for lengths under two whole notes (nearly all) of few values.
struct TiedLength {
    static constexpr Units kLongest = 2 * kUnitsPerWhole;
    static constexpr std::size_t kMost = 4;
    uint8_t count;  // 0: not worked out, or more than kMost
    struct Value {
        uint16_t units;
        int8_t type;
        uint8_t dots;
        bool triplet;
    } values[kMost];
};

}  // namespace

// [at, at + length) of `chord` (null: a rest) as tied values.
void MeasureLayout::add_values(Measure& m, int v, const PartBar& bar, Units at, Units length,
                               const VoiceChord* chord, uint8_t tie, TupletMarks& tuplets) {
    thread_local TiedLength tied[TiedLength::kLongest];
    TiedLength* const known = length < TiedLength::kLongest ? &tied[length] : nullptr;
    std::vector<Units>& values = values_;
    if (known && known->count) {
        values.resize(known->count);
        for (std::size_t i = 0; i < known->count; ++i) values[i] = known->values[i].units;
    } else {
        tied_values(length, values);
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        Event event{(at - bar.start) * scale_, values[i] * scale_};
        if (known && known->count) {
            event.type = known->values[i].type;
            event.dots = known->values[i].dots;
            event.triplet = known->values[i].triplet;
        } else {
            set_symbol(event, values[i]);
            if (known && values.size() <= TiedLength::kMost) {
                known->values[i] = {static_cast<uint16_t>(values[i]), event.type, event.dots,
                                    event.triplet};
                if (i + 1 == values.size()) known->count = static_cast<uint8_t>(values.size());
            }
        }
        if (chord) {
            event.tie = static_cast<uint8_t>((i > 0 ? kTieStop : tie & kTieStop) |
                                             (i + 1 < values.size() ? kTieStart : tie & kTieStart));
            event.first_note = static_cast<uint32_t>(m.notes.size());
            event.notes = static_cast<uint16_t>(chord->count);
            // A tied continuation repeats the notes without their bend.
            const bool attack = !(event.tie & kTieStop);
            for (uint32_t k = 0; k < chord->count; ++k) {
                ChordNote note = voices_.voices_->notes[chord->first + k];
                if (!attack) note.bend = 0, note.release = false;
                m.notes.push_back(note);
            }
        }
        m.voices[v].push_back(event);
        tuplets.add(m.voices[v].back());
        at += values[i];
    }
}

void MeasureLayout::lay_out(const PartBar& bar, const PartBar* previous, uint64_t index, bool last,
                            const std::vector<TimedMark>& marks, const PartSetup& setup,
                            Measure& m) {
    m.clear_music();
    m.number = bar.number ? bar.number : index + 1;
    m.length = bar.length * scale_;
    m.setup = index == 0 ? &setup : nullptr;
    m.show_meter = !previous || !(bar.meter == previous->meter);
    m.meter = bar.meter;
    m.show_key = !previous || !(bar.key == previous->key);
    m.key = bar.key;
    for (int v = 0; v < kVoices; ++v) fill_voice(v, bar, m);
    for (; at_.mark < marks.size() && (last || marks[at_.mark].at < bar.start + bar.length);
         ++at_.mark) {
        Mark mark = marks[at_.mark].mark;
        const Units at =
            std::min(std::max(marks[at_.mark].at, bar.start), bar.start + bar.length - 1);
        mark.position = (at - bar.start) * scale_;
        m.marks.push_back(std::move(mark));
    }
}

void lay_out_part(std::vector<PartNote>& notes, const std::vector<TimedMark>& marks,
                  uint64_t bar_count, const std::function<PartBar(uint64_t)>& bar_at,
                  uint32_t divisions_per_unit, const PartSetup& setup,
                  const std::function<void(const Measure&)>& emit) {
    const PartVoices voices(notes);
    MeasureLayout layout(voices, divisions_per_unit, {});
    Measure m;
    PartBar previous;
    for (uint64_t b = 0; b < bar_count; ++b) {
        const PartBar bar = bar_at(b);
        layout.lay_out(bar, b == 0 ? nullptr : &previous, b, b + 1 == bar_count, marks, setup, m);
        emit(m);
        previous = bar;
    }
}

}  // namespace fretloom::musicxml
