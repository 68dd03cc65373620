// The MIDI file container: the file's bytes, the header and track chunk headers, and the
// two primitives every event is read through (a byte counted down against the chunk and a
// variable-length number).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/run_context.h"

namespace fretloom {

struct midi_file_header {
    uint8_t mthd[4];
    uint8_t head_size[4];
    uint8_t type[2];
    uint8_t ntracks[2];
    uint8_t tick_time[2];
};

struct midi_trak_header {
    uint8_t mtrk[4];
    uint8_t head_size[4];
};

// The input's bytes with a cursor: bytes given in memory, or a file read a block at a time.
// Every bounds check of the input lives here.
class ByteSource {
public:
    ByteSource() = default;
    ~ByteSource() { release(); }
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    // False when the file cannot be opened. A read error (a directory, say) leaves the
    // source empty, which the readers then see as end of file.
    bool open(const std::string& path);
    void assign(const uint8_t* data, std::size_t size);  // in-memory input (tests, fuzzer)
    void close() {
        open_ = false;
        release();
    }
    bool is_open() const { return open_; }

    int get() {
        if (pos_ == size_ && !fill()) return -1;
        return data_[pos_++];
    }
    void unget() {
        if (pos_ > 0) --pos_;
    }
    // Copies `size` bytes if that many remain; otherwise consumes what is left and fails.
    bool read_block(void* dst, std::size_t size);
    // Passes over up to `count` bytes; returns how many there were.
    std::size_t skip(std::size_t count) {
        std::size_t n = count < remaining() ? count : remaining();
        pos_ += n;
        return n < count && fd_ >= 0 ? n + skip_stream(count - n) : n;
    }
    // The bytes in memory not read yet (a file may have more to come).
    std::size_t remaining() const { return size_ - pos_; }
    // The bytes not read yet as far as is known: those in memory and, of a regular file, the
    // rest of it by its size when opened.
    std::size_t known_ahead() const { return remaining() + file_left_; }
    const uint8_t* cursor() const { return data_ + pos_; }  // the next remaining() bytes
    uint8_t last() const { return data_[pos_ - 1]; }        // only after a successful read

private:
    void release();  // forgets the bytes and frees what holds them
    // A file (a device, a pipe too) is read a block at a time as the readers get to it, so
    // an endless one costs no more than what is read of it. False at its end.
    bool fill();
    std::size_t skip_stream(std::size_t count);

    std::unique_ptr<uint8_t[]> block_;  // the byte before the block, then the block
    std::size_t file_left_ = 0;         // a regular file's bytes not in memory yet
    const uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    bool open_ = false;
    int fd_ = -1;  // a stream not read to its end yet
};

// The decoding every event head goes through, written once for any byte access `Bytes`:
//   int read_byte()       the next byte, 0..255, or -1 when there is none
//   void push_back()      the byte just read is read again
//   int16_t premature_end set when the input ended inside a number
// MidiInput is the checked byte access of a chunk read from its stream; the event reader
// also runs it over a piece of the chunk already in memory, checked against the piece's
// end, and unchecked where it has made sure the bytes are there. An access may bound the
// numbers it reads (`static constexpr int kLongestNumber`): a longer one sets
// premature_end once that many bytes are read.
template <class Bytes>
constexpr int longest_number() {
    if constexpr (requires { Bytes::kLongestNumber; })
        return Bytes::kLongestNumber;
    else
        return 0;  // unbounded
}

// A standard variable-length number: 7 bits a byte, most significant first, the top bit
// set on every byte but the last. No limit on its length (but the access's); bits above 32
// are lost. Running out of bytes sets premature_end and gives the value gathered so far.
template <class Bytes>
uint32_t read_variable_len(Bytes& in) {
    constexpr int kLongest = longest_number<Bytes>();
    uint32_t value = 0;
#pragma GCC unroll 4
    for (int length = 0; kLongest == 0 || length < kLongest; ++length) {
        if (in.premature_end) return value;
        int c = in.read_byte();
        if (c < 0) {
            in.premature_end = 1;
            return value;
        }
        if (c < 0x80) return (value << 7) + static_cast<uint32_t>(c);
        value = (value << 7) + static_cast<uint32_t>(c & 0x7F);
    }
    in.premature_end = 1;  // longer than the access reads
    return value;
}

// An event's delta time and status. A status byte (0x80 and up) becomes the running status
// `ntype`; a data byte keeps the status in force and is read again as the event's first
// data byte; no byte at all (-1) leaves `ntype` and pushes nothing back, so the event's
// data bytes read as -1. False when the input ended inside the delta time.
template <class Bytes>
[[gnu::always_inline]] inline bool read_event_head(Bytes& in, uint32_t& delta, int16_t& ntype) {
    delta = read_variable_len(in);
    if (in.premature_end) return false;
    int new_type = in.read_byte();
    if (new_type > 0x7F)
        ntype = static_cast<int16_t>(new_type);
    else if (new_type >= 0)
        in.push_back();
    return true;
}

class MidiInput {
public:
    explicit MidiInput(RunContext& ctx) : ctx_(ctx) {}

    int16_t read_header(ByteSource& fp, const std::string& fname, midi_file_header& mh);
    int16_t read_track_header(midi_trak_header& th);
    int read_byte() {
        if (bytes_to_read == 0) return -1;
        bytes_to_read = static_cast<int32_t>(static_cast<uint32_t>(bytes_to_read) - 1u);
        int c = source_->get();
        if (c < 0) premature_end = 1;
        return c;
    }
    uint32_t read_variable_len();
    // Pushes the byte just read back, to be read and counted again.
    void push_back() {
        source_->unget();
        bytes_to_read = static_cast<int32_t>(static_cast<uint32_t>(bytes_to_read) + 1u);
    }
    // Reads and discards `count` bytes as read_byte would; returns the last result
    // (-1 when the chunk or file ran out, or when count is 0).
    int skip_bytes(uint32_t count);

    // How many bytes read_byte would deliver from here before the chunk or the file ends,
    // and where they lie, for a decoder that takes a short event in one piece; consume()
    // then counts `count` (at most readable()) of them as read.
    std::size_t readable() const {
        std::size_t left = bytes_to_read > 0 ? static_cast<std::size_t>(bytes_to_read) : 0;
        std::size_t in_file = source_->remaining();
        return left < in_file ? left : in_file;
    }
    const uint8_t* next_bytes() const { return source_->cursor(); }
    // The chunk's bytes still to come as far as the file is known to hold them.
    std::size_t chunk_ahead() const {
        std::size_t left = bytes_to_read > 0 ? static_cast<std::size_t>(bytes_to_read) : 0;
        std::size_t in_file = source_->known_ahead();
        return left < in_file ? left : in_file;
    }
    void consume(std::size_t count) {
        source_->skip(count);
        bytes_to_read = static_cast<int32_t>(static_cast<uint32_t>(bytes_to_read) -
                                             static_cast<uint32_t>(count));
    }

    ByteSource& source() { return *source_; }

    // Run state of the container (reset by constructing the run).
    int16_t premature_end = 0;
    uint32_t midi_type = 0;
    uint32_t num_tracks = 0;
    uint32_t division = 96;
    int32_t bytes_to_read = 0;

private:
    RunContext& ctx_;
    ByteSource* source_ = nullptr;
};

}  // namespace fretloom
