#include "engine/write/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fretloom {

FileSink::~FileSink() {
    if (owned_ && file_) {
        cut_old_tail();
        std::fclose(file_);
    }
}

std::unique_ptr<FileSink> FileSink::create(const std::string& path) {
    // An existing file is written over in place and cut to the new length when the sink
    // is closed, rather than emptied first: its pages are reused instead of freed and
    // taken again, which for a report of some megabytes cost the kernel more than the
    // writes. What it holds at the end is the same.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat st {};
    const bool in_place = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    auto sink = std::make_unique<FileSink>(file, true);
    sink->cut_at_close_ = in_place;
    return sink;
}

void FileSink::reading(const std::string& path) {
    struct stat out {};
    struct stat in {};
    if (!cut_at_close_ || !file_ || ::fstat(::fileno(file_), &out) != 0 ||
        ::stat(path.c_str(), &in) != 0 || in.st_dev != out.st_dev || in.st_ino != out.st_ino)
        return;
    if (std::fflush(file_) != 0 || ::ftruncate(::fileno(file_), 0) != 0) failed_ = true;
}

bool FileSink::cut_old_tail() {
    if (!cut_at_close_) return true;
    cut_at_close_ = false;
    if (std::fflush(file_) != 0) return false;
    const int fd = ::fileno(file_);
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    return end >= 0 && ::ftruncate(fd, end) == 0;
}

std::unique_ptr<FileSink> FileSink::create_no_follow(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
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
    if (file_ && !cut_old_tail()) ok = false;
    if (owned_ && file_) {
        if (std::fclose(file_) != 0) ok = false;
        file_ = nullptr;
    }
    failed_ = failed_ || !ok;
    return ok;
}

ReportWriter::ReportWriter(OutputSink& sink) : sink_(sink), buffer_(new char[kCapacity]) {}

void ReportWriter::drain() {
    if (used_ && !sink_.write(buffer_.get(), used_)) failed_ = true;
    used_ = 0;
}

void ReportWriter::put_large(const char* text, std::size_t size) {
    drain();
    if (size > kCapacity) {
        if (!sink_.write(text, size)) failed_ = true;
        return;
    }
    std::memcpy(buffer_.get(), text, size);
    used_ = size;
}

void ReportWriter::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char local[512];
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(local, sizeof local, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return;
    }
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
