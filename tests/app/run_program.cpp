/*
 * Runs a program as a child process whose standard output and error go to temporary files, and
 * returns its exit code or ending signal with both texts. The constructor starts the child; while
 * pid_ is positive the test can signal it or wait for a state seen in /proc. WaitForError reads
 * the error file while the child may still be writing it. Finish reaps the child and must come
 * before destruction to get the texts, since the destructor kills a child still held and removes
 * the files. RunProgram does start and finish in one call.
 */
#include "tests/app/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace apptest {
namespace {

std::string ReadAll(const std::string& path) {
    // A file that cannot be opened gives an empty text; StatusMask relies on this for a process
    // that is gone.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int counter = 0;

}  // namespace

RunningProgram::RunningProgram(const std::vector<std::string>& argv, const std::string& directory,
                               const Environment& environment) {
    std::string base =
        std::filesystem::temp_directory_path() / ("run-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    outPath_ = base + ".out";
    errPath_ = base + ".err";
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // A failed fork leaves -1, which Signal, Finish and the destructor treat as no child.
    pid_ = fork();
    if (pid_ == 0) {
        int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(directory.c_str()) != 0) _exit(127);
        for (const auto& [name, value] : environment) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        execv(args[0], args.data());
        // Reached only if execv fails. _exit leaves out the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
}

RunningProgram::~RunningProgram() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove(outPath_);
    std::filesystem::remove(errPath_);
}

void RunningProgram::Signal(int signal) {
    // Without the check, the -1 left by Finish would make kill address every process the user may
    // signal.
    if (pid_ > 0) kill(pid_, signal);
}

namespace {

// The mask of a "Name:\tHEX" line of /proc/PID/status, or nullopt when the process is gone.
std::optional<unsigned long long> StatusMask(int pid, const std::string& name) {
    std::istringstream lines(ReadAll("/proc/" + std::to_string(pid) + "/status"));
    // A SigCgt line with 0000000000004002 reads as 0x4002, bits 14 and 1: signals 15 (SIGTERM) and
    // 2 (SIGINT). stoull skips the tab before the digits.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + ":", 0) == 0) return std::stoull(line.substr(name.size() + 1), nullptr, 16);
    return std::nullopt;
}

}  // namespace

// Masks have bit n-1 for signal n: SigCgt the caught signals, ShdPnd those pending for the process.
bool RunningProgram::WaitUntilHandling(int signal, int timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid_, nullptr, WNOHANG) != 0) return false;  // ended, or not ours
        auto caught = StatusMask(pid_, "SigCgt");
        if (caught && (*caught & (1ull << (signal - 1)))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool RunningProgram::WaitUntilDelivered(int signal, int timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
        auto pending = StatusMask(pid_, "ShdPnd");
        if (!pending) return false;
        // A clear bit also describes a signal that was never sent, so call this only after Signal.
        if (!(*pending & (1ull << (signal - 1)))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool RunningProgram::WaitForError(const std::string& text, int timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ReadAll(errPath_).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

Outcome RunningProgram::Finish(int timeoutSeconds) {
    Outcome outcome;
    if (pid_ <= 0) return outcome;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            // Marks a timeout, so that the SIGKILL sent here is not reported as the signal that
            // ended the program.
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The number may go to another process once the child is reaped; the destructor must not kill
    // that one.
    pid_ = -1;
    if (status != -1 && WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    if (status != -1 && WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    outcome.out = ReadAll(outPath_);
    outcome.err = ReadAll(errPath_);
    return outcome;
}

Outcome RunProgram(const std::vector<std::string>& argv, const std::string& directory, int timeoutSeconds,
                   const Environment& environment) {
    RunningProgram program(argv, directory, environment);
    return program.Finish(timeoutSeconds);
}

TemporaryDirectory::TemporaryDirectory(const std::string& name) {
    // The process id keeps test processes apart; within one process, two live objects of the same
    // name would share and wipe one directory.
    path_ = std::string(BINARY_DIR) + "/test-runs/" + name + "-" + std::to_string(getpid());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TemporaryDirectory::~TemporaryDirectory() { std::filesystem::remove_all(path_); }

}  // namespace apptest
