// Where one window keeps the report of its conversions. The first window in a folder
// uses "floomxx.tmp" there, holds a lock on it and keeps it open for as long as it uses
// it; the views are read through that open file, so they always read this window's
// report. Any other window in the folder, a folder that cannot be written to, and a
// "floomxx.tmp" that is no plain file of the user's own (a link, a FIFO, a folder, a file
// of another user or with other names) give the window a file of the same name in a
// private temporary folder of its own instead.
//
// A conversion goes into memory first: only a run that succeeded replaces the report, so
// a failed one leaves the file and what the window shows as they were.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "report_source.h"

class QTemporaryDir;

namespace fretloom {

class TabFile {
public:
    // `folder`: the folder the window started in. `temporary_folders`: where a private
    // folder may be made, in order of preference.
    explicit TabFile(std::string folder,
                     std::vector<std::string> temporary_folders = default_temporary_folders());
    ~TabFile();
    TabFile(const TabFile&) = delete;
    TabFile& operator=(const TabFile&) = delete;

    // The temporary folder the user asked for (TMPDIR) and then the system's own.
    static std::vector<std::string> default_temporary_folders();

    // Makes sure there is a file for the next report, before the conversion runs. The
    // file the window shows stays as it is until replace(). False when no file can be
    // had; `problem` then says why, naming the report and every folder tried.
    bool claim(std::string& problem);
    // After a conversion that succeeded: `report` becomes the window's report, in the
    // file claim() chose. When the shared file cannot take it, a private one is tried.
    // False (with `problem`) when no file could be written; what the window showed is
    // then still readable unless the shared file failed part-way.
    bool replace(std::string_view report, std::string& problem);

    // Where the views read the report: the open file itself.
    ReportSource source() const { return ReportSource{current_.path, current_.fd}; }
    // The report's path ("" before the first report).
    const std::string& path() const { return current_.path; }
    // True when the report lies in a private folder.
    bool is_private() const { return current_.dir != nullptr; }

    // Deletes the report (only while the folder still names this window's own file) and
    // the private folder, and gives up the lock; a later claim chooses afresh.
    void release();

    // For tests: runs between the opening of the shared file and its lock, where another
    // window may delete or replace it.
    void set_lock_hook(std::function<void()> hook) { lock_hook_ = std::move(hook); }

private:
    // One file the window writes its report into.
    struct Home {
        Home() = default;
        Home(Home&& other) noexcept;
        Home& operator=(Home&& other) noexcept;
        ~Home();
        bool open() const { return fd >= 0; }
        // True while the folder still names this very file, with no other name.
        bool still_named() const;
        void close_and_remove();

        std::string path;
        int fd = -1;
        dev_t device = 0;
        ino_t inode = 0;
        std::unique_ptr<QTemporaryDir> dir;  // null for the shared file
    };

    bool open_shared(Home& home, std::string& why);
    bool make_private(Home& home, std::string& why);
    static std::string problem_text(const std::string& shared, const std::string& why,
                                    const std::string& folders);

    std::string folder_;
    std::vector<std::string> temporary_folders_;
    Home current_;              // the report the window shows
    Home next_;                 // the file of the next report when it is not current_
    bool shared_lost_ = false;  // the shared file vanished or changed under the window
    std::function<void()> lock_hook_;
};

}  // namespace fretloom
