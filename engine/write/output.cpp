/*
 * Report bytes gather in the writer's buffer and pass to a sink in blocks; the file sink sends
 * large blocks straight to the descriptor and small ones through stdio. Failures stick at both
 * levels: a failed write sets a flag that nothing clears, and close() returns the verdict. The
 * writer has no destructor that drains, so its user must end with flush() or close(), or trade the
 * buffer away, to keep the last bytes.
 */
#include "engine/write/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace fretloom {

FileSink::~FileSink() {
    if (owned_ && file_) std::fclose(file_);
}

std::unique_ptr<FileSink> FileSink::create(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return nullptr;
    return std::make_unique<FileSink>(file, true);
}

std::unique_ptr<FileSink> FileSink::create_no_follow(const std::string& path) {
    // O_NOFOLLOW makes the open fail when the last component of the path is a symbolic link; links
    // among the directories before it are still followed.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    // The stream takes over the descriptor only if fdopen succeeds, so until then it has to be
    // closed here.
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<FileSink>(file, true);
}

bool FileSink::write(const char* data, std::size_t size) {
    if (!file_) return false;
    // A large block goes straight to the file's descriptor, after whatever the stream still
    // holds: stdio would copy part of it into its own small buffer and write it in two.
    const int fd = size >= kDirectWrite ? ::fileno(file_) : -1;
    if (fd < 0) {
        if (size && std::fwrite(data, 1, size, file_) != size) failed_ = true;
        return !failed_;
    }
    if (std::fflush(file_) != 0) failed_ = true;
    while (size > 0 && !failed_) {
        // The kernel may take less than asked: if 300000 of 500000 bytes go, the loop continues
        // with the other 200000. A return of 0 counts as a failure, so the loop cannot spin.
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            break;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return !failed_;
}

bool FileSink::flush() {
    if (!file_) return !failed_;
    if (std::fflush(file_) != 0 || std::ferror(file_)) failed_ = true;
    return !failed_;
}

bool FileSink::close() {
    bool ok = flush();
    if (owned_ && file_) {
        if (std::fclose(file_) != 0) ok = false;
        // Null keeps the destructor from closing the stream a second time and makes a later
        // write() return false.
        file_ = nullptr;
    }
    failed_ = failed_ || !ok;
    return ok;
}

ReportWriter::ReportWriter(OutputSink& sink) : sink_(sink), buffer_(new char[kCapacity]) {}

void ReportWriter::drain() {
    if (used_ && !sink_.write(buffer_.get(), used_)) failed_ = true;
    // Emptied even when the sink failed, because callers rely on having the whole buffer free
    // afterwards.
    used_ = 0;
}

void ReportWriter::put_large(const char* text, std::size_t size) {
    drain();
    // A text of exactly kCapacity still fits the buffer just drained; only a longer one bypasses
    // it.
    if (size > kCapacity) {
        if (!sink_.write(text, size)) failed_ = true;
        return;
    }
    std::memcpy(buffer_.get(), text, size);
    used_ = size;
}

void ReportWriter::put_made(std::string_view text) {
    if (text.empty()) return;  // (an empty view may hold no pointer at all, not one to copy from)
    if (text.size() < kPassedOn) return put(text.data(), text.size());
    drain();
    if (!sink_.write(text.data(), text.size())) failed_ = true;
}

std::unique_ptr<char[]> ReportWriter::trade_buffer(std::unique_ptr<char[]> fresh,
                                                   std::size_t& used) {
    // A buffer passed in must hold kCapacity bytes, since put() checks against that constant
    // alone.
    if (!fresh) fresh.reset(new char[kCapacity]);
    used = std::exchange(used_, 0);
    return std::exchange(buffer_, std::move(fresh));
}

void ReportWriter::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char local[512];
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    int n = std::vsnprintf(local, sizeof local, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return;
    }
    // The terminator needs a byte too: 511 characters fit in local, 512 take the second pass.
    if (static_cast<std::size_t>(n) < sizeof local) {
        put(local, static_cast<std::size_t>(n));
    } else {
        std::string big(static_cast<std::size_t>(n) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), format, again);
        put(big.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
}

void ReportWriter::flush() {
    if (closed_) return;
    drain();
    if (!sink_.flush()) failed_ = true;
}

bool ReportWriter::close() {
    if (!closed_) {
        drain();
        if (!sink_.close()) failed_ = true;
        closed_ = true;
    }
    return !failed_;
}

}  // namespace fretloom
