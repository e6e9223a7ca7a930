// Woodcutter: parse the command line, pick a host, run.
#include <cstdio>
#include <string>
#include <vector>

#include "app/DataCheck.h"
#include "app/Registration.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Resources.h"
#include "platform/host/CommandLine.h"
#include "platform/host/DataRoot.h"
#include "platform/host/HeadlessHost.h"
#ifdef WC_DESKTOP_HOST
#include "platform/host/DesktopHost.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    engine::ParseResult parsed = engine::ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "woodcutter: %s (woodcutter --help lists the options)\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::printf("%s", engine::Usage().c_str());
        return 0;
    }
    if (parsed.options.version) {
        std::printf("woodcutter %s\n", engine::Application::version.c_str());
        return 0;
    }
    // Installed, the data lies beside the program; in a build folder, in the source tree.
    engine::Resources::SetDataRoot(engine::FindDataRoot());
    // Data the game cannot run without ends the start at once, as a broken scene does.
    if (std::string err = woodcutter::CheckGameData(); !err.empty()) {
        std::fprintf(stderr, "woodcutter: %s\n", err.c_str());
        return 1;
    }
    engine::HostSession::onStart = woodcutter::StartGame;
#ifdef WC_DESKTOP_HOST
    // A screenshot is drawn offscreen (no display needed), with or without --headless.
    if (!parsed.options.screenshotFile.empty()) return engine::DesktopHost::Run(parsed.options);
    if (parsed.options.headless) return engine::HeadlessHost::Run(parsed.options);
    return engine::DesktopHost::Run(parsed.options);
#else
    if (!parsed.options.headless || !parsed.options.screenshotFile.empty()) {
        std::fprintf(stderr, "woodcutter: this build has no renderer (platform/render was left out); "
                             "running the headless host without pictures.\n");
    }
    return engine::HeadlessHost::Run(parsed.options);
#endif
}
