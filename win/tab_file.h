// Where one window keeps the report of its conversions. The first window in a folder
// uses "floomxx.tmp" there and holds a lock on it for as long as it uses it; a window that
// finds that file locked by another, or a folder it cannot write to, gets a file of the
// same name in a private temporary directory of its own. So two windows started in one
// folder never read each other's report.
#pragma once

#include <memory>
#include <string>

class QTemporaryDir;

namespace fretloom {

class TabFile {
public:
    // `folder`: the folder the window started in.
    explicit TabFile(std::string folder);
    ~TabFile();
    TabFile(const TabFile&) = delete;
    TabFile& operator=(const TabFile&) = delete;

    // The file the next conversion writes. Chosen at the first call and kept, so that every
    // view reads the file the last conversion wrote. A "floomxx.tmp" that cannot be opened
    // for another reason (a symbolic link, a directory) is given as it is, so that the
    // conversion refuses it, and the choice is made again next time.
    const std::string& claim();
    // The file of the last claim ("" before the first).
    const std::string& path() const { return path_; }
    // True when the file lies in a private directory.
    bool is_private() const { return private_dir_ != nullptr; }

    // Deletes the claimed file (and the private directory) and gives up the lock; a later
    // claim chooses afresh. A file this window never held is left alone.
    void release();

private:
    enum class Shared { held, taken, unwritable, unusable };
    Shared lock_shared(const std::string& path);
    bool make_private();

    std::string folder_;
    std::string path_;
    int lock_fd_ = -1;
    std::unique_ptr<QTemporaryDir> private_dir_;
};

}  // namespace fretloom
