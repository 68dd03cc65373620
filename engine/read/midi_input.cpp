#include "engine/read/midi_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace fretloom {

namespace {

// The file is read a block at a time as the readers get to it: the block stays in the cache
// and the file's bytes never take memory of their own.
constexpr std::size_t kStreamBlock = std::size_t{1} << 16;

}  // namespace

void ByteSource::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    data_ = nullptr;
    size_ = pos_ = 0;
    file_left_ = 0;
}

bool ByteSource::open(const std::string& path) {
    release();
    open_ = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    if (!block_) block_ = std::make_unique_for_overwrite<uint8_t[]>(kStreamBlock + 1);
    // A regular file's size says how much is still to come (a hint only: it may change
    // meanwhile); anything else (a pipe, a device; a directory reads as end of file) is
    // read until it ends.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        file_left_ = static_cast<std::size_t>(st.st_size);
    fd_ = fd;
    data_ = block_.get();
    open_ = true;
    return true;
}

void ByteSource::assign(const uint8_t* data, std::size_t size) {
    release();
    data_ = data;
    size_ = size;
    pos_ = 0;
    open_ = true;
}

bool ByteSource::read_block(void* dst, std::size_t size) {
    auto* out = static_cast<uint8_t*>(dst);
    while (remaining() < size) {
        std::size_t n = remaining();
        if (n) std::memcpy(out, data_ + pos_, n);  // (nothing in memory yet: data_ may be null)
        out += n;
        size -= n;
        pos_ = size_;
        if (!fill()) return false;
    }
    std::memcpy(out, data_ + pos_, size);
    pos_ += size;
    return true;
}

bool ByteSource::fill() {
    if (fd_ < 0) return false;
    // Only called with every byte in memory read; the last one stays for unget() and last().
    std::size_t kept = pos_ > 0 ? 1 : 0;
    if (kept) block_[0] = data_[pos_ - 1];
    ssize_t n;
    do {
        n = ::read(fd_, block_.get() + kept, kStreamBlock);
    } while (n < 0 && errno == EINTR);
    std::size_t got = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (got == 0) {  // end of the input, or a read error, which ends it the same way
        ::close(fd_);
        fd_ = -1;
    }
    file_left_ = file_left_ > got ? file_left_ - got : 0;
    data_ = block_.get();
    pos_ = kept;
    size_ = kept + got;
    return got > 0;
}

std::size_t ByteSource::skip_stream(std::size_t count) {
    std::size_t done = 0;
    while (done < count && fill()) {
        std::size_t n = count - done < remaining() ? count - done : remaining();
        pos_ += n;
        done += n;
    }
    return done;
}

int16_t MidiInput::read_header(ByteSource& fp, const std::string& fname, midi_file_header& mh) {
    source_ = &fp;
    // A source already holding bytes (in-memory input) is read as it is.
    if (!fp.is_open() && !fp.open(fname)) {
        ctx_.end_error(format_message("Can't open MIDI file '%s'.%s", fname.c_str(), "\r\n"));
        return 0;
    }
    if (!fp.read_block(&mh, sizeof mh)) {
        fp.close();
        ctx_.end_error(format_message("Can't read MIDI file header from '%s'.", fname.c_str()));
        return 0;
    }
    if (std::memcmp(mh.mthd, "MThd", 4) != 0 && !ctx_.settings.override) {
        ctx_.end_error(format_message("Unknown header '%02x %02x %02x %02x'.  Not MIDI!",
                                      mh.mthd[0], mh.mthd[1], mh.mthd[2], mh.mthd[3]));
        return 0;
    }
    bool type_valid = mh.type[0] == 0 && mh.type[1] <= 2;
    if (!type_valid && !ctx_.settings.override) {
        // %d shows a 16-bit value: type bytes 80 00 read as -32768.
        int16_t type = static_cast<int16_t>(mh.type[0] << 8 | mh.type[1]);
        ctx_.end_error(format_message("Invalid MIDI type '%d'.%s", type, "\r\n"));
        return 0;
    }
    // Each field is a 16-bit signed value widened with its sign.
    auto widen = [](const uint8_t* b) {
        return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(b[0] << 8 | b[1])));
    };
    midi_type = widen(mh.type);
    num_tracks = widen(mh.ntracks);
    division = widen(mh.tick_time);
    return 1;
}

int16_t MidiInput::read_track_header(midi_trak_header& th) {
    int status = source_->read_block(&th, sizeof th) ? 1 : 0;
    if (status != 1) {
        source_->close();
        ctx_.end_error(format_message("Can't read MIDI track header, status=%d.", status));
        return 0;
    }
    if (std::memcmp(th.mtrk, "MTrk", 4) != 0 && !ctx_.settings.override) {
        ctx_.end_error(format_message("Unknown track header '%02x %02x %02x %02x'.  Not MIDI!",
                                      th.mtrk[0], th.mtrk[1], th.mtrk[2], th.mtrk[3]));
        return 0;
    }
    const uint8_t* len = th.head_size;
    if (ctx_.settings.debug)
        ctx_.out.printf("Track size '%02x %02x %02x %02x'.%s", len[0], len[1], len[2], len[3],
                        "\r\n");
    bytes_to_read = static_cast<int32_t>(uint32_t{len[0]} << 24 | uint32_t{len[1]} << 16 |
                                         uint32_t{len[2]} << 8 | uint32_t{len[3]});
    return 1;
}

uint32_t MidiInput::read_variable_len() { return fretloom::read_variable_len(*this); }

int MidiInput::skip_bytes(uint32_t count) {
    if (count == 0) return -1;
    // Only the chunk's remaining bytes are read; every further read yields -1 at once.
    uint32_t left = bytes_to_read > 0 ? static_cast<uint32_t>(bytes_to_read) : 0;
    uint32_t in_chunk = count < left ? count : left;
    std::size_t got = source_->skip(in_chunk);
    int last = got ? source_->last() : -1;
    bytes_to_read = static_cast<int32_t>(left - in_chunk);
    if (got < in_chunk) {
        premature_end = 1;
        last = -1;
    }
    if (count > in_chunk) last = -1;
    return last;
}

}  // namespace fretloom
