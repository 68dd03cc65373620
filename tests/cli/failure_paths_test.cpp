// tabcmd as a process where the system fails it: a report that cannot be written, an -n
// file that cannot be created, a MIDI file that cannot be read. Each is a clear message and
// status 255, never a success.

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/midi_builder.h"
#include "support/process.h"

namespace fretloom::test {
namespace {

const std::string kWriteFailed = "ERROR: Can't write tabulature output.\n";

// A file whose report is far larger than the report buffer, so writes fail mid-report too.
Bytes many_notes() {
    Bytes events;
    for (int i = 0; i < 6000; ++i)
        events = cat({events, note_on(24, static_cast<uint8_t>(52 + i % 30))});
    return MidiBuilder().header(0, 1, 96).track(cat({events, end_of_track()})).bytes();
}

Bytes two_notes() {
    return MidiBuilder()
        .header(0, 1, 96)
        .track(cat({note_on(0, 60), note_on(16, 62), end_of_track()}))
        .bytes();
}

bool have_dev_full() { return std::filesystem::exists("/dev/full"); }

// Standard output on a device that is always full: nothing claims success.
TEST(FailurePaths, StandardOutputOnAFullDevice) {
    if (!have_dev_full()) GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    const std::string small = dir.write("small.mid", two_notes());
    const std::string large = dir.write("large.mid", many_notes());
    const std::vector<std::vector<std::string>> cases = {{small},
                                                         {large},
                                                         {"-l", "-s", "-h", "-a", large},
                                                         {"-d", small},
                                                         {"-v"},
                                                         {"--format=ascii", small},
                                                         {"--format=json", large}};
    for (const auto& args : cases) {
        ProcessResult r = run_tabcmd_to_file("/dev/full", args);
        EXPECT_EQ(r.status, 255) << args.front();
        // The message cannot reach the full standard output; it is said on standard error.
        EXPECT_EQ(r.err, kWriteFailed) << args.front();
    }
}

// -n on a full device: the report is lost, the message says so on standard output.
TEST(FailurePaths, NFileOnAFullDevice) {
    if (!have_dev_full()) GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    const std::string small = dir.write("small.mid", two_notes());
    const std::string large = dir.write("large.mid", many_notes());
    const std::vector<std::vector<std::string>> cases = {
        {"-n", "/dev/full", small},
        {"-n", "/dev/full", large},
        {large, "-h", "-n", "/dev/full"},
        {"-n", "/dev/full", "-v"},
        {"--format=json", "-n", "/dev/full", small},
        {"-n", "/dev/full", "--format=ascii", large}};
    for (const auto& args : cases) {
        ProcessResult r = run_tabcmd(args);
        EXPECT_EQ(r.status, 255) << args.back();
        EXPECT_EQ(r.out, kWriteFailed) << args.back();
    }
}

// -n names a file that cannot be created, for root too: the run never starts.
TEST(FailurePaths, NFileThatCannotBeCreated) {
    TempDir dir;
    const std::string midi = dir.write("in.mid", two_notes());
    const std::string plain = dir.write("plain.txt", std::string("x"));
    const std::vector<std::string> paths = {
        dir.file("missing/out.tab"),  // a directory that does not exist
        dir.path(),                   // a directory
        plain + "/out.tab",           // a regular file taken as a directory
    };
    for (const std::string& path : paths) {
        ProcessResult r = run_tabcmd({"-n", path, midi});
        EXPECT_EQ(r.status, 255) << path;
        EXPECT_EQ(r.out, "ERROR: Can't write output midi file to '" + path + "'.\n") << path;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

// Root passes every permission check, so as root a permission case runs as nobody (as
// continuous integration does): on a copy of tabcmd, in a directory nobody may enter, with
// the file or directory that must refuse it handed to nobody, so that only its mode bits
// stop it.
class Unprivileged {
public:
    explicit Unprivileged(const TempDir& dir) : dir_(dir) {
        if (geteuid() != 0) return;
        const passwd* user = getpwnam("nobody");
        const group* group = getgrnam("nogroup");
        if (!user || !group) return;
        uid_ = user->pw_uid;
        gid_ = group->gr_gid;
        tabcmd_ = dir.file("tabcmd");
        std::filesystem::copy_file(TABCMD_PATH, tabcmd_);
        chmod(tabcmd_.c_str(), 0755);
        chmod(dir.path().c_str(), 0755);
        usable_ = true;
    }
    // False when running as root without the user nobody to run as.
    bool usable() const { return geteuid() != 0 || usable_; }
    // Hands `path` to the user the case runs as.
    void give(const std::string& path) const {
        if (geteuid() == 0) {
            ASSERT_EQ(chown(path.c_str(), uid_, gid_), 0) << path;
        }
    }
    ProcessResult run_tabcmd(const std::vector<std::string>& args) const {
        if (geteuid() != 0) return test::run_tabcmd(args);
        std::vector<std::string> all = {"--reuid=" + std::to_string(uid_),
                                        "--regid=" + std::to_string(gid_), "--clear-groups",
                                        tabcmd_};
        all.insert(all.end(), args.begin(), args.end());
        return run_process("/usr/bin/setpriv", all, "", dir_.path());
    }

private:
    const TempDir& dir_;
    bool usable_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::string tabcmd_;
};

TEST(FailurePaths, NFileInAReadOnlyDirectory) {
    TempDir dir;
    Unprivileged as(dir);
    if (!as.usable()) GTEST_SKIP() << "root, and no user nobody to run as";
    const std::string midi = dir.write("in.mid", two_notes());
    chmod(midi.c_str(), 0644);
    const std::string locked = dir.file("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
    as.give(locked);
    const std::string path = locked + "/out.tab";
    ProcessResult r = as.run_tabcmd({"-n", path, midi});
    EXPECT_EQ(r.status, 255) << r.err;
    EXPECT_EQ(r.out, "ERROR: Can't write output midi file to '" + path + "'.\n");
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A read error is taken as the end of the file: a directory has no header to read.
TEST(FailurePaths, MidiFileThatIsADirectory) {
    TempDir dir;
    for (const std::string& path : {dir.path(), dir.path() + "/"}) {
        ProcessResult r = run_tabcmd({path});
        EXPECT_EQ(r.status, 255) << path;
        EXPECT_EQ(r.out, "ERROR: Can't read MIDI file header from '" + path + "'.\n") << path;
    }
}

// A socket cannot be opened for reading, whoever asks.
TEST(FailurePaths, MidiFileThatCannotBeOpened) {
    TempDir dir;
    const std::string path = dir.file("midi.sock");
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ProcessResult r = run_tabcmd({path});
    close(fd);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "ERROR: Can't open MIDI file '" + path + "'.\r\n\n");
}

TEST(FailurePaths, MidiFileWithoutReadPermission) {
    TempDir dir;
    Unprivileged as(dir);
    if (!as.usable()) GTEST_SKIP() << "root, and no user nobody to run as";
    const std::string path = dir.write("secret.mid", two_notes());
    as.give(path);
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    ProcessResult r = as.run_tabcmd({path});
    EXPECT_EQ(r.status, 255) << r.err;
    EXPECT_EQ(r.out, "ERROR: Can't open MIDI file '" + path + "'.\r\n\n");
}

}  // namespace
}  // namespace fretloom::test
