#include "platform/host/HeadlessHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fstream>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "platform/audio/Haptics.h"
#include "platform/audio/SoundRequests.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Dump.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/host/Reachability.h"
#include "platform/input/InputScript.h"
#include "platform/sdk/AdMediation.h"
#include "platform/sdk/JsonLines.h"
#include "platform/sdk/SdkCases.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"
#include "platform/ui/NativeAlert.h"

namespace engine {

namespace {
std::deque<std::string>& AlertAnswers() {
    static std::deque<std::string> answers;
    return answers;
}
} // namespace

std::string HostSession::FirstScene(const HostOptions& o) {
    if (!o.scene.empty()) return o.scene;
    return buildScenes.empty() ? std::string("Orvane_MainScene") : buildScenes.front();
}

void HostSession::AnswerAlerts() {
    auto& answers = AlertAnswers();
    while (!answers.empty() && NativeAlert::IsShowing()) {
        const std::string answer = answers.front();
        answers.pop_front();
        if (answer == "positive")
            NativeAlert::Answer(AlertButton::Positive);
        else if (answer == "neutral")
            NativeAlert::Answer(AlertButton::Neutral);
        else
            NativeAlert::Cancel();
    }
}

size_t HostSession::PendingAlertAnswers() {
    return AlertAnswers().size();
}

namespace {
// When the program's own start-up code ran (a fallback when the kernel's start time is unknown).
const auto kProgramStart = std::chrono::steady_clock::now();
bool interactiveReported = false;
} // namespace

double HostSession::MillisecondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name (which may hold spaces) start after the last ')'.
    const size_t close = text.rfind(')');
    timespec boot{};
    if (close != std::string::npos && clock_gettime(CLOCK_BOOTTIME, &boot) == 0) {
        const char* p = text.c_str() + close + 1;
        // starttime is field 22; the text after ')' begins with field 3.
        for (int field = 3; field < 22 && *p; ++field) {
            while (*p == ' ')
                ++p;
            while (*p && *p != ' ')
                ++p;
        }
        char* end = nullptr;
        const unsigned long long ticks = std::strtoull(p, &end, 10);
        const long hz = sysconf(_SC_CLK_TCK);
        if (end != p && hz > 0) {
            const double started = double(ticks) * 1000.0 / double(hz);
            const double now = double(boot.tv_sec) * 1000.0 + double(boot.tv_nsec) / 1e6;
            if (now >= started) return now - started;
        }
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProgramStart)
        .count();
}

void HostSession::AfterFrame() {
    AnswerAlerts();
    if (interactiveReported) return;
    const char* v = std::getenv("WC_STARTUP_TIMING");
    const bool timing = v && std::string(v) == "1";
    // What a player would wait beyond the game's own clock: everything before the first frame,
    // then each frame's time over a 60 Hz period (the time between two frames is that frame's
    // work where the host steps without pausing, its period where the host paces the frames).
    static double lastMs = -1, beyondClockMs = 0;
    if (timing) {
        const double now = MillisecondsSinceProcessStart();
        const double frameMs = lastMs < 0 ? now : now - lastMs;
        beyondClockMs += std::max(0.0, frameMs - 1000.0 / 60.0);
        lastMs = now;
    }
    if (!interactive || !interactive()) return;
    interactiveReported = true;
    if (!timing) return;
    std::fprintf(stderr,
                 "startup: playable %.0f ms after process start (%.2f s of game time, frame %d; %.0f ms "
                 "beyond a 60 Hz frame clock)\n",
                 MillisecondsSinceProcessStart(), Time::timeAsDouble(), Time::frameCount(), beyondClockMs);
}

std::string HostSession::Begin(const HostOptions& o) {
    Application::platform = PlatformName(o.platform);
    Application::isEditor = o.platform == "editor";
    unsigned seed =
        o.seed ? *o.seed : static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    Random::InitState(seed);
    InstallReachabilityProbe();
    if (o.debug) Debug::debugEnabled = true;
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
    // A run that writes a dump keeps every sound request and haptic, so that the dump holds the
    // whole run, not only its last minutes.
    if (!o.dumpFile.empty()) {
        if (RecordingSoundRequests* r = SoundRequests::Recorder())
            r->SetLimit(RecordingSoundRequests::kNoLimit);
        if (RecordingHaptics* h = Haptics::Recorder()) h->SetLimit(RecordingHaptics::kNoLimit);
    }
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
    AlertAnswers().clear();
    interactiveReported = false;
    NativeAlert::Reset();
    InputScript::onAlert = [](const std::string& answer) { AlertAnswers().push_back(answer); };
    if (!o.scriptFile.empty()) {
        if (!loadScript) return "this build cannot play input scripts";
        if (std::string err = loadScript(o.scriptFile); !err.empty()) return err;
    }
    try {
        SceneManager::LoadScene(FirstScene(o));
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
    // What the run asked of its sound and haptics, in order. With --dump the records keep the
    // whole run; the totals say how many there were, so a record that lost its head shows it.
    const RecordingSoundRequests* requests = SoundRequests::Recorder();
    const RecordingHaptics* haptic = Haptics::Recorder();
    nlohmann::json sounds = nlohmann::json::array();
    if (requests)
        for (const SoundRequest& q : requests->Requests())
            sounds.push_back({{"frame", q.frame},
                              {"type", q.type},
                              {"volume", q.volume},
                              {"pitch", q.pitch},
                              {"outcome", EnumToString(q.outcome)}});
    d["sounds"] = std::move(sounds);
    d["soundsTotal"] = requests ? requests->Total() : size_t{0};
    nlohmann::json haptics = nlohmann::json::array();
    if (haptic)
        for (const RecordingHaptics::Event& e : haptic->Events()) {
            if (e.transient)
                haptics.push_back(
                    {{"frame", e.frame}, {"intensity", e.intensity}, {"sharpness", e.sharpness}});
            else
                haptics.push_back({{"frame", e.frame}, {"type", EnumToString(e.type)}});
        }
    d["haptics"] = std::move(haptics);
    d["hapticsTotal"] = haptic ? haptic->Total() : size_t{0};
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
        HostSession::AfterFrame();
        ++frame;
    }
    if (std::string err = HostSession::End(o); !err.empty()) {
        std::fprintf(stderr, "woodcutter: %s\n", err.c_str());
        return 1;
    }
    return 0;
}

} // namespace engine
