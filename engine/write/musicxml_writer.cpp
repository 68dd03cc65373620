#include "engine/write/musicxml_writer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <numeric>
#include <system_error>
#include <thread>

#include <pugixml.hpp>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/arrange/chord_names.h"
#include "engine/arrange/time_model.h"
#include "engine/pitch_names.h"
#include "engine/place/playable/playable_fingering.h"
#include "engine/utf8.h"
#include "engine/write/column_notes.h"
#include "engine/write/musicxml_measure.h"
#include "engine/write/ordered_output.h"

namespace fretloom {

namespace {

using musicxml::Mark;
using musicxml::MarkKind;

// Hands pugixml's output to the report's buffered writer.
class OutWriter final : public pugi::xml_writer {
public:
    explicit OutWriter(ReportWriter& out) : out_(out) {}
    void write(const void* data, std::size_t size) override {
        out_.put(static_cast<const char*>(data), size);
    }

private:
    ReportWriter& out_;
};

// Prints `doc`'s elements, one a line as the measures are written, without a declaration.
void print(ReportWriter& out, const pugi::xml_document& doc) {
    OutWriter writer(out);
    doc.print(writer, "", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
}

// A text from the file for an element: Latin-1 read as UTF-8, control characters as
// blanks (XML 1.0 cannot hold those below 0x20 at all, and DEL and 0x80 to 0x9F are
// blanked as in ASCII tab). pugixml escapes the rest.
std::string file_text(std::string text) {
    for (char& ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) ch = ' ';
    }
    return utf8_from_latin1(text);
}

// The blocks that become parts: those with notes; when none has any, every block that
// names a track (a score needs a part, however empty).
bool is_part(const TrackBlock& block, bool any_notes) {
    return block.index >= 0 && block.track && (!any_notes || !block.track->atoms.empty());
}

// The instrument the strings make. Notation programs choose their staff setup by this name
// (one of them takes a TAB staff's tuning only from a guitar's or a bass's part, and
// refingers every note otherwise), so it names the kind of instrument, not the track.
const char* instrument_name(const Tuning& tuning) {
    int lowest = 127;
    for (int s = 0; s < tuning.strings; ++s) lowest = std::min<int>(lowest, tuning.open[s]);
    constexpr int kC2 = 36;
    return tuning.strings <= 5 && lowest < kC2 ? "Bass Guitar" : "Guitar";
}

musicxml::KeySignature key_of(const KeySignatureEvent& key) { return {key.fifths, key.minor}; }

// The size from which glibc maps a block of its own (its default, fixed).
constexpr int kMappedBlock = 128 * 1024;

// A silence longer than this many bars in every part is written as one measure, and a
// note is held for at most this many whole notes: no music waits or rings that long, and
// a file's gap or an unreleased note could otherwise make millions of measures.
constexpr uint64_t kLongestSilence = 64;
constexpr Units kLongestHeld = 64 * kUnitsPerWhole;

// The bars from `bar` on that a long silence makes one measure: how many (1: the bar
// alone, sounding or in a short rest).
uint64_t silence_from(const std::vector<std::pair<uint64_t, uint64_t>>& sounding, uint64_t bar,
                      uint64_t bars) {
    const auto next = std::upper_bound(
        sounding.begin(), sounding.end(), bar,
        [](uint64_t b, const std::pair<uint64_t, uint64_t>& run) { return b < run.first; });
    if (next != sounding.begin() && std::prev(next)->second >= bar) return 1;
    const uint64_t until = next == sounding.end() ? bars : next->first;
    return until - bar > kLongestSilence ? until - bar : 1;
}

// What the pass before the first part keeps of a track as its notes are timed: the latest
// written end and, for a part, the notes' times packed and the bars where they sound, as
// runs (first, last) in order of their first.
class FirstLook final : public WrittenNoteSink {
public:
    FirstLook(const Meter& meter, bool part, std::size_t notes) : meter_(meter), part_(part) {
        if (part) packed.start(notes);
    }

    Units furthest = 0;
    // (Each worker's own while it times a track: storage of the workers side by side, as
    // the writer's vectors of them are, would share the processors' cache lines.)
    PackedTime packed;
    std::vector<std::pair<uint64_t, uint64_t>> runs;

    void take(const WrittenNote& w) override {
        furthest = std::max(furthest, w.start + w.length);
        if (!part_) return;
        packed.add(w);
        const uint64_t first = bar_at(w.start, onset_bar_);
        const uint64_t last = bar_at(w.start + std::min(w.length, kLongestHeld) - 1, end_bar_);
        // Notes come mostly in order: a run grows at its end.
        if (!runs.empty() && first <= runs.back().second + 1 && first >= runs.back().first)
            runs.back().second = std::max(runs.back().second, last);
        else
            runs.push_back({first, last});
    }

private:
    // The bar holding `unit`, `bar` the one found last.
    uint64_t bar_at(Units unit, Meter::BarSpan& bar) const {
        if (unit < bar.unit || unit - bar.unit >= bar.units) bar = meter_.bar_span_at(unit);
        return bar.index;
    }

    const Meter& meter_;
    const bool part_;
    Meter::BarSpan onset_bar_{0, 0, 0};
    Meter::BarSpan end_bar_{0, 0, 0};
};

}  // namespace

MusicXmlWriter::MusicXmlWriter(ReportWriter& out, const RunSettings& settings)
    : out_(out),
      show_chord_(settings.show_chord != 0),
      threads_(settings.threads > 0 ? static_cast<unsigned>(settings.threads) : default_threads()) {
#ifdef __GLIBC__
    // Blocks of an eighth of a megabyte and more (a track's timing, the notes of a part, the
    // stretches' texts) are mapped and given back whole. Left to itself, glibc raises that
    // bound to the size of the first such block freed and keeps the later ones in the
    // threads' heaps: some 20 MB more at the peak at a million notes.
    mallopt(M_MMAP_THRESHOLD, kMappedBlock);
#endif
}

void MusicXmlWriter::begin_file(const FileInfo& file) {
    tuning_ = file.tuning;
    time_ = file.time;
    // The file's ticks a quarter, or the least multiple of them that counts every written
    // value (48 units a quarter) in whole divisions.
    const uint32_t quarter = time_ ? time_->division() : 1;
    setup_.divisions = std::lcm(quarter, static_cast<uint32_t>(kUnitsPerQuarter));
    divisions_per_unit_ = setup_.divisions / static_cast<uint32_t>(kUnitsPerQuarter);
    setup_.open_strings.assign(tuning_.open.begin(), tuning_.open.begin() + tuning_.strings);
    setup_.capo = tuning_.capo;
    any_notes_ = false;
    if (file.blocks)
        for (const TrackBlock& block : *file.blocks)
            any_notes_ |= block.index >= 0 && block.track && !block.track->atoms.empty();

    out_.put(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
        "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
        "<score-partwise version=\"4.0\">\n");
    find_sounding_bars(file);
    write_part_list(file);
    // From here on the output is written by output_'s thread.
    output_ = std::make_unique<OrderedOutput>(out_, threads_);
}

void MusicXmlWriter::write_part_list(const FileInfo& file) {
    pugi::xml_document doc;
    pugi::xml_node identification = doc.append_child("identification");
    pugi::xml_node encoding = identification.append_child("encoding");
    encoding.append_child("software").text().set("FRETLOOM");
    pugi::xml_node list = doc.append_child("part-list");
    int part = 0;
    if (file.blocks)
        for (const TrackBlock& block : *file.blocks) {
            if (!is_part(block, any_notes_)) continue;
            const std::string id = "P" + std::to_string(++part);
            const track_node& track = *block.track;
            std::string name = file_text(track.file_text(TrackText::track_name));
            if (name.empty()) name = "Track " + std::to_string(block.index + 1);
            pugi::xml_node score_part = list.append_child("score-part");
            score_part.append_attribute("id") = id.c_str();
            score_part.append_child("part-name").text().set(name.c_str());
            pugi::xml_node instrument = score_part.append_child("score-instrument");
            instrument.append_attribute("id") = (id + "-I1").c_str();
            instrument.append_child("instrument-name").text().set(instrument_name(tuning_));
            pugi::xml_node midi = score_part.append_child("midi-instrument");
            midi.append_attribute("id") = (id + "-I1").c_str();
            const int channel = block.channel >= 0    ? block.channel
                                : track.atoms.empty() ? 0
                                                      : track.atoms[0].channel;
            midi.append_child("midi-channel").text().set(channel + 1);
            if (track.program >= 0) midi.append_child("midi-program").text().set(track.program + 1);
        }
    if (part == 0) {
        // A file without a track still makes a score: one part of silent measures.
        pugi::xml_node score_part = list.append_child("score-part");
        score_part.append_attribute("id") = "P1";
        score_part.append_child("part-name");
    }
    print(out_, doc);
}

void MusicXmlWriter::begin_track(const TrackBlock& block) {
    track_ = is_part(block, any_notes_) ? block.track : nullptr;
    timed_ = false;
    if (track_)
        if (auto it = packed_index_.find(track_); it != packed_index_.end()) {
            written_.resize(packed_count_[it->second]);
            packed_[it->second].unpack(written_);
            timed_ = true;
        }
    notes_.clear();
    notes_.reserve(written_.size());  // a note a note: no chain of growing blocks
    marks_.clear();
}

void MusicXmlWriter::column(const Column& column, const atom_node* atoms,
                            const PlacedColumn& placed) {
    if (!timed_) return;
    const std::vector<WrittenNote>& written = written_;
    chord_pitches_.clear();
    for (uint32_t k = 0; k < column.count && k < placed.notes.size(); ++k) {
        const NotePlacement& placement = placed.notes[k];
        const uint32_t index = column.first + k;
        if (index >= written.size()) break;
        const WrittenNote& w = written[index];
        musicxml::PartNote note;
        note.onset = w.start;
        note.end = w.start + std::min(w.length, kLongestHeld);
        note.note.bend = w.bend;
        note.note.release = w.bend_released;
        if (placement.string >= 0) {
            note.note.pitch = static_cast<int16_t>(sounding_pitch(tuning_, placement));
            note.note.string = placement.string;
            note.note.fret = placement.fret;
            if (show_chord_) chord_pitches_.push_back(note.note.pitch);
        } else {
            note.note.pitch = atoms[index].note;
            Mark mark;
            mark.staff = 2;
            mark.text =
                pitch_name(note.note.pitch) + " not on the tab: " + unplaced_reason(placement.why);
            marks_.push_back({w.start, std::move(mark)});
        }
        notes_.push_back(note);
    }
    if (!show_chord_ || chord_pitches_.empty() || column.first >= written.size()) return;
    const KeySignatureEvent key = time_->key_at(column.tick);
    std::string name = chord_name_of_pitches(chord_pitches_, key.fifths, key.minor);
    if (name.empty()) return;
    Mark mark;
    mark.kind = MarkKind::harmony;
    mark.text = std::move(name);
    marks_.push_back({written[column.first].start, std::move(mark)});
}

void MusicXmlWriter::end_track() {
    if (!track_) return;
    write_part();
    track_ = nullptr;
    timed_ = false;
}

void MusicXmlWriter::write_part() {
    // Tempo changes stand in every part, over its first staff.
    std::vector<musicxml::TimedMark> marks;
    if (time_)
        for (const TempoChange& change : time_->tempos()) {
            if (change.usec_per_quarter == 0) continue;
            Mark mark;
            mark.kind = MarkKind::tempo;
            mark.quarters_per_minute = 60e6 / change.usec_per_quarter;
            marks.push_back(
                {static_cast<Units>(std::llround(time_->meter().units_at(change.tick))), mark});
        }
    // The notes come in order of onset but where the grid writes a later column earlier.
    const auto by_onset = [](const musicxml::PartNote& a, const musicxml::PartNote& b) {
        return a.onset < b.onset;
    };
    if (!std::is_sorted(notes_.begin(), notes_.end(), by_onset))
        std::stable_sort(notes_.begin(), notes_.end(), by_onset);
    marks.insert(marks.end(), marks_.begin(), marks_.end());
    std::stable_sort(
        marks.begin(), marks.end(),
        [](const musicxml::TimedMark& a, const musicxml::TimedMark& b) { return a.at < b.at; });

    const std::string open = "<part id=\"P" + std::to_string(++part_) + "\"";
    const uint64_t count = measure_count();
    if (count == 0) {
        output_->add_text(open + "/>\n");
        return;
    }
    output_->add_text(open + ">\n");
    write_measures(count, std::move(marks));
    output_->add_text("</part>\n");
}

void MusicXmlWriter::write_measures(uint64_t count, std::vector<musicxml::TimedMark> marks) {
    // The measures go out in stretches of about kStretch chords (some hundred kilobytes),
    // each laid out and written on a worker from where the walk over the bars found it to
    // begin, and put out in order; the part's voices and marks stay while any is due.
    constexpr std::size_t kStretch = 256;
    constexpr std::size_t kStretchBars = 64;
    struct Part {
        Part(std::vector<musicxml::PartNote>& notes, std::vector<musicxml::TimedMark> m,
             musicxml::SpareVoices& spare)
            : voices(notes, &spare), marks(std::move(m)) {}
        const musicxml::PartVoices voices;
        const std::vector<musicxml::TimedMark> marks;
    };
    const auto part = std::make_shared<const Part>(notes_, std::move(marks), spare_);
    struct Stretch {
        uint64_t first = 0;  // the part's bar index of bars[0]
        std::vector<musicxml::PartBar> bars;
        musicxml::PartBar previous;  // the bar before bars[0], when first > 0
        musicxml::LayoutPosition at;
    };
    auto queue = [&](Stretch stretch) {
        output_->add([part, this, count, stretch = std::move(stretch)](ReportWriter& out) {
            XmlStream xml(out);
            musicxml::MeasureLayout layout(part->voices, divisions_per_unit_, stretch.at);
            musicxml::Measure m;
            for (std::size_t i = 0; i < stretch.bars.size(); ++i) {
                const uint64_t index = stretch.first + i;
                const musicxml::PartBar* previous = i > 0       ? &stretch.bars[i - 1]
                                                    : index > 0 ? &stretch.previous
                                                                : nullptr;
                layout.lay_out(stretch.bars[i], previous, index, index + 1 == count, part->marks,
                               setup_, m);
                musicxml::append_measure(xml, m);
            }
        });
    };
    Stretch stretch;
    musicxml::LayoutPosition at;
    std::size_t work = 0;
    uint64_t next_bar = 0;
    for (uint64_t b = 0; b < count; ++b) {
        stretch.bars.push_back(measure(b, next_bar));
        work += 1 + part->voices.skip(stretch.bars.back(), b + 1 == count, part->marks, at);
        if (work < kStretch && stretch.bars.size() < kStretchBars && b + 1 < count) continue;
        Stretch next;
        next.first = b + 1;
        next.previous = stretch.bars.back();
        next.at = at;
        queue(std::move(stretch));
        stretch = std::move(next);
        work = 0;
    }
}

void MusicXmlWriter::find_sounding_bars(const FileInfo& file) {
    sounding_.clear();
    packed_.clear();
    packed_count_.clear();
    packed_index_.clear();
    bars_ = time_ ? time_->meter().bar_count() : 1;
    if (!time_ || !file.blocks) return;
    // Every track is timed here, before the first part, for where the parts sound and how
    // many bars the piece has, and what the parts take of their notes' times is kept,
    // packed. Tracks time apart from each other: the threads share the model, each timing
    // a track at a time into storage of its own. A thread holds some 16 bytes a note of
    // the track it times, and hands on only what it keeps.
    std::vector<const track_node*> timed;  // each track once
    std::vector<bool> parts;               // whether some block makes it a part
    packed_index_.clear();
    for (const TrackBlock& block : *file.blocks) {
        if (!block.track) continue;
        const auto [it, added] = packed_index_.try_emplace(block.track, timed.size());
        if (added) {
            timed.push_back(block.track);
            parts.push_back(false);
        }
        if (is_part(block, any_notes_)) parts[it->second] = true;
    }
    packed_.assign(timed.size(), PackedTime());
    packed_count_.assign(timed.size(), 0);
    std::vector<std::vector<std::pair<uint64_t, uint64_t>>> runs(timed.size());
    std::vector<Units> furthest(timed.size(), 0);
    const std::size_t workers =
        std::max<std::size_t>(1, std::min<std::size_t>(threads_, timed.size()));
    std::atomic<std::size_t> next{0};
    std::vector<std::exception_ptr> failed(workers);
    auto work = [&](std::size_t worker) {
        try {
            TimingRoom room;
            for (std::size_t i = next++; i < timed.size(); i = next++) {
                FirstLook look(time_->meter(), parts[i], timed[i]->atoms.size());
                if (!time_->time_apart(timed[i], look, room)) continue;
                furthest[i] = look.furthest;
                if (!parts[i]) continue;
                look.packed.finish();
                packed_[i] = std::move(look.packed);
                runs[i] = std::move(look.runs);
                packed_count_[i] = timed[i]->atoms.size();
            }
        } catch (...) {
            failed[worker] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t w = 1; w < workers; ++w) {
        try {
            threads.emplace_back(work, w);
        } catch (const std::system_error&) {
            break;  // the tracks of the threads not started are timed by the others
        }
    }
    work(0);
    for (std::thread& thread : threads) thread.join();
    for (const std::exception_ptr& e : failed)
        if (e) std::rethrow_exception(e);
    // The bars hold every written note.
    Meter meter = time_->meter();
    for (Units end : furthest) meter.cover(end);
    bars_ = meter.bar_count();
    for (const auto& track_runs : runs)
        sounding_.insert(sounding_.end(), track_runs.begin(), track_runs.end());
    std::sort(sounding_.begin(), sounding_.end());
    std::vector<std::pair<uint64_t, uint64_t>> merged;
    for (const auto& run : sounding_) {
        if (!merged.empty() && run.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, run.second);
        else
            merged.push_back(run);
    }
    sounding_ = std::move(merged);
}

uint64_t MusicXmlWriter::measure_count() const {
    if (!time_) return 1;
    const uint64_t bars = bars_;
    uint64_t count = 0;
    for (uint64_t bar = 0; bar < bars; ++count) bar += silence_from(sounding_, bar, bars);
    return count;
}

musicxml::PartBar MusicXmlWriter::measure(uint64_t, uint64_t& next_bar) const {
    if (!time_) return musicxml::PartBar{0, kUnitsPerWhole, {}, {}, 1};
    const uint64_t bars = bars_;
    const uint64_t span = silence_from(sounding_, next_bar, bars);
    const Bar first = time_->bar(next_bar);
    const Bar last = span == 1 ? first : time_->bar(next_bar + span - 1);
    musicxml::PartBar out{first.unit,
                          last.unit + last.units - first.unit,
                          {first.numerator, first.denominator},
                          key_of(time_->key_at(first.tick)),
                          next_bar + 1};
    next_bar += span;
    return out;
}

void MusicXmlWriter::end_file() {
    if (part_ == 0) {
        notes_.clear();
        marks_.clear();
        write_part();
    }
    output_->add_text("</score-partwise>\n");
    output_->finish();
    output_.reset();
}

}  // namespace fretloom
