// What every tool of the project does with its command line: --help prints the usage on standard
// output and --version the version, both ending the tool with 0; an unknown option or a wrong count of
// arguments prints the reason and the usage on standard error and ends it with 2. An option is never
// taken for a file name: after "--" every argument is one.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace tools {

struct CommandLine {
    std::set<std::string> flags;        // the known flags given
    std::vector<std::string> operands;  // everything else, in order
};

struct ToolUsage {
    const char* name;   // "xinfo"
    const char* usage;  // the whole usage text, from "Usage:" on, ending in a newline
};

// An argument as it is shown back: control characters as \xNN, so that none reaches the terminal.
inline std::string Shown(const std::string& argument) {
    std::string out;
    for (unsigned char c : argument) {
        if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out;
}

inline int UsageError(const ToolUsage& tool, const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n\n%s", tool.name, reason.c_str(), tool.usage);
    return 2;
}

// Reads argv[1..]; returns the exit code when the tool is done already, -1 when it goes on with `line`.
inline int ReadCommandLine(int argc, char** argv, const ToolUsage& tool, std::initializer_list<const char*> knownFlags,
                           std::size_t minOperands, std::size_t maxOperands, CommandLine& line) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            line.operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help") {
            std::fputs(tool.usage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("%s (mirror) %s\n", tool.name, MIRROR_VERSION);
            return 0;
        } else {
            bool known = false;
            for (const char* flag : knownFlags) known = known || arg == flag;
            if (!known) return UsageError(tool, "unknown option '" + Shown(arg) + "'");
            line.flags.insert(arg);
        }
    }
    if (line.operands.size() < minOperands) return UsageError(tool, "too few arguments");
    if (line.operands.size() > maxOperands) return UsageError(tool, "too many arguments");
    return -1;
}

}  // namespace tools
