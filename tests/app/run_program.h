// Runs a program in a directory and collects its exit code and output, for tests of whole runs.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace apptest {

struct Outcome {
    int exitCode = -1;  // -1 when it did not end by itself (killed, timed out, or not started)
    int signal = 0;     // the signal that ended it, 0 when it exited (or was killed on time-out)
    std::string out;
    std::string err;
};

// Changes to the environment of a started program: a value sets the variable, nullopt removes it.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Starts `argv` (argv[0] is the path) in `directory`; output goes to files that Finish reads.
class RunningProgram {
public:
    RunningProgram(const std::vector<std::string>& argv, const std::string& directory,
                   const Environment& environment = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    void Signal(int signal);
    // Waits (at most `timeoutSeconds`) until the program handles `signal` itself; false on time-out or
    // when it ended first.
    bool WaitUntilHandling(int signal, int timeoutSeconds = 60);
    // Waits until a signal sent to the program is no longer pending (its handler has it).
    bool WaitUntilDelivered(int signal, int timeoutSeconds = 60);
    // Waits until what the program wrote on standard error contains `text`; false on time-out.
    bool WaitForError(const std::string& text, int timeoutSeconds = 60);
    // Waits at most `timeoutSeconds`, killing the program after that.
    Outcome Finish(int timeoutSeconds);

private:
    int pid_ = -1;
    std::string outPath_;
    std::string errPath_;
};

Outcome RunProgram(const std::vector<std::string>& argv, const std::string& directory, int timeoutSeconds = 120,
                   const Environment& environment = {});

// A fresh empty directory under the build tree, removed by the destructor.
class TemporaryDirectory {
public:
    explicit TemporaryDirectory(const std::string& name);
    ~TemporaryDirectory();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace apptest
