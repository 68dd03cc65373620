// Output made in pieces on worker threads and written in order by a thread of its own: the
// run's thread queues each piece (a maker, or a text already made) and goes on with its
// work while the workers make the pieces and the writer hands them to the output one after
// another, so that the kernel's copy into a file (which can take as long as the making)
// runs alongside everything else. The run's thread may queue far ahead (a queued maker
// holds only what it needs to make its piece), but at most a few pieces a worker are made
// or being made and not yet written, which bounds the memory: never the whole output.
// With no worker, each piece goes straight into the output on the calling thread.
//
// The output is the writer's alone until finish() returns. A maker that throws (out of
// memory) has its exception thrown again by the next add() or finish(), and nothing after
// it is written.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/write/output.h"

namespace fretloom {

class OrderedOutput {
public:
    using Maker = std::function<void(ReportWriter&)>;

    // `threads` workers (0 or 1: none, the pieces are made on the calling thread).
    OrderedOutput(ReportWriter& out, unsigned threads);
    // Writes what is still queued, then stops the threads.
    ~OrderedOutput();
    OrderedOutput(const OrderedOutput&) = delete;
    OrderedOutput& operator=(const OrderedOutput&) = delete;

    // Queues a piece, written after every piece queued before it; waits while kWaiting
    // pieces wait for a worker.
    void add(Maker make);
    void add_text(std::string_view text);
    // Returns when every piece queued is in the output.
    void finish();

    // Pieces queued and not yet taken up by a worker, at most.
    static constexpr std::size_t kWaiting = 512;
    // Pieces made or being made and not yet written, at most (unless the workers are more
    // than half as many: two each).
    static constexpr std::size_t kMadeAtMost = 16;

private:
    enum class State { free, queued, making, done };
    struct Slot {
        State state = State::free;
        Maker make;
        // A text queued, or what the maker's writer handed on before the end (a piece
        // larger than the writer's buffer); then the rest, in the writer's own buffer.
        std::string text;
        std::unique_ptr<char[]> buffer;  // traded with the workers' writers
        std::size_t buffered = 0;
        std::exception_ptr failed;
    };
    // A piece queued before there was a slot for it: a maker, or else a text.
    struct Waiting {
        Maker make;
        std::string text;
    };
    // The text a worker's writer puts its piece into when it outgrows the buffer.
    class TextSink;

    void work();
    void write();
    // Under the lock: gives the pieces waiting the slots free, in order.
    void take_up();
    void queue(Waiting piece);

    ReportWriter& out_;
    std::mutex mutex_;
    std::condition_variable queued_;  // a piece to make, or the end
    std::condition_variable done_;    // a piece made, or the end
    std::condition_variable freed_;   // a piece written
    // Under mutex_:
    std::vector<Slot> slots_;  // a ring: pieces oldest_ .. oldest_ + pending_ - 1
    std::size_t oldest_ = 0;
    std::size_t pending_ = 0;
    std::deque<Waiting> waiting_;  // after the ring's pieces, in order
    std::exception_ptr failed_;    // a piece's failure, not yet thrown
    bool dropping_ = false;        // a piece failed: those after it are of no use
    bool over_ = false;
    std::vector<std::thread> workers_;
    std::thread writer_;
};

}  // namespace fretloom
