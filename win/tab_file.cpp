#include "tab_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <utility>

#include "engine/run.h"  // kTabFileName

namespace fretloom {

TabFile::TabFile(std::string folder) : folder_(std::move(folder)) {}

TabFile::~TabFile() { release(); }

const std::string& TabFile::claim() {
    if (lock_fd_ >= 0 || private_dir_) return path_;
    const std::string shared = folder_ + "/" + kTabFileName;
    path_ = shared;
    switch (lock_shared(shared)) {
    case Shared::held:
    case Shared::unusable: break;
    case Shared::taken:
    case Shared::unwritable:
        if (!make_private()) path_ = shared;
        break;
    }
    return path_;
}

// Opens (creating, never truncating, never through a symbolic link) and locks the shared
// file. flock() and not fcntl(): an fcntl lock would go as soon as the conversion closes
// its own descriptor of the same file, and would not keep out a second window of this
// same process.
TabFile::Shared TabFile::lock_shared(const std::string& path) {
    // The holder may delete the file between our open and our lock: then the lock is on
    // a file no longer in the folder, and we look again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            const int error = errno;
            const bool unwritable =
                error == EACCES || error == EPERM || error == EROFS || error == ENOENT;
            return unwritable ? Shared::unwritable : Shared::unusable;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return Shared::taken;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            lock_fd_ = fd;
            return Shared::held;
        }
        ::close(fd);
    }
    return Shared::taken;
}

bool TabFile::make_private() {
    auto dir =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/fretloom-XXXXXX"));
    if (!dir->isValid()) return false;
    path_ =
        QDir(dir->path()).filePath(QString::fromLatin1(kTabFileName)).toLocal8Bit().toStdString();
    private_dir_ = std::move(dir);
    return true;
}

void TabFile::release() {
    if (lock_fd_ >= 0) {
        // Deleted while still locked, so no other window takes it over half-deleted.
        ::unlink(path_.c_str());
        ::close(lock_fd_);
        lock_fd_ = -1;
    }
    private_dir_.reset();  // removes the directory and the file in it
    path_.clear();
}

}  // namespace fretloom
