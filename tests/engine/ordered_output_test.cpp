// Pieces of output made on worker threads come out in the order they were queued, texts
// among them, on any number of threads; a piece that throws has its exception thrown where
// the run's thread next queues or finishes, and nothing after it is written.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "engine/write/ordered_output.h"

namespace fretloom::test {
namespace {

// Mostly small pieces, which the output buffers; now and then one about as large as the
// output hands on without buffering it (just under, then over), and a few larger than a
// writer's buffer (made partly in the buffer, partly handed on before the end).
std::string piece(int i) {
    const std::size_t size = i % 250 == 7  ? (std::size_t{1} << 20) + i
                             : i % 50 == 3 ? ReportWriter::kPassedOn + i - 50
                                           : static_cast<std::size_t>(1 + i * 37 % 5000);
    return std::string(size, 'a' + i % 26);
}

// More pieces than may wait for a worker at once: the run's thread waits for room.
constexpr int kPieces = static_cast<int>(OrderedOutput::kWaiting) * 2 + 100;

TEST(OrderedOutput, PiecesComeOutInTheirOrder) {
    std::string expected;
    for (int i = 0; i < kPieces; ++i)
        expected += i % 7 == 0 ? "<" + std::to_string(i) + ">" : piece(i);
    for (unsigned threads : {0u, 1u, 2u, 5u, 9u}) {  // 9: more workers than kMadeAtMost / 2
        MemorySink sink;
        ReportWriter out(sink);
        {
            OrderedOutput output(out, threads);
            for (int i = 0; i < kPieces; ++i) {
                if (i % 7 == 0)
                    output.add_text("<" + std::to_string(i) + ">");
                else
                    output.add([i](ReportWriter& w) { w.put(piece(i)); });
            }
            output.finish();
        }
        out.close();
        EXPECT_TRUE(sink.text == expected) << threads << " threads";
    }
}

TEST(OrderedOutput, AFailedPieceStopsTheOutputThere) {
    for (unsigned threads : {0u, 3u}) {
        MemorySink sink;
        ReportWriter out(sink);
        bool thrown = false;
        try {
            OrderedOutput output(out, threads);
            for (int i = 0; i < kPieces; ++i)
                output.add([i](ReportWriter& w) {
                    if (i == 40) throw std::bad_alloc();
                    w.put(piece(i));
                });
            output.finish();
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        out.close();
        EXPECT_TRUE(thrown) << threads << " threads";
        std::string before;
        for (int i = 0; i < 40; ++i) before += piece(i);
        EXPECT_TRUE(sink.text == before) << threads << " threads";
    }
}

}  // namespace
}  // namespace fretloom::test
