#include "engine/write/ordered_output.h"

#include <algorithm>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

namespace fretloom {

class OrderedOutput::TextSink final : public OutputSink {
public:
    bool write(const char* data, std::size_t size) override {
        text->append(data, size);
        return true;
    }
    std::string* text = nullptr;
};

OrderedOutput::OrderedOutput(ReportWriter& out, unsigned threads) : out_(out) {
    if (threads <= 1) return;
    // Four pieces a worker (one being made, the others made and waiting to be written), but
    // no more than 16 in all while that leaves each worker two: a made piece holds a buffer
    // of the writer's size, and with many workers the writer, not the making, sets the pace.
    const std::size_t workers = threads;
    slots_.resize(std::max(2 * workers, std::min(4 * workers, kMadeAtMost)));
    try {
        writer_ = std::thread([this] { write(); });
        for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // Fewer workers; without the writer or any worker, the pieces are made here.
        if (!workers_.empty()) return;
        if (writer_.joinable()) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                over_ = true;
            }
            done_.notify_all();
            writer_.join();
            over_ = false;
        }
    }
}

OrderedOutput::~OrderedOutput() {
    try {
        finish();
    } catch (...) {
        // Destroyed while unwinding, or a piece failed: nothing more is written.
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        over_ = true;
        waiting_.clear();
    }
    queued_.notify_all();
    done_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    if (writer_.joinable()) writer_.join();
}

void OrderedOutput::take_up() {
    if (dropping_) waiting_.clear();
    bool made = false;
    std::size_t queued = 0;
    for (; pending_ < slots_.size() && !waiting_.empty(); waiting_.pop_front()) {
        Slot& slot = slots_[(oldest_ + pending_) % slots_.size()];
        ++pending_;
        Waiting& piece = waiting_.front();
        slot.failed = nullptr;
        if (piece.make) {
            slot.make = std::move(piece.make);
            slot.state = State::queued;
            ++queued;
        } else {
            slot.text = std::move(piece.text);
            slot.state = State::done;
            made = true;
        }
    }
    // A worker a piece: waking them all would send most back to sleep.
    if (queued == 1) queued_.notify_one();
    if (queued > 1) queued_.notify_all();
    if (made) done_.notify_all();
    freed_.notify_all();
}

void OrderedOutput::queue(Waiting piece) {
    std::unique_lock<std::mutex> lock(mutex_);
    freed_.wait(lock, [&] { return waiting_.size() < kWaiting || failed_; });
    if (failed_) std::rethrow_exception(std::exchange(failed_, nullptr));
    waiting_.push_back(std::move(piece));
    take_up();
}

void OrderedOutput::add(Maker make) {
    if (workers_.empty()) {
        make(out_);
        return;
    }
    queue(Waiting{std::move(make), {}});
}

void OrderedOutput::add_text(std::string_view text) {
    if (workers_.empty()) {
        out_.put(text.data(), text.size());
        return;
    }
    queue(Waiting{nullptr, std::string(text)});
}

void OrderedOutput::finish() {
    if (workers_.empty()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    freed_.wait(lock, [&] { return pending_ == 0 && waiting_.empty(); });
    if (failed_) std::rethrow_exception(std::exchange(failed_, nullptr));
}

void OrderedOutput::write() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        done_.wait(lock,
                   [&] { return over_ || (pending_ > 0 && slots_[oldest_].state == State::done); });
        if (pending_ == 0 || slots_[oldest_].state != State::done) return;  // the end
        Slot& slot = slots_[oldest_];
        if (slot.failed && !dropping_) {
            failed_ = slot.failed;
            dropping_ = true;
        }
        const bool dropping = dropping_;
        lock.unlock();
        // The slot stays the oldest, not free, until written: no piece is queued into it.
        if (!dropping) {
            out_.put_made(slot.text);
            out_.put_made(std::string_view(slot.buffer.get(), slot.buffered));
        }
        slot.text.clear();
        slot.buffered = 0;
        slot.make = nullptr;
        lock.lock();
        slot.state = State::free;
        oldest_ = (oldest_ + 1) % slots_.size();
        --pending_;
        take_up();
    }
}

void OrderedOutput::work() {
    TextSink sink;
    // One writer for every piece of this worker; a piece that failed may leave bytes in it,
    // so it is made anew after one.
    std::optional<ReportWriter> writer(std::in_place, sink);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        Slot* slot = nullptr;
        queued_.wait(lock, [&] {
            if (over_) return true;
            for (std::size_t i = 0; i < pending_; ++i) {
                Slot& s = slots_[(oldest_ + i) % slots_.size()];
                if (s.state == State::queued) {
                    slot = &s;
                    return true;
                }
            }
            return false;
        });
        if (!slot) return;
        slot->state = State::making;
        lock.unlock();
        sink.text = &slot->text;
        try {
            if (!writer) throw std::bad_alloc();
            slot->make(*writer);
            // The piece stays in the writer's buffer, which goes to the slot as it is.
            slot->buffer = writer->trade_buffer(std::move(slot->buffer), slot->buffered);
            slot->make = nullptr;  // what it holds goes now, not when written
        } catch (...) {
            slot->failed = std::current_exception();
            try {
                writer.emplace(sink);
            } catch (...) {
                writer.reset();  // out of memory: this worker makes no more pieces
            }
        }
        lock.lock();
        slot->state = State::done;
        done_.notify_all();
    }
}

}  // namespace fretloom
