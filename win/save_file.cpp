#include "save_file.h"

#include <QSaveFile>
#include <QString>

namespace fretloom {

class WholeFileWriter::Sink final : public OutputSink {
public:
    explicit Sink(QSaveFile& file) : file_(file) {}
    bool write(const char* data, std::size_t size) override {
        const qint64 wanted = static_cast<qint64>(size);
        return file_.write(data, wanted) == wanted;
    }

private:
    QSaveFile& file_;
};

WholeFileWriter::WholeFileWriter(const std::string& path)
    : file_(std::make_unique<QSaveFile>(
          QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size())))) {}

WholeFileWriter::~WholeFileWriter() = default;

bool WholeFileWriter::open() { return file_->open(QIODevice::WriteOnly); }

bool WholeFileWriter::write_and_commit(std::string_view bytes) {
    if (!sink().write(bytes.data(), bytes.size())) {
        file_->cancelWriting();
        file_->commit();
        return false;
    }
    return commit();
}

OutputSink& WholeFileWriter::sink() {
    if (!sink_) sink_ = std::make_unique<Sink>(*file_);
    return *sink_;
}

// QSaveFile remembers a failed write and then refuses the commit. But the bytes are
// buffered, and its commit() does not see a failed flush of them (Qt 6.4): a cut file would
// replace the old one. So the flush is checked first.
bool WholeFileWriter::commit() {
    if (!file_->flush()) {
        file_->cancelWriting();
        file_->commit();
        return false;
    }
    return file_->commit();
}

}  // namespace fretloom
