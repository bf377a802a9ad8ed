// Every program of the project answers --help and --version, refuses an unknown option or a wrong count
// of arguments with the usage on standard error and code 2, and never takes an option for a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/run_program.h"
#include "tests/support/names.h"

namespace {

using apptest::Outcome;
using apptest::RunProgram;
using apptest::TemporaryDirectory;

// Runs the project's programs as child processes and checks exit code, standard output and
// standard error. ToolCommandLine repeats the shared rules for each row of kTools, and its Run
// also checks that the working folder stays empty. The MakeAssets tests cover the option parsing
// of one program further, including the case that does write a folder.
struct Tool {
    const char* name;
    const char* path;
    bool needsArguments;  // false: takes none
};

// The name is more than a label: --version must print it first, so it has to match what the
// program calls itself.
const Tool kTools[] = {
    {"fxcheck", FXCHECK, true},
    {"xinfo", XINFO, true},
    {"make_assets", MAKE_ASSETS, true},
    {"demo", DEMO, false},
};

class ToolCommandLine : public testing::TestWithParam<Tool> {
protected:
    // Runs the tool in a fresh folder, which must stay empty: no option is ever a file name.
    Outcome Run(const std::vector<std::string>& arguments) {
        TemporaryDirectory folder(std::string("cli-") + GetParam().name);
        // The program's path comes first, then the arguments under test.
        std::vector<std::string> argv{GetParam().path};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        Outcome outcome = RunProgram(argv, folder.path(), 60);
        // A program that took "--bogus" for an output name would leave something behind here, even
        // if its exit code were right.
        EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << GetParam().name << " wrote into its folder";
        return outcome;
    }
};

TEST_P(ToolCommandLine, HelpPrintsTheUsageOnStandardOutput) {
    Outcome o = Run({"--help"});
    EXPECT_EQ(o.exitCode, 0);
    // rfind with position 0 can match only at the very start, so a result of 0 means the output
    // begins with "Usage: ".
    EXPECT_EQ(o.out.rfind("Usage: ", 0), 0u) << o.out;
    EXPECT_NE(o.out.find("--version"), std::string::npos) << o.out;
    EXPECT_EQ(o.err, "");
}

TEST_P(ToolCommandLine, VersionNamesTheToolAndTheLibraryVersion) {
    Outcome o = Run({"--version"});
    EXPECT_EQ(o.exitCode, 0);
    // MIRROR_VERSION must be a string literal, as it is joined to the one before it at compile
    // time. Only the beginning is compared, so more text may follow.
    EXPECT_EQ(o.out.rfind(std::string(GetParam().name) + " (mirror) " MIRROR_VERSION, 0), 0u) << o.out;
    EXPECT_EQ(o.err, "");
}

TEST_P(ToolCommandLine, AnUnknownOptionIsAUsageErrorAndNeverAFile) {
    // Covers both the long and the short form; the message must quote the option as it was typed.
    for (const char* option : {"--bogus", "-x"}) {
        Outcome o = Run({option});
        EXPECT_EQ(o.exitCode, 2) << option;
        EXPECT_NE(o.err.find(std::string("unknown option '") + option + "'"), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("Usage: "), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
    }
}

// The tools need a file or folder; the demonstration takes none.
TEST_P(ToolCommandLine, AWrongCountOfArgumentsIsAUsageError) {
    // Each kind of program gets the count it must refuse: nothing where arguments are needed, one
    // stray word where none are taken.
    Outcome o = Run(GetParam().needsArguments ? std::vector<std::string>{} : std::vector<std::string>{"stray"});
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.err.find("Usage: "), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
}

INSTANTIATE_TEST_SUITE_P(Programs, ToolCommandLine, testing::ValuesIn(kTools),
                         [](const testing::TestParamInfo<Tool>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name, so the tool name goes through CaseName.
                             return testsupport::CaseName(info.param.name);
                         });

TEST(MakeAssets, AnUnknownOptionIsShownWithItsControlCharactersEscaped) {
    TemporaryDirectory folder("cli-make-assets-escape");
    // The argument holds a real escape byte; the hex escape ends at '[', which is no hex digit.
    // The expected message spells that byte as the four characters \x1B.
    Outcome o = RunProgram({MAKE_ASSETS, "--\x1b[31mred"}, folder.path(), 60);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.err.find("unknown option '--\\x1B[31mred'"), std::string::npos) << o.err;
    // The raw byte must not appear anywhere in the message, or it would reach the terminal as a
    // control sequence.
    EXPECT_EQ(o.err.find('\x1b'), std::string::npos);
}

TEST(MakeAssets, TwoOutputFoldersAreAUsageError) {
    TemporaryDirectory folder("cli-make-assets-two");
    Outcome o = RunProgram({MAKE_ASSETS, "a", "b"}, folder.path(), 60);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.err.find("too many arguments"), std::string::npos) << o.err;
    // The refusal must come before any output: neither "a" nor "b" may have been created.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(MakeAssets, AFolderNamedLikeAnOptionIsWrittenAfterTheEndOfOptions) {
    TemporaryDirectory folder("cli-make-assets-dashes");
    // After "--" the next word is a plain argument, so "--out" names a folder relative to the
    // working folder. Finding room.x in it shows that the assets were really written there.
    Outcome o = RunProgram({MAKE_ASSETS, "--", "--out"}, folder.path(), 60);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder.path()) / "--out" / "room.x"));
}

}  // namespace
