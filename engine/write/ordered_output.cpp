#include "engine/write/ordered_output.h"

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
    // Four pieces a worker: one being made, the others made and waiting to be written.
    slots_.resize(4 * static_cast<std::size_t>(threads));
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
    }
    queued_.notify_all();
    done_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    if (writer_.joinable()) writer_.join();
}

OrderedOutput::Slot& OrderedOutput::next_slot(std::unique_lock<std::mutex>& lock) {
    freed_.wait(lock, [&] { return pending_ < slots_.size() || failed_; });
    if (failed_) std::rethrow_exception(std::exchange(failed_, nullptr));
    Slot& slot = slots_[(oldest_ + pending_) % slots_.size()];
    ++pending_;
    slot.failed = nullptr;
    return slot;
}

void OrderedOutput::add(Maker make) {
    if (workers_.empty()) {
        make(out_);
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    Slot& slot = next_slot(lock);
    slot.state = State::queued;
    slot.make = std::move(make);
    lock.unlock();
    queued_.notify_one();
}

void OrderedOutput::add_text(std::string_view text) {
    if (workers_.empty()) {
        out_.put(text.data(), text.size());
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    Slot& slot = next_slot(lock);
    slot.text.assign(text);
    slot.state = State::done;
    lock.unlock();
    done_.notify_all();
}

void OrderedOutput::finish() {
    if (workers_.empty()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    freed_.wait(lock, [&] { return pending_ == 0; });
    if (failed_) std::rethrow_exception(std::exchange(failed_, nullptr));
}

void OrderedOutput::write() {
    std::unique_lock<std::mutex> lock(mutex_);
    bool dropping = false;  // a piece failed: the ones after it are of no use
    for (;;) {
        done_.wait(lock,
                   [&] { return over_ || (pending_ > 0 && slots_[oldest_].state == State::done); });
        if (pending_ == 0 || slots_[oldest_].state != State::done) return;  // the end
        Slot& slot = slots_[oldest_];
        if (slot.failed && !dropping) {
            failed_ = slot.failed;
            dropping = true;
        }
        lock.unlock();
        // The slot stays the oldest, not free, until written: no piece is queued into it.
        if (!dropping) out_.put_made(slot.text);
        slot.text.clear();
        slot.make = nullptr;
        lock.lock();
        slot.state = State::free;
        oldest_ = (oldest_ + 1) % slots_.size();
        --pending_;
        freed_.notify_all();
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
