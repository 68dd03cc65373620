// The time model: bars from the file's meter, written values from played notes, bends.
#include "engine/arrange/time_model.h"

#include <gtest/gtest.h>
#include <iterator>
#include <thread>

#include "engine/arrange/beat_grid.h"
#include "engine/arrange/bends.h"
#include "engine/arrange/written_value.h"
#include "reading.h"
#include "support/timed_events.h"

namespace fretloom::test {
namespace {

constexpr uint32_t kQ = 96;  // ticks per quarter note in these fixtures

// Reads one track with everything the time model needs kept, and times it.
class Timed {
public:
    explicit Timed(const Bytes& track_bytes, uint16_t division = kQ)
        : reader_(MidiBuilder().header(0, 1, division).track(track_bytes).bytes()) {
        reader_.db.keep_durations(true);
        reader_.db.keep_expression(true);
        reader_.read_all();
        model_ =
            std::make_unique<TimeModel>(timing_events(reader_.db, division),
                                        std::vector<const track_node*>{&reader_.tracks().at(0)});
    }
    const TimeModel& model() const { return *model_; }
    const TrackTime& track() const { return *model_->track(&reader_.tracks().at(0)); }
    const MusicDb& db() const { return reader_.db; }
    // Each note's written value, in order.
    std::vector<std::string> values() const {
        std::vector<std::string> out;
        for (const WrittenNote& n : track().notes) out.push_back(value_fraction(n.length));
        return out;
    }
    // Each note's written onset as "bar:position" (bar from 1, position a fraction of a whole).
    std::vector<std::string> onsets() const {
        std::vector<std::string> out;
        for (const WrittenNote& n : track().notes)
            out.push_back(std::to_string(n.bar + 1) + ":" +
                          value_fraction(n.start - model_->bar(n.bar).unit));
        return out;
    }
    std::vector<std::string> meters() const {
        std::vector<std::string> out;
        for (uint64_t b = 0; b < model_->bar_count(); ++b) {
            const Bar bar = model_->bar(b);
            out.push_back(std::to_string(bar.numerator) + "/" + std::to_string(bar.denominator));
        }
        return out;
    }

private:
    Reader reader_;
    std::unique_ptr<TimeModel> model_;
};

TEST(TimeModel, WaltzBarsFollowTheTimeSignature) {
    TimedEvents e;
    e.meter(0, 3, 2);
    for (uint32_t bar = 0; bar < 4; ++bar)
        e.note(bar * 3 * kQ, 2 * kQ, 48).note(bar * 3 * kQ + 2 * kQ, kQ, 55);
    Timed t(e.track());
    EXPECT_EQ(t.meters(), (std::vector<std::string>{"3/4", "3/4", "3/4", "3/4"}));
    EXPECT_EQ(t.onsets()[6], "4:0/1");
    EXPECT_EQ(t.onsets()[7], "4:1/2");
    EXPECT_EQ(t.values()[0], "1/2");
    EXPECT_EQ(t.values()[1], "1/4");
    EXPECT_EQ(t.model().bar(1).tick, 3 * kQ);
}

TEST(TimeModel, ChangingMetersAndAnEmptyBar) {
    // 4/4, then 3/4 from bar 2, 4/4 again from bar 3; bar 4 holds nothing, bar 5 a whole note.
    const TimedEvents e = changing_meters();
    Timed t(e.track());
    EXPECT_EQ(t.meters(), (std::vector<std::string>{"4/4", "3/4", "4/4", "4/4", "4/4"}));
    EXPECT_EQ(t.onsets(), (std::vector<std::string>{"1:0/1", "2:0/1", "3:0/1", "5:0/1"}));
    EXPECT_EQ(t.values(), (std::vector<std::string>{"1/1", "3/4", "1/1", "1/1"}));
    EXPECT_TRUE(t.model().bar(1).new_meter);
    EXPECT_FALSE(t.model().bar(3).new_meter);
    EXPECT_EQ(t.model().bar(4).tick, 15 * kQ);
}

TEST(Meter, BarSpanIsTheBarHoldingTheUnit) {
    // 4/4, then 3/8 from a tick that cuts a 4/4 bar short, then 5/4.
    const Meter meter({{0, 4, 4}, {kQ * 6, 3, 8}, {kQ * 9, 5, 4}}, kQ);
    for (Units unit = 0; unit < 40 * kUnitsPerQuarter; ++unit) {
        SCOPED_TRACE(unit);
        const Bar bar = meter.bar(meter.bar_at_unit(unit));
        const Meter::BarSpan span = meter.bar_span_at(unit);
        EXPECT_EQ(span.index, bar.index);
        EXPECT_EQ(span.unit, bar.unit);
        EXPECT_EQ(span.units, bar.units);
    }
}

TEST(BeatGrid, TheSnappedOnsetsAreEachOnsetsSnap) {
    // 3/4 then 5/8: triplets, sixteenths a little off, points halfway between two grid
    // points, an onset at a bar line; then a clock that wrapped (onsets out of order);
    // chords (onsets repeated), also on either side of a beat's end.
    const Meter meter({{0, 3, 4}, {kQ * 6, 5, 8}}, kQ);
    const std::vector<std::vector<double>> cases = {
        {0, 16.2, 31.9, 48, 60.5, 72, 84, 96.00000000001, 143.999, 144, 150, 162, 171, 180},
        {0, 6, 12, 18, 24, 30, 36, 42, 47.5, 47.9999999999, 48},
        {288, 300.5, 312, 330, 336, 359},
        {100, 20, 30, 500, 4, 4, 96},
        {0, 0, 0, 16.2, 16.2, 47.9999999999, 47.9999999999, 48, 48, 60.5, 60.5, 60.5, 71},
        {},
    };
    for (const std::vector<double>& onsets : cases) {
        std::vector<Units> snapped;
        const BeatGrid grid(meter, onsets, &snapped);
        const BeatGrid plain(meter, onsets);
        ASSERT_EQ(snapped.size(), onsets.size());
        for (std::size_t k = 0; k < onsets.size(); ++k) {
            SCOPED_TRACE(onsets[k]);
            EXPECT_EQ(snapped[k], plain.snap(onsets[k]));
        }
    }
}

TEST(PackedTime, EveryNoteComesBackAsItWasPacked) {
    // Onsets forward and back (a wrapped clock) by steps of one to ten bytes, lengths as
    // long as 64 bits hold, bent and released notes; packed whole, and a note at a time
    // from room for far fewer notes than come.
    std::vector<WrittenNote> notes;
    const Units big[] = {0, 1, 127, 128, 16383, 16384, Units{1} << 35, Units{1} << 62, ~Units{0}};
    Units start = 0;
    for (int round = 0; round < 4; ++round)
        for (const Units step : big) {
            WrittenNote n;
            start = round % 2 ? start - step : start + step;
            n.start = start;
            n.length = big[(&step - big + round) % std::size(big)];
            if (step == 128) n.bend = round - 1.5f;
            n.bend_released = step == 16384 && round > 1;
            notes.push_back(n);
        }
    auto same = [&](const std::vector<WrittenNote>& back) {
        ASSERT_EQ(back.size(), notes.size());
        for (std::size_t i = 0; i < notes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(back[i].start, notes[i].start);
            EXPECT_EQ(back[i].length, notes[i].length);
            EXPECT_EQ(back[i].bend, notes[i].bend);
            EXPECT_EQ(back[i].bend_released, notes[i].bend_released);
        }
    };
    PackedTime whole;
    whole.pack(notes);
    std::vector<WrittenNote> back(notes.size());
    whole.unpack(back);
    same(back);
    PackedTime one_by_one;
    one_by_one.start(1);
    for (const WrittenNote& n : notes) one_by_one.add(n);
    one_by_one.finish();
    std::vector<WrittenNote> again(notes.size());
    one_by_one.unpack(again);
    same(again);
}

TEST(Bends, AWalkAlongTheNotesFindsWhatEachNoteAlone) {
    std::vector<WheelEvent> wheel;
    for (uint32_t t = 0; t < 400; t += 7)
        wheel.push_back(
            {t, static_cast<uint8_t>(t % 3), static_cast<int16_t>((t * 37) % 8000 - 4000)});
    const std::vector<BendRangeEvent> ranges = {{0, 0, 1200}, {200, 0, 200}};
    const BendFinder bends(wheel, ranges);
    BendFinder::Walk walk;
    // Notes in time order, with overlaps, repeats, one without length and jumps back; some
    // held under one move of the wheel (bent by it, none moving during them), one after
    // another on a channel and between notes of others.
    const std::vector<std::array<uint32_t, 3>> notes = {
        {0, 0, 50},  {0, 10, 20},   {1, 14, 90},   {0, 14, 14},  {0, 22, 30},  {2, 23, 25},
        {0, 25, 40}, {2, 30, 31},   {0, 44, 60},   {0, 23, 24},  {0, 60, 300}, {0, 61, 62},
        {1, 5, 400}, {2, 250, 260}, {0, 399, 500}, {0, 500, 600}};
    for (const auto& [channel, tick, end] : notes) {
        SCOPED_TRACE(tick);
        const Bend alone = bends.of(static_cast<int>(channel), tick, end);
        const Bend walked = bends.of(static_cast<int>(channel), tick, end, walk);
        EXPECT_EQ(walked.semitones, alone.semitones);
        EXPECT_EQ(walked.released, alone.released);
    }
}

TEST(TimeModel, NoTimeSignatureIsFourFourAndATracksSilentEndKeepsItsBar) {
    TimedEvents e;
    e.note(0, kQ, 60);
    Timed t(e.track(8 * kQ));  // the track ends two bars later
    EXPECT_EQ(t.meters(), (std::vector<std::string>{"4/4", "4/4"}));
}

TEST(TimeModel, RecordedPerformanceGetsTheWrittenValues) {
    // At 120 a minute a tick is about 5 ms. Eighths, a dotted quarter, sixteenths and a
    // half note, each onset off by up to 3 ticks and each note released early.
    struct Played {
        int32_t tick;
        uint32_t length;
    };
    const Played played[] = {
        {0 + 2, 40},    {48 - 3, 41},  {96 + 1, 130}, {240 - 2, 40},  // e e q. e
        {288 + 3, 20},  {312 - 1, 19}, {336 + 2, 18}, {360 - 2, 20},  // s s s s
        {384 + 3, 170},                                               // h
        {576 - 1, 80},                                                // q then a rest
    };
    TimedEvents e;
    for (const Played& p : played) e.note(static_cast<uint32_t>(p.tick), p.length, 64);
    Timed t(e.track());
    EXPECT_EQ(t.values(), (std::vector<std::string>{"1/8", "1/8", "3/8", "1/8", "1/16", "1/16",
                                                    "1/16", "1/16", "1/2", "1/4"}));
    EXPECT_EQ(t.onsets()[3], "1:5/8");
    EXPECT_EQ(t.onsets()[8], "2:0/1");
    EXPECT_EQ(t.onsets()[9], "2:1/2");
    // The exact ticks and seconds stay beside them.
    const WrittenNote& n = t.track().notes[2];
    EXPECT_EQ(n.tick, 97u);
    EXPECT_EQ(n.duration, 130u);
    EXPECT_NEAR(t.model().seconds_at(n.tick), 97 / 192.0, 1e-9);
    EXPECT_NEAR(t.model().seconds_at(n.tick + n.duration), 227 / 192.0, 1e-9);
}

TEST(TimeModel, TripletsBesideStraightValues) {
    // Beat 1: a triplet of eighths (slightly off); beat 2: two eighths; beats 3-4: a
    // quarter-note triplet.
    TimedEvents e;
    e.note(0, 30, 60).note(33, 30, 62).note(63, 30, 64);
    e.note(96, 45, 65).note(145, 45, 67);
    e.note(192, 60, 69).note(256 + 2, 60, 71).note(320 - 1, 60, 72);
    Timed t(e.track());
    EXPECT_EQ(t.values(), (std::vector<std::string>{"1/12", "1/12", "1/12", "1/8", "1/8", "1/6",
                                                    "1/6", "1/6"}));
}

TEST(TimeModel, ChordNotesShareAMomentAndALongNoteRingsOverAMelody) {
    TimedEvents e;
    e.chord(0, kQ - 10, {48, 52, 55});
    e.note(kQ + 2, 4 * kQ, 40);  // a bass note ringing under the eighths
    e.note(kQ + 1, kQ / 2 - 5, 64).note(kQ + kQ / 2, kQ / 2, 65);
    Timed t(e.track());
    ASSERT_EQ(t.track().moments.size(), 3u);
    EXPECT_EQ(t.track().moments[0].count, 3u);
    EXPECT_EQ(value_fraction(t.track().moments[0].length), "1/4");
    EXPECT_EQ(t.track().moments[1].count, 2u);
    EXPECT_EQ(value_fraction(t.track().moments[1].length), "1/8");
    EXPECT_EQ(t.values()[3], "1/8");
    EXPECT_EQ(t.values()[4], "1/1");  // the bass keeps its own length
}

TEST(TimeModel, AStrumIsWrittenAtItsFirstNote) {
    // Four strums of a quarter each, the strings 6 ticks apart (a strum window of 20).
    TimedEvents e;
    for (uint32_t beat = 0; beat < 4; ++beat)
        for (uint32_t s = 0; s < 4; ++s)
            e.note(beat * kQ + 2 + s * 6, kQ - 20, static_cast<uint8_t>(48 + 4 * s));
    Reader r(MidiBuilder().header(0, 1, kQ).track(e.track()).bytes());
    r.db.keep_durations(true);
    r.read_all();
    const track_node& track = r.tracks().at(0);
    const TimeModel strummed(timing_events(r.db, kQ), {&track}, {20});
    const TrackTime& t = *strummed.track(&track);
    ASSERT_EQ(t.moments.size(), 4u);
    for (const Moment& m : t.moments) {
        EXPECT_EQ(m.count, 4u);
        EXPECT_EQ(value_fraction(m.length), "1/4");
        EXPECT_EQ(m.start % kUnitsPerQuarter, 0u);
    }
    // Without the window each string has an onset of its own.
    const TimeModel apart(timing_events(r.db, kQ), {&track});
    EXPECT_GT(apart.track(&track)->moments.size(), 4u);
}

TEST(TimeModel, TracksAreTimedOneAtATimeAndTheBarsHoldThemAll) {
    // Track 1 ends in bar 2; track 2 holds a note to the end of bar 6; the same as track 1
    // again, given twice.
    TimedEvents short_one;
    short_one.note(0, kQ, 60).note(5 * kQ, kQ, 62);
    TimedEvents long_one;
    long_one.note(kQ, 3 * kQ, 64).chord(2 * kQ + 3, kQ, {40, 47}).note(20 * kQ, 4 * kQ - 30, 65);
    long_one.wheel(21 * kQ, 8191);
    Reader r(
        MidiBuilder().header(1, 2, kQ).track(short_one.track()).track(long_one.track()).bytes());
    r.db.keep_durations(true);
    r.db.keep_expression(true);
    r.read_all();
    const track_node& a = r.tracks().at(0);
    const track_node& b = r.tracks().at(1);
    // Everything of a track's timing, to compare a track timed again with one timed once.
    auto lengths = [](const TrackTime& t) {
        std::vector<Units> out;
        for (const WrittenNote& n : t.notes)
            out.insert(out.end(), {n.tick, n.duration, n.start, n.length, n.bar,
                                   static_cast<Units>(n.bend * 100), n.bend_released});
        for (const Moment& m : t.moments)
            out.insert(out.end(), {m.start, m.length, m.first, m.count});
        out.insert(out.end(), t.moment_of.begin(), t.moment_of.end());
        out.push_back(t.furthest);
        return out;
    };
    const TimeModel alone_a(timing_events(r.db, kQ), {&a});
    const TimeModel alone_b(timing_events(r.db, kQ), {&b});
    // Timed apart, on two threads at once, into storage of their own: the same timing, and
    // the model (its bars) left as it was.
    const TimeModel shared(timing_events(r.db, kQ), {&a, &b});
    const uint64_t bars_before = shared.meter().bar_count();
    TrackTime apart_a;
    TrackTime apart_b;
    bool timed_a = false;
    std::thread other([&] { timed_a = shared.time_apart(&a, apart_a); });
    const bool timed_b = shared.time_apart(&b, apart_b);
    other.join();
    ASSERT_TRUE(timed_a && timed_b);
    EXPECT_EQ(shared.meter().bar_count(), bars_before);
    EXPECT_FALSE(shared.time_apart(nullptr, apart_a));
    const TimeModel both(timing_events(r.db, kQ), {&a, &b, &a});
    EXPECT_EQ(alone_a.bar_count(), 2u);
    EXPECT_EQ(both.bar_count(), 6u);  // before any track was asked for
    EXPECT_EQ(lengths(*both.track(&b)), lengths(*alone_b.track(&b)));
    EXPECT_EQ(lengths(*both.track(&a)), lengths(*alone_a.track(&a)));
    EXPECT_EQ(lengths(*both.track(&b)), lengths(*alone_b.track(&b)));  // timed again
    EXPECT_EQ(both.track(&a)->notes.size(), 2u);
    EXPECT_NE(both.track(&b)->notes.back().bend, 0);
    EXPECT_EQ(both.bar_count(), 6u);
    EXPECT_EQ(both.track(nullptr), nullptr);
    EXPECT_EQ(lengths(apart_a), lengths(*alone_a.track(&a)));
    EXPECT_EQ(lengths(apart_b), lengths(*alone_b.track(&b)));
    // Once the model has timed a track, timed apart again from what it kept.
    EXPECT_TRUE(both.time_apart(&b, apart_b));
    EXPECT_EQ(lengths(apart_b), lengths(*alone_b.track(&b)));

    // Handed on a note at a time, in order, without their bars: the same notes, both when
    // worked out (one room for both tracks) and from what the model kept.
    struct Collect final : WrittenNoteSink {
        TrackTime time;
        void take(const WrittenNote& n) override { time.notes.push_back(n); }
    };
    auto notes_but_bars = [&](const TrackTime& t) {
        TrackTime notes;
        notes.notes = t.notes;
        for (WrittenNote& n : notes.notes) n.bar = 0;
        return lengths(notes);
    };
    TimingRoom room;
    for (const track_node* track : {&b, &a, &b}) {
        Collect fresh;
        Collect kept;
        ASSERT_TRUE(shared.time_apart(track, fresh, room));
        ASSERT_TRUE(both.time_apart(track, kept, room));
        const TrackTime& once = *(track == &a ? alone_a : alone_b).track(track);
        EXPECT_EQ(notes_but_bars(fresh.time), notes_but_bars(once));
        EXPECT_EQ(notes_but_bars(kept.time), notes_but_bars(once));
    }
    Collect none;
    EXPECT_FALSE(shared.time_apart(nullptr, none, room));
    EXPECT_TRUE(none.time.notes.empty());
}

TEST(TimeModel, AShortNoteBeforeARestKeepsItsLength) {
    TimedEvents e;
    e.note(0, 22, 60).note(2 * kQ, 45, 62);
    Timed t(e.track());
    EXPECT_EQ(t.values(), (std::vector<std::string>{"1/16", "1/8"}));
}

TEST(TimeModel, NotesCrossingABarLineAreTiedThere) {
    TimedEvents e;
    e.meter(0, 3, 2).note(2 * kQ, 2 * kQ, 60).note(4 * kQ, 5 * kQ, 62);
    Timed t(e.track());
    const Meter& meter = t.model().meter();
    std::vector<std::string> pieces;
    for (const WrittenNote& n : t.track().notes)
        for (const WrittenPiece& p : written_pieces(meter, n.start, n.length))
            pieces.push_back(std::to_string(p.bar + 1) + ":" + value_fraction(p.length));
    // A half from beat 3; then from beat 2 of bar 2, five quarters.
    EXPECT_EQ(pieces, (std::vector<std::string>{"1:1/4", "2:1/4", "2:1/2", "3:3/4"}));
}

TEST(WrittenValue, SymbolsAndTies) {
    struct Case {
        Units length;
        const char* fraction;
        char letter;
        int dots;
        bool triplet;
    };
    const Case cases[] = {{192, "1/1", 'w', 0, false}, {144, "3/4", 'h', 1, false},
                          {48, "1/4", 'q', 0, false},  {36, "3/16", 'e', 1, false},
                          {16, "1/12", 'e', 0, true},  {32, "1/6", 'q', 0, true},
                          {6, "1/32", 't', 0, false},  {8, "1/24", 's', 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ(value_fraction(c.length), c.fraction);
        auto symbol = note_symbol(c.length);
        ASSERT_TRUE(symbol);
        EXPECT_EQ(value_letter(symbol->base), c.letter);
        EXPECT_EQ(symbol->dots, c.dots);
        EXPECT_EQ(symbol->triplet, c.triplet);
        EXPECT_EQ(symbol->length(), c.length);
    }
    EXPECT_FALSE(note_symbol(120));
    EXPECT_EQ(tied_values(120), (std::vector<Units>{96, 24}));  // 5/8: a half and an eighth
    EXPECT_EQ(tied_values(64 + 16), (std::vector<Units>{64, 16}));
    EXPECT_EQ(tied_values(384), (std::vector<Units>{192, 192}));
}

TEST(TimeModel, BendsFromThePitchWheelWithItsRange) {
    TimedEvents e;
    // A whole-tone bend held (range 2), then a bend and release, then with the range set
    // to 12 a quarter of the wheel is three semitones; a wheel move with no note sounding.
    e.note(0, kQ, 60).wheel(10, 8191).wheel(kQ, 0);
    e.note(kQ, kQ, 62).wheel(kQ + 10, 4096).wheel(kQ + 60, 0);
    e.bend_range(2 * kQ, 12).note(2 * kQ, kQ, 64).wheel(2 * kQ + 5, 2048);
    e.wheel(3 * kQ, 0).wheel(5 * kQ, 8000).wheel(5 * kQ + 10, 0);
    e.note(6 * kQ, kQ, 65);
    Timed t(e.track());
    const auto& n = t.track().notes;
    EXPECT_FLOAT_EQ(n[0].bend, 2.0f);
    EXPECT_FALSE(n[0].bend_released);
    EXPECT_FLOAT_EQ(n[1].bend, 1.0f);
    EXPECT_TRUE(n[1].bend_released);
    EXPECT_FLOAT_EQ(n[2].bend, 3.0f);
    EXPECT_FLOAT_EQ(n[3].bend, 0.0f);
}

TEST(TimeModel, KeysAndTemposInForce) {
    TimedEvents e;
    e.key(0, -1).key(4 * kQ, -1).key(8 * kQ, 2, true).tempo(0, 600000).tempo(4 * kQ, 400000);
    e.note(0, kQ, 60);
    Timed t(e.track());
    ASSERT_EQ(t.model().keys().size(), 2u);  // the repeated F major left out
    EXPECT_EQ(t.model().key_at(5 * kQ).fifths, -1);
    EXPECT_EQ(t.model().key_at(8 * kQ).fifths, 2);
    EXPECT_TRUE(t.model().key_at(8 * kQ).minor);
    const std::vector<TempoChange> tempos = t.model().tempos();
    ASSERT_EQ(tempos.size(), 2u);
    EXPECT_EQ(tempos[0].usec_per_quarter, 600000u);
    EXPECT_EQ(tempos[1].tick, 4 * kQ);
}

// Values no file should hold are passed over, and reading goes on.
TEST(TimeModel, BadMeterKeyAndBendEventsAreIgnored) {
    struct Case {
        const char* what;
        Bytes event;
    };
    const Case cases[] = {
        {"a time signature of 0 beats", {0xFF, 0x58, 0x04, 0, 2, 24, 8}},
        {"a denominator beyond 64", {0xFF, 0x58, 0x04, 3, 7, 24, 8}},
        {"a denominator of 2^255", {0xFF, 0x58, 0x04, 3, 0xFF, 24, 8}},
        {"a time signature cut short", {0xFF, 0x58, 0x01, 3}},
        {"eight sharps", {0xFF, 0x59, 0x02, 8, 0}},
        {"eight flats", {0xFF, 0x59, 0x02, 0xF8, 0}},
        {"a mode of 2", {0xFF, 0x59, 0x02, 1, 2}},
        {"a bend with no note", {0xE3, 0x7F, 0x7F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimedEvents e;
        e.raw(0, c.event).note(kQ, 2 * kQ, 60).note(4 * kQ, kQ, 62);
        Timed t(e.track());
        EXPECT_TRUE(t.db().time_signatures.empty());
        EXPECT_TRUE(t.db().key_signatures.empty());
        EXPECT_EQ(t.meters(), (std::vector<std::string>{"4/4", "4/4"}));
        EXPECT_EQ(t.values(), (std::vector<std::string>{"1/2", "1/4"}));
        EXPECT_FLOAT_EQ(t.track().notes[0].bend, 0.0f);
    }
}

TEST(TimeModel, HostileTimingStaysBounded) {
    // A 1/64 bar and a note two hundred million ticks later; a division of one tick; a
    // time-code division.
    TimedEvents e;
    e.meter(0, 1, 6).note(0, 1, 60).note(200000000, 0xFFFFFF, 62);
    Timed t(e.track(), 1);
    EXPECT_GT(t.model().bar_count(), 1000000u);  // worked out, never stored one by one
    EXPECT_EQ(t.track().notes.size(), 2u);
    EXPECT_EQ(ticks_per_quarter(0xE728), 500u);  // 25 frames of 40 ticks: 1,000 a second
    EXPECT_EQ(ticks_per_quarter(0), 1u);
    TimedEvents f;
    f.note(0, 250, 60).note(250, 250, 62);
    Timed smpte(f.track(), 0xE728);
    EXPECT_EQ(smpte.values(), (std::vector<std::string>{"1/8", "1/8"}));
}

}  // namespace
}  // namespace fretloom::test
