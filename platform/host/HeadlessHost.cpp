#include "platform/host/HeadlessHost.h"

#include <chrono>
#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/audio/Haptics.h"
#include "platform/audio/SoundRequests.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Dump.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/host/Reachability.h"
#include "platform/sdk/AdMediation.h"
#include "platform/sdk/JsonLines.h"
#include "platform/sdk/SdkCases.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"

namespace engine {

std::string HostSession::Begin(const HostOptions& o) {
    Application::platform = PlatformName(o.platform);
    Application::isEditor = o.platform == "editor";
    unsigned seed =
        o.seed ? *o.seed : static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    Random::InitState(seed);
    InstallReachabilityProbe();
    // The simulated SDKs: their case file, and their files in the player's data folder.
    try {
        const auto cases = sdk::SdkCases::Choose(o.sdkCasesFile, Resources::DataRoot());
        if (std::filesystem::exists(cases) || !o.sdkCasesFile.empty())
            sdk::SdkCases::Use(sdk::SdkCases::FromFile(cases));
    } catch (const std::exception& e) {
        return e.what();
    }
    if (sdk::SdkCases::Current().offline) Application::SetReachabilityProvider([] { return false; });
    sdk::JsonLines::SetFolder(o.dataDir.empty() ? storage::DefaultDataDir()
                                                : std::filesystem::path(o.dataDir));
    auto& prefs = storage::PreferenceStore::Instance();
    auto& save = storage::SaveFile::Instance();
    // A data folder that cannot be used is no reason not to play: each store has said so in the
    // log and keeps its values in memory for the session.
    if (o.dataDir.empty()) {
        prefs.Open();
        save.Open();
    } else {
        prefs.Open(o.dataDir);
        save.Open(o.dataDir);
    }
    if (onStart) onStart();
    if (!o.scriptFile.empty()) {
        if (!loadScript) return "this build cannot play input scripts";
        if (std::string err = loadScript(o.scriptFile); !err.empty()) return err;
    }
    try {
        SceneManager::LoadScene(o.scene);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

nlohmann::json HostSession::Dump() {
    nlohmann::json d;
    d["frame"] = Time::frameCount();
    d["time"] = Time::time();
    d["realtime"] = Time::realtimeSinceStartupAsDouble();
    d["scenes"] = DumpScenes();
    d["preferences"] = storage::PreferenceStore::Instance().Dump();
    d["saveFile"] = storage::SaveFile::Instance().Dump();
    // What the run asked of its sound and haptics, in order (the most recent of each record).
    nlohmann::json sounds = nlohmann::json::array();
    if (const RecordingSoundRequests* r = SoundRequests::Recorder())
        for (const SoundRequest& q : r->Requests())
            sounds.push_back({{"frame", q.frame},
                              {"type", q.type},
                              {"volume", q.volume},
                              {"pitch", q.pitch},
                              {"outcome", EnumToString(q.outcome)}});
    d["sounds"] = std::move(sounds);
    nlohmann::json haptics = nlohmann::json::array();
    if (const RecordingHaptics* h = Haptics::Recorder())
        for (const RecordingHaptics::Event& e : h->Events()) {
            if (e.transient)
                haptics.push_back(
                    {{"frame", e.frame}, {"intensity", e.intensity}, {"sharpness", e.sharpness}});
            else
                haptics.push_back({{"frame", e.frame}, {"type", EnumToString(e.type)}});
        }
    d["haptics"] = std::move(haptics);
    return d;
}

std::string HostSession::End(const HostOptions& o) {
    std::string err;
    if (!o.dumpFile.empty()) {
        std::ofstream out(o.dumpFile);
        if (!out)
            err = "cannot write " + o.dumpFile;
        else
            out << Dump().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    }
    Engine::Reset(); // the world goes before the process does
    sdk::AdMediation::Instance().Shutdown();
    sdk::JsonLines::Flush();
    Application::SetReachabilityProvider(nullptr);
    storage::PreferenceStore::Instance().Save();
    storage::PreferenceStore::Instance().Close();
    storage::SaveFile::Instance().Close();
    return err;
}

int HeadlessHost::Run(const HostOptions& o) {
    // Phones (and --phone) hold the screen upright.
    const bool portrait = o.phone || o.platform == "android" || o.platform == "iphone";
    Screen::SetSize(portrait ? 720 : 1280, portrait ? 1280 : 720);
    if (std::string err = HostSession::Begin(o); !err.empty()) {
        std::fprintf(stderr, "woodcutter: %s\n", err.c_str());
        return 1;
    }
    int frame = 0;
    while (!Engine::quitRequested) {
        if (o.frames >= 0 && frame >= o.frames) break;
        if (o.seconds >= 0 && Time::realtimeSinceStartupAsDouble() >= o.seconds - 1e-9) break;
        if (o.frames < 0 && o.seconds < 0 && frame >= 600) break; // 10 s when no limit is given
        Engine::Tick(kFrameSeconds);
        ++frame;
    }
    if (std::string err = HostSession::End(o); !err.empty()) {
        std::fprintf(stderr, "woodcutter: %s\n", err.c_str());
        return 1;
    }
    return 0;
}

} // namespace engine
