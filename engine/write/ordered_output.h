// Output made in pieces on worker threads and written in order: the run's thread queues
// each piece's maker and writes the pieces as they are done, one after another, so that
// while it writes (the kernel's copy into a file can take as long as the making) the
// workers make the next. At most `window` pieces are made ahead, which bounds the memory:
// never the whole output. With no worker, each piece is made straight into the output.
//
// A maker that throws (out of memory) has its exception thrown again where its piece is
// written, on the run's thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/write/output.h"

namespace fretloom {

class OrderedOutput {
public:
    using Maker = std::function<void(ReportWriter&)>;

    // `threads` workers (0 or 1: none, the pieces are made on the calling thread).
    OrderedOutput(ReportWriter& out, unsigned threads);
    // Writes what is still queued, then stops the workers.
    ~OrderedOutput();
    OrderedOutput(const OrderedOutput&) = delete;
    OrderedOutput& operator=(const OrderedOutput&) = delete;

    // Queues a piece, written after every piece queued before it. Writes finished pieces
    // while the window is full.
    void add(Maker make);
    // Writes every piece queued; returns when all are in `out`.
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
    // Waits for the oldest piece and writes it (under `lock`, released while writing).
    void write_oldest(std::unique_lock<std::mutex>& lock);

    ReportWriter& out_;
    std::mutex mutex_;
    std::condition_variable queued_;  // a piece to make, or the end
    std::condition_variable done_;    // a piece made
    // Under mutex_:
    std::vector<Slot> slots_;  // a ring: pieces oldest_ .. oldest_ + pending_ - 1
    std::size_t oldest_ = 0;
    std::size_t pending_ = 0;
    bool over_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace fretloom
