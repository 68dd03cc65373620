// Writing a whole file at once: the old file stays as it was unless every byte of the new
// one was written.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class QSaveFile;

namespace fretloom {

class WholeFileWriter {
public:
    explicit WholeFileWriter(const std::string& path);
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // False when the file cannot be created.
    bool open();
    // Writes `bytes` and puts the file in place. False when anything failed; the target is
    // then untouched.
    bool write_and_commit(std::string_view bytes);

private:
    std::unique_ptr<QSaveFile> file_;
};

}  // namespace fretloom
