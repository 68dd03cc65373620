#include "engine/write/ordered_output.h"

#include <new>
#include <optional>
#include <system_error>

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
    // Two pieces a worker: one being made, one made while the one before is written.
    slots_.resize(2 * static_cast<std::size_t>(threads));
    for (unsigned i = 0; i < threads; ++i) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;  // fewer workers, or none: the pieces are made here
        }
    }
}

OrderedOutput::~OrderedOutput() {
    try {
        finish();
    } catch (...) {
        // Destroyed while unwinding, or its piece failed: nothing more is written.
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        over_ = true;
    }
    queued_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void OrderedOutput::add(Maker make) {
    if (workers_.empty()) {
        make(out_);
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    while (pending_ == slots_.size()) write_oldest(lock);
    Slot& slot = slots_[(oldest_ + pending_) % slots_.size()];
    slot.state = State::queued;
    slot.make = std::move(make);
    slot.failed = nullptr;
    ++pending_;
    lock.unlock();
    queued_.notify_one();
}

void OrderedOutput::finish() {
    if (workers_.empty()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    while (pending_ > 0) write_oldest(lock);
}

void OrderedOutput::write_oldest(std::unique_lock<std::mutex>& lock) {
    Slot& slot = slots_[oldest_];
    done_.wait(lock, [&] { return slot.state == State::done; });
    lock.unlock();
    // The slot stays the oldest, not free, until written: no piece is queued into it.
    const std::exception_ptr failed = slot.failed;
    if (!failed) out_.put(slot.text);
    slot.text.clear();
    slot.make = nullptr;
    lock.lock();
    slot.state = State::free;
    oldest_ = (oldest_ + 1) % slots_.size();
    --pending_;
    if (failed) {
        // The pieces after it are of no use: they are dropped as they finish.
        while (pending_ > 0) {
            Slot& next = slots_[oldest_];
            done_.wait(lock, [&] { return next.state == State::done; });
            next.state = State::free;
            next.text.clear();
            next.make = nullptr;
            oldest_ = (oldest_ + 1) % slots_.size();
            --pending_;
        }
        std::rethrow_exception(failed);
    }
}

void OrderedOutput::work() {
    TextSink sink;
    // One writer for every piece of this worker (its buffer is large); a piece that failed
    // may leave bytes in it, so it is made anew after one.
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
            writer->flush();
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
