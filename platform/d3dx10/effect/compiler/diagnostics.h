// Compiler messages of the effect build, in the form "file(line,col): error: text", one per line.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::effect {

// A place in a source file; line and column count from 1, 0 means unknown.
struct Location {
    std::uint32_t file = 0;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
};

// Thrown once an error has been recorded and the build cannot go on.
struct BuildAborted : std::runtime_error {
    BuildAborted() : std::runtime_error("effect build aborted") {}
};

class Diagnostics {
public:
    // Registers a source file name for Location::file; the first registered file is the effect's own.
    std::uint32_t AddFile(const std::string& name);
    const std::string& FileName(std::uint32_t file) const { return files_.at(file); }

    void Error(const Location& where, const std::string& text);
    void Warning(const Location& where, const std::string& text);
    // Records an error and stops the build.
    [[noreturn]] void Fatal(const Location& where, const std::string& text);
    // An error that belongs to a file as a whole (it could not be read).
    void FileError(const std::string& fileName, const std::string& text);

    bool HasErrors() const { return errors_ > 0; }
    unsigned ErrorCount() const { return errors_; }
    unsigned WarningCount() const { return warnings_; }
    // Every message, one per line, each ending in a newline.
    const std::string& Text() const { return text_; }

    // More errors than this stop the build, so noise in a file gives a readable report.
    static constexpr unsigned kErrorLimit = 50;

private:
    void Add(const Location& where, const char* kind, const std::string& text);

    std::vector<std::string> files_;
    std::string text_;
    unsigned errors_ = 0;
    unsigned warnings_ = 0;
};

}  // namespace platform::effect
