#include "save_file.h"

#include <QSaveFile>
#include <QString>

namespace fretloom {

WholeFileWriter::WholeFileWriter(const std::string& path)
    : file_(std::make_unique<QSaveFile>(
          QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size())))) {}

WholeFileWriter::~WholeFileWriter() = default;

bool WholeFileWriter::open() { return file_->open(QIODevice::WriteOnly); }

bool WholeFileWriter::write_and_commit(std::string_view bytes) {
    const qint64 size = static_cast<qint64>(bytes.size());
    // The bytes are buffered, and QSaveFile's commit() does not see a failed flush of them
    // (Qt 6.4): a cut file would replace the old one. So the flush is checked here.
    if (file_->write(bytes.data(), size) != size || !file_->flush()) {
        file_->cancelWriting();
        file_->commit();
        return false;
    }
    return file_->commit();
}

}  // namespace fretloom
