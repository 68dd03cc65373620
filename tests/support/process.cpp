/*
 * Runs a program as a child over three pipes and gathers its output and exit status, and supplies
 * scratch directories and whole-file reading for tests. Both public runners end in run_child,
 * which forks, rewires the child's standard streams, then has the parent feed input and read
 * output in one poll loop before it reaps the child. A set-up failure in the parent throws; one in
 * the child shows up only as exit status 125, 126 or 127.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fretloom::test {

namespace {

// `stdout_path` empty: standard output is captured like standard error.
ProcessResult run_child(const std::string& stdout_path, const std::string& program,
                        const std::vector<std::string>& args, const std::string& input,
                        const std::string& cwd) {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) throw std::runtime_error("pipe");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        if (stdout_path.empty()) {
            dup2(out_pipe[1], 1);
        } else {
            int fd = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) _exit(125);
            dup2(fd, 1);
            close(fd);
        }
        dup2(err_pipe[1], 2);
        // Once duplicated, the originals must go: a child still holding in_pipe[1] would never see
        // the end of its own standard input.
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
            close(fd);
        // This comes after the output file is opened, so a relative stdout_path is taken from the
        // parent's directory, but a relative program path from cwd.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers inherited
        // from the parent.
        _exit(127);
    }
    // The parent gives up the child's ends; with out_pipe[1] or err_pipe[1] still open here, the
    // reads below would never reach end of file.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    // A child may exit without reading its input. Ignoring the signal turns that into a failed
    // write, handled below, instead of the end of the test process. The setting stays in force
    // afterwards.
    signal(SIGPIPE, SIG_IGN);

    ProcessResult result;
    std::size_t written = 0;
    int in_fd = in_pipe[1];
    if (input.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    bool out_open = true, err_open = true;
    char buf[1 << 16];
    // Ends when both outputs reach end of file. With standard output sent to a file, out_pipe has
    // no writer left, so its first read gives 0 and `out` stays empty.
    while (out_open || err_open) {
        pollfd fds[3];
        int n = 0;
        int out_i = -1, err_i = -1, in_i = -1;
        if (out_open) {
            fds[n] = {out_pipe[0], POLLIN, 0};
            out_i = n++;
        }
        if (err_open) {
            fds[n] = {err_pipe[0], POLLIN, 0};
            err_i = n++;
        }
        if (in_fd >= 0) {
            fds[n] = {in_fd, POLLOUT, 0};
            in_i = n++;
        }
        if (poll(fds, n, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (in_i >= 0 && fds[in_i].revents) {
            ssize_t w = write(in_fd, input.data() + written, input.size() - written);
            if (w > 0) written += static_cast<std::size_t>(w);
            if (w < 0 || written == input.size()) {
                close(in_fd);
                in_fd = -1;
            }
        }
        auto drain = [&](int idx, int fd, std::string& into, bool& open) {
            if (idx < 0 || !fds[idx].revents) return;
            ssize_t r = read(fd, buf, sizeof buf);
            if (r > 0)
                into.append(buf, static_cast<std::size_t>(r));
            else
                open = false;
        };
        drain(out_i, out_pipe[0], result.out, out_open);
        drain(err_i, err_pipe[0], result.err, err_open);
    }
    // Input may be left over when the child closes its outputs early; closing the pipe lets a
    // child still reading finish, so waitpid can return.
    if (in_fd >= 0) close(in_fd);
    close(out_pipe[0]);
    close(err_pipe[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by signal 9 gives 128 + 9 = 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input, const std::string& cwd) {
    return run_child("", program, args, input, cwd);
}

ProcessResult run_process_to_file(const std::string& stdout_path, const std::string& program,
                                  const std::vector<std::string>& args, const std::string& input,
                                  const std::string& cwd) {
    return run_child(stdout_path, program, args, input, cwd);
}

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "fretloom-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl then holds the real path.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have made the directory read-only, which would stop the removal. The error_code
    // forms keep the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    std::string p = file(name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace fretloom::test
