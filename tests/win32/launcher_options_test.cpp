// The launcher's command line: what each option gives, and what is refused.
#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/launcher/options.h"

namespace {

using platform::launcher::Options;
using platform::launcher::ParseOptions;
using platform::launcher::ParseResult;

// Builds the argument list as main gets it, with the program name in slot 0, so an empty list
// still gives argc 1. No null pointer follows the last argument, so ParseOptions has to go by the
// count it is given.
ParseResult Parse(std::initializer_list<const char*> args) {
    std::vector<const char*> argv{"demo"};
    argv.insert(argv.end(), args.begin(), args.end());
    return ParseOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(LauncherOptions, NothingGivenIsAnOrdinaryRun) {
    ParseResult r = Parse({});
    EXPECT_EQ(r.error, "");
    EXPECT_FALSE(r.options.headless);
    // Frames and clockStart read as false when their option is absent, while other tests compare
    // the same fields with a number. Code that uses them must first ask whether a value is there.
    EXPECT_FALSE(r.options.frames);
    EXPECT_FALSE(r.options.clockStart);
    EXPECT_TRUE(r.options.keys.empty());
    EXPECT_FALSE(r.options.stats);
    EXPECT_EQ(r.options.warmup, 10u);
    EXPECT_EQ(r.options.statsCsv, "");
    EXPECT_FALSE(r.options.help);
}

// A value may follow its option as the next argument or after an equals sign; both spellings are
// mixed here on purpose. The warm-up values are the two ends of the accepted range: 0 and 100000
// are read, 100001 is refused further down.
TEST(LauncherOptions, WarmupAndStatsCsvAreRead) {
    ParseResult r = Parse({"--warmup", "0", "--stats-csv=frames.csv"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.warmup, 0u);
    EXPECT_EQ(r.options.statsCsv, "frames.csv");
    EXPECT_EQ(Parse({"--warmup=100000"}).options.warmup, 100000u);
}

TEST(LauncherOptions, GoodOptionsAreRead) {
    // The key and resize scripts are written out of frame order, because the parser has to sort
    // them. The name "up" in lower case and the extension ".PNG" in upper case show that case does
    // not matter in either place. The script holds three entries but makes five presses, since
    // "2:up*3" becomes three presses in frame 2.
    ParseResult r = Parse({"--headless", "--frames", "5", "--screenshot", "out/shot.PNG", "--clock=1000:20", "--stats",
                           "--keys", "10:LEFT,2:up*3,40:ALT+F4", "--resize", "8:0x0,5:400x300,12:784x561"});
    ASSERT_EQ(r.error, "");
    const Options& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 5u);
    EXPECT_EQ(o.screenshot, "out/shot.PNG");
    EXPECT_EQ(o.clockStart, 1000u);
    EXPECT_EQ(o.clockStep, 20u);
    EXPECT_TRUE(o.stats);

    // Keys in frame order, counts expanded, entries of one frame in their written order.
    struct Key {
        unsigned frame;
        UINT key;
        bool alt;
    };
    const Key keys[] = {
        {2, VK_UP, false}, {2, VK_UP, false}, {2, VK_UP, false}, {10, VK_LEFT, false}, {40, VK_F4, true}};
    // The sizes are asserted, not just expected, because the loop below indexes o.keys and would
    // read past its end if presses were missing.
    ASSERT_EQ(o.keys.size(), std::size(keys));
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        EXPECT_EQ(o.keys[i].frame, keys[i].frame) << i;
        EXPECT_EQ(o.keys[i].virtualKey, keys[i].key) << i;
        EXPECT_EQ(o.keys[i].altHeld, keys[i].alt) << i;
    }
    // Frames written as 8, 5, 12 come out as 5, 8, 12. A size of 0x0 is accepted, as entry 1
    // shows, though 0x300 with only one side zero is refused in the table of bad values.
    ASSERT_EQ(o.resizes.size(), 3u);
    EXPECT_EQ(o.resizes[0].frame, 5u);
    EXPECT_EQ(o.resizes[0].width, 400);
    EXPECT_EQ(o.resizes[0].height, 300);
    EXPECT_EQ(o.resizes[1].frame, 8u);
    EXPECT_EQ(o.resizes[1].width, 0);
    EXPECT_EQ(o.resizes[2].width, 784);
    EXPECT_EQ(o.resizes[2].height, 561);
}

TEST(LauncherOptions, ClockStepDefaultsTo16AndTakesTheWholeRange) {
    // 4294967295 is the largest 32-bit value and is still a valid start; one more is refused
    // below. A step written as 0 must stay 0 and not fall back to the default of 16.
    ParseResult r = Parse({"--clock", "4294967295"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.clockStart, 4294967295u);
    EXPECT_EQ(r.options.clockStep, 16u);
    r = Parse({"--clock", "0:0"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.clockStep, 0u);
}

TEST(LauncherOptions, HelpStopsReading) {
    // The unknown option after --help would give an error if it were read, so an empty error
    // proves that reading stopped there.
    ParseResult r = Parse({"--help", "--no-such-option"});
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(r.options.help);
}

TEST(LauncherOptions, VersionStopsReadingAndNamesTheLibrary) {
    ParseResult r = Parse({"--version", "--no-such-option"});
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(r.options.version);
    EXPECT_FALSE(r.options.help);
    EXPECT_EQ(platform::launcher::VersionText("demo"), "demo (mirror) " MIRROR_VERSION "\n");
    // The directories of the program path are dropped from the text. MIRROR_VERSION is joined to
    // its neighbours by the compiler, so it has to be defined as a string literal.
    EXPECT_EQ(platform::launcher::VersionText("../build/bin/demo"), "demo (mirror) " MIRROR_VERSION "\n");
    EXPECT_NE(Parse({"--version=1"}).error.find("takes no value"), std::string::npos);
}

TEST(LauncherOptions, BadOptionsAndValuesAreRefusedWithAReason) {
    struct Case {
        std::vector<const char*> args;
        const char* reason;  // a part of the error text
    };
    // Numbers fail for several reasons: below the range, trailing letters, or too large, as
    // 99999999999 does not fit 32 bits. The name ".png" has nothing before its extension, and
    // "10:LEFT," ends in a comma, which leaves an empty last entry. Repeat counts run from 1 to
    // 1000, so 0 and 1001 are the nearest values outside.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-h"}, "unknown option '-h'"},
        {{"extra"}, "unexpected argument 'extra'"},
        {{"--frames"}, "needs a value"},
        {{"--frames", "0"}, "bad --frames value '0'"},
        {{"--frames", "-3"}, "bad --frames value"},
        {{"--frames", "5x"}, "bad --frames value"},
        {{"--frames", "99999999999"}, "bad --frames value"},
        {{"--frames", "5", "--frames", "6"}, "given twice"},
        {{"--headless=yes"}, "takes no value"},
        {{"--screenshot", "out.bmp"}, "ending in .png"},
        {{"--screenshot", ".png"}, "ending in .png"},
        {{"--clock", "abc"}, "bad --clock value"},
        {{"--clock", "10:"}, "bad --clock value"},
        {{"--clock", "4294967296"}, "bad --clock value"},
        {{"--clock", ":16"}, "bad --clock value"},
        {{"--keys", "10"}, "bad --keys entry '10'"},
        {{"--keys", "x:LEFT"}, "bad --keys entry"},
        {{"--keys", "10:NOPE"}, "unknown key name 'NOPE'"},
        {{"--keys", "10:LEFT,"}, "bad --keys entry ''"},
        {{"--keys", "10:LEFT*0"}, "bad repeat count"},
        {{"--keys", "10:LEFT*1001"}, "bad repeat count"},
        {{"--keys", "10:ALT+"}, "unknown key name"},
        {{"--resize", "5:400"}, "bad --resize entry"},
        {{"--resize", "5:400x"}, "bad --resize entry"},
        {{"--resize", "5:0x300"}, "bad size"},
        {{"--resize", "5:20000x300"}, "bad size"},
        {{"--resize", "5:-4x300"}, "bad --resize entry"},
        {{"--resize", "2:8193x561"}, "1 to 8192 each way"},
        {{"--resize", "2:784x8193"}, "largest texture"},
        {{"--warmup", "-1"}, "bad --warmup value"},
        {{"--warmup", "100001"}, "bad --warmup value"},
        {{"--warmup", "ten"}, "bad --warmup value"},
        {{"--stats-csv="}, "needs a file name"},
        {{"--stats-csv"}, "needs a value"},
    };
    for (const Case& c : cases) {
        // The arguments are in a vector here, which cannot be turned into the initializer list
        // that Parse takes, so the argument list is built again.
        std::vector<const char*> argv{"demo"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ParseResult r = ParseOptions(static_cast<int>(argv.size()), argv.data());
        // Only a part of the text is looked for, so the wording around it may change. A case that
        // is wrongly accepted leaves the error empty and fails here too.
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.args[0] << " gave '" << r.error << "'";
    }
}

TEST(LauncherOptions, ScriptsHaveABoundedLengthAndNumberOfPresses) {
    auto parse = [](const char* option, const std::string& script) {
        const char* argv[] = {"demo", option, script.c_str()};
        return ParseOptions(3, argv);
    };
    // The largest device size is a size; the longest script that is allowed is read.
    EXPECT_EQ(parse("--resize", "2:8192x8192").error, "");
    // The first entry has 6 characters and each further one adds 7, so n entries take 7n - 1. The
    // loop stops at 9362 entries and 65533 characters, as 7 more would pass 65536. The count
    // expected below follows from this: (65533 + 1) / 7 = 9362.
    std::string longest = "1:LEFT";
    while (longest.size() + 7 <= 65536) longest += ",1:LEFT";
    ParseResult r = parse("--keys", longest);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.options.keys.size(), (longest.size() + 1) / 7);

    struct Case {
        const char* option;
        std::string script;
        std::string reason;
    };
    // This starts at 9 characters and grows by 10 until it first passes the limit, at 65539.
    std::string resizes = "1:400x300";
    while (resizes.size() <= 65536) resizes += ",1:400x300";
    // One hundred entries of 1000 presses reach the limit of presses with only 1199 characters.
    // The length limit is therefore not what refuses the script once ",2:UP" adds press 100001.
    std::string presses = "1:LEFT*1000";
    for (int i = 1; i < 100; ++i) presses += ",1:LEFT*1000";  // exactly 100,000
    // The two added entries are 10 characters long, which gives the length of 65543 that the first
    // message has to name.
    const Case cases[] = {
        {"--keys", longest + ",1:UP,1:UP",
         "--keys script is " + std::to_string(longest.size() + 10) + " characters, longer than the 65536 allowed"},
        {"--resize", resizes, "longer than the 65536 allowed"},
        {"--keys", presses + ",2:UP", "--keys script makes more than the 100000 presses allowed"},
    };
    for (const Case& c : cases) {
        std::string error = parse(c.option, c.script).error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.option << " gave '" << error << "'";
    }
    // Exactly 100000 presses are still allowed, so the limit itself is inside the range.
    EXPECT_EQ(parse("--keys", presses).options.keys.size(), 100000u);
}

TEST(LauncherOptions, UsageNamesEveryOption) {
    std::string usage = platform::launcher::UsageText("demo");
    // The names are listed by hand, so a new option is checked against the usage text only once it
    // is added here.
    for (const char* option : {"--headless", "--frames", "--screenshot", "--clock", "--keys", "--resize", "--stats",
                               "--warmup", "--stats-csv", "--help", "--version"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

}  // namespace
