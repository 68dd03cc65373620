// Runs a program as a child process and captures its standard output and exit status.
#pragma once

#include <string>
#include <vector>

namespace fretloom::test {

struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;  // standard output
    std::string err;  // standard error
};

// `input` is fed to standard input, which is then closed. `cwd` empty: the current one.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input = "", const std::string& cwd = "");

// The same with standard output going to the file at `stdout_path` (created or truncated;
// /dev/full, say) instead of being captured: `out` stays empty. If the file cannot be
// opened the child ends with status 125.
ProcessResult run_process_to_file(const std::string& stdout_path, const std::string& program,
                                  const std::vector<std::string>& args,
                                  const std::string& input = "", const std::string& cwd = "");

// tabcmd as built alongside the tests.
inline ProcessResult run_tabcmd(const std::vector<std::string>& args, const std::string& input = "",
                                const std::string& cwd = "") {
    return run_process(TABCMD_PATH, args, input, cwd);
}
inline ProcessResult run_tabcmd_to_file(const std::string& stdout_path,
                                        const std::vector<std::string>& args,
                                        const std::string& input = "") {
    return run_process_to_file(stdout_path, TABCMD_PATH, args, input);
}

// A fresh empty directory under the system's temporary directory, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes `bytes` to a file in the directory and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const;
    std::string write(const std::string& name, const std::vector<unsigned char>& bytes) const {
        return write(name, std::string(bytes.begin(), bytes.end()));
    }

private:
    std::string path_;
};

std::string read_file(const std::string& path);

}  // namespace fretloom::test
