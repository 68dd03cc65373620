// Where a report goes, and the buffered writer that formats into it.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace fretloom {

// A destination for report bytes. write() and close() return false on a failed write.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual bool write(const char* data, std::size_t size) = 0;
    virtual bool flush() { return true; }
    // Ends the stream. Called at most once per sink by its owner or by the report phase.
    virtual bool close() { return flush(); }
};

// A stdio stream. Owns it (and closes it) unless told otherwise; standard output is
// flushed, not closed, so the program can still write its own lines after a run.
class FileSink final : public OutputSink {
public:
    FileSink(std::FILE* file, bool owned) : file_(file), owned_(owned) {}
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    // Creates or truncates `path` for binary writing. Null if it cannot be opened.
    static std::unique_ptr<FileSink> create(const std::string& path);
    // Like create(), but never follows a symbolic link at `path`.
    static std::unique_ptr<FileSink> create_no_follow(const std::string& path);

    bool write(const char* data, std::size_t size) override;
    bool flush() override;
    bool close() override;

private:
    static constexpr std::size_t kDirectWrite = 1 << 12;  // see write()
    std::FILE* file_;
    bool owned_;
    bool failed_ = false;
};

// Collects the report in memory (tests, the fuzzer).
class MemorySink final : public OutputSink {
public:
    bool write(const char* data, std::size_t size) override {
        text.append(data, size);
        return true;
    }
    std::string text;
};

// Formats report lines into a large buffer and hands it to the sink in big blocks.
// A failed write is remembered; the run checks failed() when it closes the output.
class ReportWriter {
public:
    explicit ReportWriter(OutputSink& sink);
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    void put(char c) {
        if (used_ == kCapacity) drain();
        buffer_[used_++] = c;
    }
    // Short texts (most of the report: three-character cells) are copied inline.
    void put(const char* text, std::size_t size) {
        if (size > kCapacity - used_) return put_large(text, size);
        std::memcpy(buffer_.get() + used_, text, size);
        used_ += size;
    }
    void put(const char* text) { put(text, std::strlen(text)); }
    void put(const std::string& text) { put(text.data(), text.size()); }
    // A text made elsewhere: one of kPassedOn bytes or more goes to the sink as it is,
    // after what is buffered, without a copy into the buffer.
    static constexpr std::size_t kPassedOn = 1 << 16;
    void put_made(std::string_view text);
    // Room for up to `size` bytes (at most kRoomLimit) written in place by the caller, who
    // then hands the end of what it wrote to commit(): one check for a run of small texts.
    static constexpr std::size_t kRoomLimit = 1 << 12;
    char* room(std::size_t size) {
        if (size > kCapacity - used_) drain();
        return buffer_.get() + used_;
    }
    void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
    // printf-style; the format strings are the report's own.
    [[gnu::format(printf, 2, 3)]] void printf(const char* format, ...);

    // What is buffered, not yet handed to the sink, goes to the caller with the buffer
    // that holds it (its size into `used`); the writer goes on in `fresh` (null: a new
    // one), which the caller has from an earlier call or leaves to the writer. The bytes
    // change hands without a copy.
    std::unique_ptr<char[]> trade_buffer(std::unique_ptr<char[]> fresh, std::size_t& used);
    // Hands everything buffered to the sink and flushes it (before the program writes or
    // reads anything itself).
    void flush();
    // Flushes and closes the sink. Returns false if any write since the start failed.
    bool close();
    bool failed() const { return failed_; }

private:
    void drain();
    void put_large(const char* text, std::size_t size);
    // (Half a megabyte: fewer, larger writes cost the kernel less per byte; a larger
    // buffer no longer stays in the processor's cache.)
    static constexpr std::size_t kCapacity = 1 << 19;
    OutputSink& sink_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
    bool closed_ = false;
};

}  // namespace fretloom
