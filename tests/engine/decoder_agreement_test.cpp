// The event decoder runs over two kinds of byte access: a run of channel events already in
// memory is decoded there in one piece, everything else byte by byte from the chunk's
// stream. Both must read every input alike: the same notes, marks, timing, trace lines,
// messages and reader state, event for event.
#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "fuzz/seeds.h"
#include "reading.h"

namespace fretloom::test {
namespace {

// All that reading a file leaves behind, written out so that a difference shows as text.
struct Outcome {
    std::string text;
    int read_note_calls = 0;
};

// The read end of a pipe that a thread fills with `bytes`: input that arrives a block at a
// time, so that events straddle the blocks in memory.
class Pipe {
public:
    explicit Pipe(const Bytes& bytes) {
        if (::pipe(fds_) != 0) throw std::runtime_error("pipe");
        writer_ = std::thread([this, &bytes] {
            std::size_t done = 0;
            while (done < bytes.size()) {
                ssize_t n = ::write(fds_[1], bytes.data() + done, bytes.size() - done);
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            ::close(fds_[1]);
        });
    }
    ~Pipe() {
        writer_.join();
        ::close(fds_[0]);
    }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fds_[0]); }

private:
    int fds_[2];
    std::thread writer_;
};

enum class Way { memory, streamed, piped };

Outcome read_file(const Bytes& file, RunSettings settings, bool durations, Way way) {
    Reader r(file, settings);
    r.db.keep_durations(durations);
    std::optional<Pipe> pipe;
    if (way == Way::piped) {
        pipe.emplace(file);
        EXPECT_TRUE(r.source.open(pipe->path()));
    }
    const bool streamed = way == Way::streamed;
    Outcome o;
    std::ostringstream out;
    if (r.read_header()) {
        for (int i = 0; i < 64 && static_cast<uint32_t>(i) < r.input.num_tracks; ++i) {
            if (r.input.premature_end || !r.start_track()) break;
            int16_t result = 1;
            while (r.input.bytes_to_read > 0 && !r.input.premature_end) {
                ++o.read_note_calls;
                result = streamed ? r.events.read_note_streamed() : r.events.read_note();
                if (!result) break;
            }
            out << "track " << i << ": result " << result << " left " << r.input.bytes_to_read
                << " premature " << r.input.premature_end << " status " << r.events.ntype
                << " time " << r.events.track_time << " dt " << r.events.current_dt << " program "
                << r.events.program << "\n";
        }
    }
    for (const track_node& t : r.tracks()) {
        out << "first " << t.first_tick << " name '" << t.track_name << "' notes";
        for (const atom_node& a : t.atoms)
            out << ' ' << a.dt << '/' << int{a.note} << '/' << int{a.channel} << '/' << a.special;
        out << " durations";
        for (uint32_t d : t.durations) out << ' ' << d;
        out << "\n";
    }
    for (const TempoChange& c : r.db.tempo_map.changes)
        out << "tempo " << c.tick << ' ' << c.usec_per_quarter << "\n";
    out << "range " << r.db.lowest_note << ' ' << r.db.highest_note << "\n";
    for (const std::string& e : r.frontend.errors) out << "error " << e << "\n";
    o.text = out.str() + r.text();
    return o;
}

// Reads `file` both ways, with and without durations, override and the trace (with it,
// every event's trace line is compared too; without it, runs of note events in memory
// take their own tight loop); returns how many read_note calls the in-memory way needed
// (standard settings, no durations, no trace).
int expect_same_reading(const Bytes& file, RunSettings settings = {}) {
    int calls = 0;
    for (int debug = 0; debug < 2; ++debug) {
        for (int override = 0; override < 2; ++override) {
            for (bool durations : {false, true}) {
                SCOPED_TRACE(testing::Message() << "debug " << debug << " override " << override
                                                << " durations " << durations);
                RunSettings s = settings;
                s.override = static_cast<int16_t>(s.override | override);
                s.debug = static_cast<int16_t>(s.debug | debug);
                Outcome memory = read_file(file, s, durations, Way::memory);
                Outcome streamed = read_file(file, s, durations, Way::streamed);
                EXPECT_EQ(memory.text, streamed.text);
                if (!override && !durations && !debug) calls = memory.read_note_calls;
            }
        }
    }
    return calls;
}

Bytes ev(std::initializer_list<uint8_t> b) { return Bytes(b); }

// Event strings, each read as a whole chunk, in the middle of a longer chunk, at the end of
// a file that stops short of the declared chunk, and cut after every one of its bytes.
struct EventCase {
    const char* what;
    Bytes events;
};
const EventCase kEventCases[] = {
    {"delta of one byte", ev({0x7F, 0x90, 0x3C, 0x40})},
    {"delta of two bytes", ev({0x81, 0x00, 0x90, 0x3C, 0x40})},
    {"delta 16384 in three bytes", ev({0x81, 0x80, 0x00, 0x90, 0x3C, 0x40})},
    {"delta of four bytes", ev({0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x40})},
    {"delta of five bytes", ev({0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 0x3C, 0x40})},
    {"delta of five bytes past 32 bits", ev({0x9F, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x40})},
    {"delta of seven bytes", ev({0x80, 0x80, 0x80, 0x80, 0x80, 0x81, 0x00, 0x90, 0x3C, 0x40})},
    {"running status note on and off", ev({0x00, 0x92, 0x3C, 0x40, 0x10, 0x3E, 0x40, 0x08, 0x3C,
                                           0x00, 0x00, 0x82, 0x3E, 0x10, 0x04, 0x3C, 0x00})},
    {"every channel event with running status",
     ev({0x00, 0x95, 0x40, 0x50, 0x00, 0xA5, 0x40, 0x10, 0x01, 0x41, 0x11, 0x00,
         0xB5, 0x07, 0x64, 0x02, 0x0A, 0x40, 0x00, 0xC5, 0x18, 0x03, 0x19, 0x00,
         0xD5, 0x30, 0x01, 0x31, 0x00, 0xE5, 0x00, 0x40, 0x05, 0x7F, 0x7F})},
    {"data bytes from 0x80 up under running status",
     ev({0x00, 0x90, 0x3C, 0x40, 0x00, 0xC0, 0xC8})},
    {"note data bytes from 0x80 up", ev({0x00, 0x90, 0xC8, 0x90, 0x01, 0x80, 0xFF, 0x80})},
    {"note deltas of one to five bytes under running status",
     ev({0x00, 0x91, 0x3C, 0x40, 0x81, 0x00, 0x3E, 0x40, 0xC0, 0x80, 0x00, 0x3C, 0x00,
         0xFF, 0xFF, 0xFF, 0x7F, 0x3E, 0x00, 0x81, 0x80, 0x80, 0x80, 0x00, 0x40, 0x40})},
    {"note on of velocity 0", ev({0x00, 0x90, 0x3C, 0x40, 0x20, 0x3C, 0x00, 0x20, 0x3C, 0x00})},
    {"running status after a meta event",
     ev({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x01, 'x', 0x10, 0x03, 0x01, 'y'})},
    {"tempo and texts between notes",
     ev({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x90, 0x3C, 0x40,
         0x60, 0xFF, 0x03, 0x02, 'G',  't',  0x00, 0x3E, 0x40, 0x00, 0xFF,
         0x51, 0x03, 0x0F, 0x42, 0x40, 0x30, 0x80, 0x3C, 0x00})},
    {"system exclusive blocks", ev({0x00, 0x90, 0x3C, 0x40, 0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09,
                                    0x01, 0xF7, 0x00, 0xF0, 0x03, 0x7E, 0x7F, 0x09, 0x00, 0xF0,
                                    0x00, 0x00, 0xF7, 0x02, 0xF3, 0x01, 0x00, 0x90, 0x3E, 0x40})},
    {"system exclusive length 16384",
     cat({ev({0x00, 0xF0, 0x81, 0x80, 0x00}), Bytes(16384, 0x01), ev({0x00, 0x90, 0x3C, 0x40})})},
    {"system messages F1 to FE", ev({0x00, 0xF1, 0x00, 0xF8, 0x00, 0xFE, 0x00, 0x90, 0x3C, 0x40})},
    {"no status first", ev({0x00, 0x3C, 0x40, 0x00, 0x90, 0x3C, 0x40})},
    {"unknown meta", ev({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x60, 0x01, 0x00, 0x00, 0x3E, 0x40})},
    {"end of track before more events",
     ev({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00, 0x00, 0x90, 0x3E, 0x40})},
};

TEST(DecoderAgreement, EventTable) {
    const Bytes tail = cat({note_on(5, 0x40), note_on(0, 0x43, 0x50, 3), end_of_track(7)});
    for (const EventCase& c : kEventCases) {
        SCOPED_TRACE(c.what);
        {
            SCOPED_TRACE("whole chunk");
            expect_same_reading(MidiBuilder().header(1, 2, 96).track(c.events).track(tail).bytes());
        }
        {
            SCOPED_TRACE("inside a chunk");
            Bytes lead = cat({note_on(0, 0x30), ev({0x10, 0xB0, 0x40, 0x7F})});
            expect_same_reading(one_track(cat({lead, c.events, tail})));
        }
        {
            SCOPED_TRACE("file ends before the chunk");
            expect_same_reading(
                MidiBuilder().header(0, 1, 96).chunk_declaring("MTrk", 1000, c.events).bytes());
        }
        if (c.events.size() > 64) continue;
        for (std::size_t cut = 1; cut < c.events.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << "chunk ends after " << cut << " bytes");
            Bytes part(c.events.begin(), c.events.begin() + static_cast<std::ptrdiff_t>(cut));
            expect_same_reading(MidiBuilder().header(1, 2, 96).track(part).track(tail).bytes());
        }
    }
}

TEST(DecoderAgreement, RunsOfChannelEventsAreReadFromMemoryInOnePiece) {
    // Otherwise the check above would hold the stream against itself.
    Bytes events;
    for (int i = 0; i < 100; ++i) events = cat({events, note_on(static_cast<uint32_t>(i % 3), 60)});
    int calls = expect_same_reading(one_track(cat({events, end_of_track()})));
    EXPECT_LE(calls, 3);
}

TEST(DecoderAgreement, InputThatArrivesInBlocks) {
    // Events of 3 to 9 bytes over several blocks; each lead-in moves the block boundaries
    // to another place inside the events.
    Bytes events;
    for (uint32_t i = 0; i < 20000; ++i) {
        const uint32_t deltas[] = {0, 0x7F, 0x80, 16384, 0x200000, 0x0FFFFFFF};
        events = cat({std::move(events), vlq(deltas[i % 6]),
                      i % 4 ? Bytes{0x3C, 0x40} : Bytes{0x91, 0x3C, 0x00}});
        if (i % 1000 == 999) events = cat({std::move(events), meta(3, 0x01, "text")});
    }
    for (std::size_t lead = 0; lead < 9; ++lead) {
        SCOPED_TRACE(testing::Message() << "lead-in " << lead);
        Bytes file = one_track(
            cat({meta(0, 0x03, std::string(lead, 'x')), note_on(0, 60), events, end_of_track()}));
        for (int16_t debug : {0, 1}) {
            RunSettings s;
            s.debug = debug;
            Outcome piped = read_file(file, s, true, Way::piped);
            EXPECT_EQ(piped.text, read_file(file, s, true, Way::streamed).text)
                << "debug " << debug;
        }
    }
}

TEST(DecoderAgreement, FuzzSeeds) {
    for (const fuzz::Seed& seed : fuzz::seeds()) {
        SCOPED_TRACE(seed.name);
        expect_same_reading(seed.midi, seed.settings);
    }
}

}  // namespace
}  // namespace fretloom::test
