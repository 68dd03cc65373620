#include "tab_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/run.h"  // kTabFileName

namespace fretloom {

namespace {

std::string reason(int error) { return std::strerror(error); }

// Why a file that opened cannot hold the report, or null when it can: only a plain file of
// the user's own with no other name is safe from another user reading or planting it.
const char* unfit(const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return "it is not a plain file";
    if (st.st_uid != ::geteuid()) return "it belongs to another user";
    if (st.st_nlink != 1) return "it has other names (hard links)";
    return nullptr;
}

// Writes all of `bytes` at the start of `fd` and cuts the file after them. Empty when it
// worked, else why not.
std::string write_whole(int fd, std::string_view bytes) {
    if (::ftruncate(fd, 0) != 0) return reason(errno);
    off_t at = 0;
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return reason(errno);
        }
        at += n;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

std::string local(const QString& text) { return text.toLocal8Bit().toStdString(); }

}  // namespace

TabFile::Home::Home(Home&& other) noexcept { *this = std::move(other); }

TabFile::Home& TabFile::Home::operator=(Home&& other) noexcept {
    if (this == &other) return *this;
    close_and_remove();
    path = std::move(other.path);
    fd = std::exchange(other.fd, -1);
    device = other.device;
    inode = other.inode;
    dir = std::move(other.dir);
    other.path.clear();
    return *this;
}

TabFile::Home::~Home() { close_and_remove(); }

bool TabFile::Home::still_named() const {
    struct stat named {};
    struct stat held {};
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &held) == 0 &&
           named.st_dev == device && named.st_ino == inode && held.st_nlink == 1;
}

void TabFile::Home::close_and_remove() {
    if (fd >= 0) {
        // The shared file goes while still locked, so no other window takes it over
        // half-deleted; a file the folder no longer names as ours is another's now.
        if (!dir && still_named()) ::unlink(path.c_str());
        ::close(fd);
        fd = -1;
    }
    dir.reset();  // removes the private folder and the file in it
    path.clear();
}

TabFile::TabFile(std::string folder, std::vector<std::string> temporary_folders)
    : folder_(std::move(folder)), temporary_folders_(std::move(temporary_folders)) {}

TabFile::~TabFile() { release(); }

std::vector<std::string> TabFile::default_temporary_folders() {
    std::vector<std::string> folders;
    // Read as given: Qt's own temporary path is empty for a TMPDIR that does not exist.
    if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir && *tmpdir) folders.emplace_back(tmpdir);
    if (std::find(folders.begin(), folders.end(), P_tmpdir) == folders.end())
        folders.emplace_back(P_tmpdir);
    return folders;
}

bool TabFile::claim(std::string& problem) {
    if (next_.open()) return true;
    if (current_.open()) {
        if (current_.dir || current_.still_named()) return true;
        // Deleted or replaced under the window: the name may be another window's now, so
        // it is not taken again. The report shown stays readable until the next one.
        shared_lost_ = true;
    }
    std::string shared_why;
    if (!current_.open() && !shared_lost_ && open_shared(next_, shared_why)) return true;
    if (shared_lost_) shared_why = "it was deleted or replaced while the window used it";
    std::string folders_why;
    if (make_private(next_, folders_why)) return true;
    problem = problem_text(folder_, shared_why, folders_why);
    return false;
}

bool TabFile::replace(std::string_view report, std::string& problem) {
    Home& target = next_.open() ? next_ : current_;
    if (!target.open()) {
        problem = "No file was claimed for the report.";
        return false;
    }
    std::string why = write_whole(target.fd, report);
    if (!why.empty() && !target.dir) {
        // The shared file failed: a private one takes the report.
        std::string folders_why;
        Home fallback;
        if (!make_private(fallback, folders_why) ||
            !(folders_why = write_whole(fallback.fd, report)).empty()) {
            problem = problem_text(folder_, why, folders_why);
            return false;
        }
        if (&target == &current_) shared_lost_ = true;
        next_ = std::move(fallback);
    } else if (!why.empty()) {
        problem = problem_text(folder_, {}, target.path + ": " + why);
        return false;
    }
    if (next_.open()) current_ = std::move(next_);
    return true;
}

// Opens the shared file without following a link and without blocking (a FIFO would wait
// for a reader for ever), never truncating it, checks what it is, then locks it. flock()
// and not fcntl(): an fcntl lock would not keep out a second window of this same process.
bool TabFile::open_shared(Home& home, std::string& why) {
    const std::string path = folder_ + "/" + kTabFileName;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd =
            ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) {
            why = reason(errno);
            return false;
        }
        struct stat held {};
        const char* bad = ::fstat(fd, &held) != 0 ? "it cannot be examined" : unfit(held);
        if (bad) {
            ::close(fd);
            why = bad;
            return false;
        }
        if (lock_hook_) lock_hook_();
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            why = "another window uses it";
            return false;
        }
        // The holder may have deleted the file between our open and our lock, or someone
        // put another in its place: then the lock is on a file the folder no longer
        // names, and we look again.
        home.path = path;
        home.fd = fd;
        home.device = held.st_dev;
        home.inode = held.st_ino;
        if (home.still_named()) return true;
        ::close(std::exchange(home.fd, -1));
        home.path.clear();
    }
    why = "it kept changing while it was opened";
    return false;
}

bool TabFile::make_private(Home& home, std::string& why) {
    for (const std::string& folder : temporary_folders_) {
        if (!why.empty()) why += "; ";
        auto dir = std::make_unique<QTemporaryDir>(QString::fromLocal8Bit(folder.c_str()) +
                                                   QStringLiteral("/fretloom-XXXXXX"));
        if (!dir->isValid()) {
            why += "'" + folder + "': " + local(dir->errorString());
            continue;
        }
        const std::string path = local(QDir(dir->path()).filePath(kTabFileName));
        const int fd =
            ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            why += "'" + folder + "': " + reason(errno);
            if (fd >= 0) ::close(fd);
            continue;
        }
        home.path = path;
        home.fd = fd;
        home.device = st.st_dev;
        home.inode = st.st_ino;
        home.dir = std::move(dir);
        why.clear();
        return true;
    }
    if (temporary_folders_.empty()) why = "no temporary folder is known";
    return false;
}

std::string TabFile::problem_text(const std::string& shared, const std::string& why,
                                  const std::string& folders) {
    std::string text = "The report " + std::string(kTabFileName) + " could not be written";
    if (!why.empty()) text += " in '" + shared + "' (" + why + "), nor";
    text += " in a temporary folder (" + folders + ").";
    return text;
}

void TabFile::release() {
    next_.close_and_remove();
    current_.close_and_remove();
    shared_lost_ = false;
}

}  // namespace fretloom
