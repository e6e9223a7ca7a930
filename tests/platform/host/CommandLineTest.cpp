// The game's command line: every option in both spellings, and the lists it refuses.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/CommandLine.h"

namespace {

using engine::HostOptions;
using engine::ParseCommandLine;

// Feeds argument lists to ParseCommandLine and checks either the options it fills in or the exact
// error text it returns. Accepted lists are table rows pairing arguments with a predicate over the
// parsed options; refused lists pair arguments with the whole expected message, so rewording a
// message means changing its rows too. Both loops join the arguments into one string that is
// printed when a check fails, to tell the rows apart. Two further tests parse again after a
// failure and look up the options in the usage text.
struct Good {
    std::vector<std::string> args;
    // A lambda without captures converts to this plain function pointer, so a row's check can look
    // only at the options it is handed.
    bool (*check)(const HostOptions&);
};

TEST(CommandLineTest, AcceptsEveryOptionAsSeparateOrJoinedValue) {
    // The empty list pins the defaults: frames and seconds start at -1, which keeps "not given"
    // apart from an explicit 0, accepted further down. The seed is tested for presence before it
    // is read, and 4294967295, the largest 32-bit unsigned value, must come through unwrapped. In
    // --data-dir=/tmp/x=y only the first equals sign splits name from value.
    const Good cases[] = {
        {{},
         [](const HostOptions& o) {
             return !o.headless && o.frames == -1 && o.seconds == -1 && o.dataDir.empty();
         }},
        {{"--headless"}, [](const HostOptions& o) { return o.headless; }},
        {{"--phone"}, [](const HostOptions& o) { return o.phone; }},
        {{"--debug"}, [](const HostOptions& o) { return o.debug; }},
        {{"--help"}, [](const HostOptions& o) { return o.help; }},
        {{"-h"}, [](const HostOptions& o) { return o.help; }},
        {{"--version"}, [](const HostOptions& o) { return o.version; }},
        {{"-V"}, [](const HostOptions& o) { return o.version; }},
        {{"--frames", "12"}, [](const HostOptions& o) { return o.frames == 12; }},
        {{"--frames=0"}, [](const HostOptions& o) { return o.frames == 0; }},
        {{"--seconds", "2.5"}, [](const HostOptions& o) { return o.seconds == 2.5; }},
        {{"--seconds=0"}, [](const HostOptions& o) { return o.seconds == 0; }},
        {{"--seed", "7"}, [](const HostOptions& o) { return o.seed && *o.seed == 7; }},
        {{"--seed=4294967295"}, [](const HostOptions& o) { return o.seed && *o.seed == 4294967295u; }},
        {{"--data-dir", "/tmp/a b"}, [](const HostOptions& o) { return o.dataDir == "/tmp/a b"; }},
        {{"--data-dir=/tmp/x=y"}, [](const HostOptions& o) { return o.dataDir == "/tmp/x=y"; }},
        {{"--platform", "android"}, [](const HostOptions& o) { return o.platform == "android"; }},
        {{"--platform=editor"}, [](const HostOptions& o) { return o.platform == "editor"; }},
        {{"--scene", "Demo"}, [](const HostOptions& o) { return o.scene == "Demo"; }},
        {{"--script=in.txt"}, [](const HostOptions& o) { return o.scriptFile == "in.txt"; }},
        {{"--dump", "d.json"}, [](const HostOptions& o) { return o.dumpFile == "d.json"; }},
        {{"--screenshot=s.png", "--frames", "3"},
         [](const HostOptions& o) { return o.screenshotFile == "s.png" && o.frames == 3; }},
        // A value that starts with a dash is still the value.
        {{"--data-dir", "-odd"}, [](const HostOptions& o) { return o.dataDir == "-odd"; }},
        // The last of a repeated option wins.
        {{"--frames", "1", "--frames=9"}, [](const HostOptions& o) { return o.frames == 9; }},
    };
    for (const Good& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        const engine::ParseResult r = ParseCommandLine(c.args);
        // A non-fatal check, so a refused row still reports its options and the rows after it
        // still run.
        EXPECT_EQ(r.error, "") << line;
        EXPECT_TRUE(c.check(r.options)) << line;
    }
}

TEST(CommandLineTest, RefusesBadListsWithOneLine) {
    struct Bad {
        std::vector<std::string> args;
        // Compared in full, with the refused value quoted as typed. An unknown option is named
        // without its joined value, so --bogus=1 reports just --bogus. A missing value and an
        // empty one differ: --frames alone "needs a value", while --seconds= is refused as the
        // number ''. Values too large for their type, such as 99999999999 frames or 1e999 seconds,
        // are refused rather than clamped.
        std::string error;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--bogus=1"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "abc"}, "--frames needs a whole number >= 0, not 'abc'"},
        {{"--frames=-1"}, "--frames needs a whole number >= 0, not '-1'"},
        {{"--frames", "1.5"}, "--frames needs a whole number >= 0, not '1.5'"},
        {{"--frames", "99999999999"}, "--frames needs a whole number >= 0, not '99999999999'"},
        {{"--seconds", "nan"}, "--seconds needs a finite number >= 0, not 'nan'"},
        {{"--seconds=inf"}, "--seconds needs a finite number >= 0, not 'inf'"},
        {{"--seconds", "-infinity"}, "--seconds needs a finite number >= 0, not '-infinity'"},
        {{"--seconds", "-1"}, "--seconds needs a finite number >= 0, not '-1'"},
        {{"--seconds", "1e999"}, "--seconds needs a finite number >= 0, not '1e999'"},
        {{"--seconds="}, "--seconds needs a finite number >= 0, not ''"},
        {{"--seed", "-3"}, "--seed needs a whole number >= 0, not '-3'"},
        {{"--platform", "toaster"}, "--platform must be desktop, editor, android or iphone, not 'toaster'"},
        {{"--data-dir", ""}, "--data-dir needs a folder name"},
        {{"--data-dir="}, "--data-dir needs a folder name"},
        {{"--scene", ""}, "--scene needs a scene name"},
        {{"--screenshot="}, "--screenshot needs a file name"},
        {{"--dump", ""}, "--dump needs a file name"},
        {{"--script="}, "--script needs a file name"},
        {{"--headless", "level3"}, "unexpected argument 'level3'"},
    };
    for (const Bad& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        const engine::ParseResult r = ParseCommandLine(c.args);
        EXPECT_EQ(r.error, c.error) << line;
        // The equality above would let a line break through if a row's expected text held one too;
        // this check does not.
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << line;
    }
}

TEST(CommandLineTest, ParsesAgainAfterAnError) {
    // getopt keeps its place between calls; each parse starts from the first argument.
    EXPECT_FALSE(ParseCommandLine({"--frames", "x"}).error.empty());
    // Uses the same option with a good value, so a leftover position or error from the failed
    // parse would show here.
    const engine::ParseResult r = ParseCommandLine({"--frames", "5"});
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.options.frames, 5);
}

TEST(CommandLineTest, HelpExplainsEveryOptionOnOneLine) {
    const std::string usage = engine::Usage();
    for (const char* name : {"--headless", "--frames N", "--seconds S", "--data-dir DIR", "--seed N",
                             "--platform NAME", "--scene NAME", "--script FILE", "--dump FILE",
                             "--screenshot FILE", "--phone", "--debug", "--help", "--version"}) {
        // The spaces on both sides make the name match as a whole word together with its
        // placeholder, so "--frames N" is not found inside a longer spelling.
        const size_t at = usage.find(std::string(" ") + name + " ");
        // Stops the test here, because the line positions below mean nothing without a match.
        ASSERT_NE(at, std::string::npos) << name;
        // On the first line of the text rfind finds no line break and returns npos; adding 1 wraps
        // that to 0, the right start. On a last line without a line break lineEnd is npos, and
        // substr then takes the rest.
        const size_t lineStart = usage.rfind('\n', at) + 1, lineEnd = usage.find('\n', at);
        const std::string line = usage.substr(lineStart, lineEnd - lineStart);
        // The name, then its explanation on the same line.
        EXPECT_GT(line.size(), std::string(name).size() + 10) << line;
        // The line break is not part of the counted length.
        EXPECT_LE(line.size(), 110u) << line;
    }
}

} // namespace
