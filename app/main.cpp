// Woodcutter: parse the command line, pick a host, run.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Registration.h"
#include "platform/host/CommandLine.h"
#include "platform/host/HeadlessHost.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    engine::ParseResult parsed = engine::ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "woodcutter: %s\n%s", parsed.error.c_str(), engine::Usage().c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::printf("%s", engine::Usage().c_str());
        return 0;
    }
    engine::HostSession::onStart = woodcutter::RegisterGame;
    if (!parsed.options.headless) {
        std::fprintf(stderr, "woodcutter: this build has no game window yet; running the headless host "
                             "(see README.md).\n");
    }
    return engine::HeadlessHost::Run(parsed.options);
}
