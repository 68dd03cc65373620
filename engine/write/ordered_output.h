// Output made in pieces on worker threads and written in order by a thread of its own: the
// run's thread queues each piece (a maker, or a text already made) and goes on with its
// work while the workers make the pieces and the writer hands them to the output one after
// another, so that the kernel's copy into a file (which can take as long as the making)
// runs alongside everything else. At most a few pieces a worker wait, made or being made,
// which bounds the memory: never the whole output. With no worker, each piece goes
// straight into the output on the calling thread.
//
// The output is the writer's alone until finish() returns. A maker that throws (out of
// memory) has its exception thrown again by the next add() or finish(), and nothing after
// it is written.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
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

    // Queues a piece, written after every piece queued before it; waits while the window
    // is full.
    void add(Maker make);
    void add_text(std::string_view text);
    // Returns when every piece queued is in the output.
    void finish();

private:
    enum class State { free, queued, making, done };
    struct Slot {
        State state = State::free;
        Maker make;
        std::string text;  // kept from piece to piece for its room
        std::exception_ptr failed;
    };
    // The text a worker's writer puts its piece into.
    class TextSink;

    void work();
    void write();
    // Under `lock`: waits for a free slot, returns it (the newest).
    Slot& next_slot(std::unique_lock<std::mutex>& lock);

    ReportWriter& out_;
    std::mutex mutex_;
    std::condition_variable queued_;  // a piece to make, or the end
    std::condition_variable done_;    // a piece made, or the end
    std::condition_variable freed_;   // a piece written
    // Under mutex_:
    std::vector<Slot> slots_;  // a ring: pieces oldest_ .. oldest_ + pending_ - 1
    std::size_t oldest_ = 0;
    std::size_t pending_ = 0;
    std::exception_ptr failed_;  // a piece's failure, not yet thrown
    bool over_ = false;
    std::vector<std::thread> workers_;
    std::thread writer_;
};

}  // namespace fretloom
