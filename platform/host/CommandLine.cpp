/*
 * Turns the argument list into a HostOptions, or into the text of the first error found.
 * ParseCommandLine walks the list once, taking a second argument for options that need a value,
 * and checks numbers through ParseNumber and platforms through PlatformName. Nothing is printed
 * here; the caller reads the error and the options from the ParseResult.
 */
#include "platform/host/CommandLine.h"

#include <charconv>

namespace engine {

namespace {
template <typename T>
bool ParseNumber(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    // The whole text must be used up: "12" passes, while "12x" stops at the x and fails. Empty
    // text, a leading space or a value too large for T fails as well.
    return ec == std::errc() && p == end;
}
} // namespace

std::string PlatformName(const std::string& option) {
    if (option == "desktop") return "LinuxPlayer";
    if (option == "editor") return "LinuxEditor";
    if (option == "android") return "Android";
    if (option == "iphone") return "IPhonePlayer";
    return "";
}

std::string Usage() {
    return "usage: woodcutter [--headless] [--frames N] [--seconds S] [--data-dir DIR] [--seed N]\n"
           "                  [--platform desktop|editor|android|iphone] [--scene NAME] [--script FILE]\n"
           "                  [--dump FILE] [--screenshot FILE] [--phone]\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    HostOptions& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            // Moving i past the value keeps the loop from reading it as an option. The value is
            // taken as it is, so "--scene --phone" asks for a scene named "--phone".
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--phone")
            o.phone = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--frames") {
            if (!value(v)) return r;
            // The default of -1 means no limit, but a negative number typed here is an error.
            if (!ParseNumber(v, o.frames) || o.frames < 0) r.error = "--frames needs a whole number >= 0";
        } else if (a == "--seconds") {
            if (!value(v)) return r;
            if (!ParseNumber(v, o.seconds) || o.seconds < 0) r.error = "--seconds needs a number >= 0";
        } else if (a == "--seed") {
            if (!value(v)) return r;
            unsigned s = 0;
            if (!ParseNumber(v, s)) r.error = "--seed needs a whole number >= 0";
            // The field is optional, so a given 0 still differs from no seed at all.
            o.seed = s;
        } else if (a == "--platform") {
            if (!value(v)) return r;
            if (PlatformName(v).empty()) r.error = "--platform must be desktop, editor, android or iphone";
            o.platform = v;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return r;
        } else if (a == "--scene") {
            if (!value(o.scene)) return r;
        } else if (a == "--dump") {
            if (!value(o.dumpFile)) return r;
        } else if (a == "--script") {
            if (!value(o.scriptFile)) return r;
        } else if (a == "--screenshot") {
            if (!value(o.screenshotFile)) return r;
        } else {
            r.error = "unknown option " + a;
        }
        if (!r.error.empty()) return r;
    }
    return r;
}

} // namespace engine
