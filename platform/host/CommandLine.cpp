/*
 * Turns the program's arguments into HostOptions and words the help text. The table kOptions
 * drives both: ParseCommandLine builds getopt_long's option list from it and Usage prints its
 * rows. Each option getopt_long recognises goes through Apply, which checks the value and stores
 * it. The first error ends the parse and is returned as text, with the options read before it
 * already set, so a caller has to look at the error first.
 */
#include "platform/host/CommandLine.h"

#include <getopt.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace engine {

namespace {

// Accepts s only when the number takes up all of it: "12x" stops at the x and fails, as do an
// empty text and a leading space or plus sign. For an unsigned T a minus sign fails too. After a
// failure out may still have been written (12 in that example), so callers must not use it.
template <typename T>
bool ParseNumber(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// Every option the game takes, with the line --help shows for it.
struct OptionInfo {
    const char* name;
    int hasArg; // no_argument or required_argument
    int id;
    const char* value; // the value's placeholder in --help
    const char* help;
};

// The ids of options that have only a long form start at 1000, clear of every character code. Help
// and version use their letters as ids, so -h and --help come back from getopt_long as the same
// value and share one case in Apply.
enum Id {
    kHeadless = 1000,
    kFrames,
    kSeconds,
    kDataDir,
    kSeed,
    kPlatform,
    kScene,
    kScript,
    kDump,
    kScreenshot,
    kPhone,
    kDebug,
    kSdkCases,
    kHelp = 'h',
    kVersion = 'V',
};

// Rows appear in --help in this order. A new option needs a row here, an id above and a case in
// Apply; without the case it is listed in the help but refused as unknown.
const OptionInfo kOptions[] = {
    {"headless", no_argument, kHeadless, "", "no window and no sound; a fixed 1/60 s step per frame"},
    {"frames", required_argument, kFrames, "N", "stop after N frames"},
    {"seconds", required_argument, kSeconds, "S", "stop after S seconds"},
    {"data-dir", required_argument, kDataDir, "DIR",
     "where the preferences and the save file live (default ~/.local/share/woodcutter)"},
    {"seed", required_argument, kSeed, "N", "seed of the random source, for repeatable runs"},
    {"platform", required_argument, kPlatform, "NAME",
     "the platform the game believes it runs on: desktop, editor, android or iphone"},
    {"scene", required_argument, kScene, "NAME",
     "open this scene of data/scenes/ directly (default: the start-up's first scene)"},
    {"script", required_argument, kScript, "FILE", "timed input for the headless host"},
    {"dump", required_argument, kDump, "FILE", "at the end, write the scenes, preferences and save as JSON"},
    {"screenshot", required_argument, kScreenshot, "FILE",
     "draw offscreen (no display needed) and write the last frame as a PNG"},
    {"phone", no_argument, kPhone, "", "a portrait, phone-sized window"},
    {"debug", no_argument, kDebug, "", "write the developers' debug lines to the log (the window's haptics)"},
    {"sdk-cases", required_argument, kSdkCases, "FILE",
     "the simulated SDKs' case file (fill, failures, video length, referrer; default data/sdk-cases.json, "
     "or $WC_SDK_CASES)"},
    {"help", no_argument, kHelp, "", "show this help and exit"},
    {"version", no_argument, kVersion, "", "show the game's version and exit"},
};

// Checks and stores one option's value; an error text, or empty.
std::string Apply(int id, const std::string& v, HostOptions& o) {
    // An option given twice is simply stored twice, so the last value wins.
    switch (id) {
    case kHeadless:
        o.headless = true;
        break;
    case kPhone:
        o.phone = true;
        break;
    case kDebug:
        o.debug = true;
        break;
    case kHelp:
        o.help = true;
        break;
    case kVersion:
        o.version = true;
        break;
    case kFrames:
        // Zero is a real limit. The -1 that means no limit is only the default and cannot be
        // typed.
        if (!ParseNumber(v, o.frames) || o.frames < 0)
            return "--frames needs a whole number >= 0, not '" + v + "'";
        break;
    case kSeconds:
        // from_chars reads "nan" and "inf" too: a limit that never ends is no limit.
        if (!ParseNumber(v, o.seconds) || !std::isfinite(o.seconds) || o.seconds < 0)
            return "--seconds needs a finite number >= 0, not '" + v + "'";
        break;
    case kSeed: {
        // Parsed into a local so that o.seed stays unset unless a whole valid number was given; an
        // unset seed differs from a seed of 0.
        unsigned s = 0;
        if (!ParseNumber(v, s)) return "--seed needs a whole number >= 0, not '" + v + "'";
        o.seed = s;
        break;
    }
    case kPlatform:
        // PlatformName serves as the check here, but the option's own word is stored ("android"),
        // not the engine's name for it.
        if (PlatformName(v).empty())
            return "--platform must be desktop, editor, android or iphone, not '" + v + "'";
        o.platform = v;
        break;
    case kDataDir:
        // An empty folder name would quietly mean the player's own folder.
        if (v.empty()) return "--data-dir needs a folder name";
        o.dataDir = v;
        break;
    case kScene:
        if (v.empty()) return "--scene needs a scene name";
        o.scene = v;
        break;
    case kScript:
        if (v.empty()) return "--script needs a file name";
        o.scriptFile = v;
        break;
    case kDump:
        if (v.empty()) return "--dump needs a file name";
        o.dumpFile = v;
        break;
    case kScreenshot:
        if (v.empty()) return "--screenshot needs a file name";
        o.screenshotFile = v;
        break;
    case kSdkCases:
        if (v.empty()) return "--sdk-cases needs a file name";
        o.sdkCasesFile = v;
        break;
    default:
        return "unknown option";
    }
    return "";
}

} // namespace

// Matches exactly, case included. The empty result is how Apply recognises a bad value, so no
// valid platform may map to an empty name.
std::string PlatformName(const std::string& option) {
    if (option == "desktop") return "LinuxPlayer";
    if (option == "editor") return "LinuxEditor";
    if (option == "android") return "Android";
    if (option == "iphone") return "IPhonePlayer";
    return "";
}

std::string Usage() {
    std::string text = "usage: woodcutter [OPTION]...\n"
                       "Plays Woodcutter in a window; options take their value as --option VALUE or "
                       "--option=VALUE.\n\n";
    for (const OptionInfo& opt : kOptions) {
        std::string left = "  ";
        if (opt.id == kHelp) left += "-h, ";
        if (opt.id == kVersion) left += "-V, ";
        left += std::string("--") + opt.name;
        if (*opt.value) left += std::string(" ") + opt.value;
        // The help texts start at column 26: "  --frames N" is 12 characters and gets 14 spaces. A
        // longer left part keeps two spaces before its text.
        if (left.size() < 26)
            left.resize(26, ' ');
        else
            left += "  ";
        text += left + opt.help + "\n";
    }
    return text;
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    // getopt_long works on a writable argv of its own (it reorders it).
    std::vector<std::string> copy;
    copy.reserve(args.size() + 1);
    // args comes without the program's name, and getopt starts reading at index 1, so a name has
    // to fill index 0.
    copy.push_back("woodcutter");
    copy.insert(copy.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of copy, which must not grow or change from here on.
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<option> longOptions;
    for (const OptionInfo& opt : kOptions)
        longOptions.push_back({opt.name, opt.hasArg, nullptr, opt.id});
    // getopt_long finds the end of the table by this all-zero entry.
    longOptions.push_back({nullptr, 0, nullptr, 0});

    const int argc = int(copy.size());
    optind = 0; // a full restart of getopt's state, so the parser can run more than once
    opterr = 0; // the errors are ours to word
    int index = -1;
    for (;;) {
        index = -1;
        // The leading colon makes a missing value come back as ':' instead of '?', which lets the
        // two errors below be told apart.
        const int id = getopt_long(argc, argv.data(), ":hV", longOptions.data(), &index);
        if (id == -1) break;
        // The argument getopt stopped at (it has moved past it already).
        const std::string at = optind - 1 < argc && optind >= 1 ? argv[size_t(optind - 1)] : "";
        const bool isLong = at.rfind("--", 0) == 0;
        // For a long option the name is cut at the equals sign, so "--frames=abc" is reported as
        // "--frames".
        const std::string name = isLong ? at.substr(0, at.find('=')) : std::string("-") + char(optopt);
        if (id == '?') {
            // getopt names the long option it matched in optopt when that one takes no value.
            r.error = isLong && optopt >= kHeadless ? name + " takes no value" : "unknown option " + name;
            return r;
        }
        if (id == ':') {
            r.error = name + " needs a value";
            return r;
        }
        // optarg is null for an option without a value; Apply then gets an empty text, which its
        // flag cases ignore.
        r.error = Apply(id, optarg ? std::string(optarg) : std::string(), r.options);
        if (!r.error.empty()) return r;
    }
    // Whatever is left after the options is an operand, and the game takes none.
    if (optind < argc) r.error = std::string("unexpected argument '") + argv[size_t(optind)] + "'";
    return r;
}

} // namespace engine
