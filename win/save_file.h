// Writing a whole file at once: the old file stays as it was unless every byte of the new
// one was written.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/write/output.h"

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

    // For a run that writes the file itself: the bytes written to sink() take the target's
    // place at commit(), if every one of them was written. Without a commit the target
    // stays untouched.
    OutputSink& sink();
    bool commit();

private:
    class Sink;
    std::unique_ptr<QSaveFile> file_;
    std::unique_ptr<Sink> sink_;
};

}  // namespace fretloom
