// Runs a program in a directory and collects its exit code and output, for tests of whole runs.
#pragma once

#include <string>
#include <vector>

namespace apptest {

struct Outcome {
    int exitCode = -1;  // -1 when it did not end by itself (killed, timed out, or not started)
    std::string out;
    std::string err;
};

// Starts `argv` (argv[0] is the path) in `directory`; output goes to files that Finish reads.
class RunningProgram {
public:
    RunningProgram(const std::vector<std::string>& argv, const std::string& directory);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    void Signal(int signal);
    // Waits at most `timeoutSeconds`, killing the program after that.
    Outcome Finish(int timeoutSeconds);

private:
    int pid_ = -1;
    std::string outPath_;
    std::string errPath_;
};

Outcome RunProgram(const std::vector<std::string>& argv, const std::string& directory, int timeoutSeconds = 120);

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
