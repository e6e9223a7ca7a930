// What every host does around a run: a run that writes a dump keeps the whole record of its
// sound requests and haptics, and the dump holds them with their totals.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/audio/Haptics.h"
#include "platform/audio/SoundRequests.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/host/HeadlessHost.h"

namespace {

namespace fs = std::filesystem;
using engine::Haptics;
using engine::HostSession;
using engine::RecordingHaptics;
using engine::RecordingSoundRequests;
using engine::SoundOutcome;
using engine::SoundRequests;

// Each test works in a folder named after the process id, so two test processes running at once do
// not delete each other's data, and SetUp clears whatever an earlier run left there.
class HostSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("wc-host-session-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        Fresh();
    }
    void TearDown() override {
        // The debug flag is static and outlives a session, so a test that turned it on must not
        // leave it on for the next one.
        engine::Debug::debugEnabled = false;
        Fresh();
        fs::remove_all(dir);
    }
    // The sound log, the haptics device and the engine are shared by the whole process. All three
    // are replaced or reset here, so nothing recorded by one case can count in the totals of the
    // next.
    static void Fresh() {
        SoundRequests::SetLog(std::make_unique<RecordingSoundRequests>());
        Haptics::SetDevice(nullptr);
        engine::Engine::Reset();
    }
    // Begins a session on a scene that does not exist: the stores open, the scene does not load.
    engine::HostOptions Options(bool dump) const {
        engine::HostOptions o;
        o.headless = true;
        o.seed = 1;
        o.dataDir = dir.string();
        o.scene = "NoSuchScene";
        if (dump) o.dumpFile = (dir / "dump.json").string();
        return o;
    }
    fs::path dir;
};

TEST_F(HostSessionTest, ARunThatWritesADumpKeepsEverySoundRequestAndHapticOfTheRun) {
    struct Case {
        bool dump;
        size_t kept;
    } cases[] = {
        {true, RecordingSoundRequests::kLimit + 7},
        {false, RecordingSoundRequests::kLimit},
    };
    for (const Case& c : cases) {
        Fresh();
        const engine::HostOptions o = Options(c.dump);
        EXPECT_FALSE(HostSession::Begin(o).empty()) << "the scene does not exist";
        // Seven more than the limit, with the index as volume and intensity: the numbers then show
        // which entries a bounded record dropped, not only how many.
        for (size_t i = 0; i < RecordingSoundRequests::kLimit + 7; ++i) {
            SoundRequests::Record("DELIVER", static_cast<float>(i), 1, SoundOutcome::Played);
            Haptics::PlayTransient(static_cast<float>(i), 0);
        }
        const nlohmann::json d = HostSession::Dump();
        ASSERT_EQ(d["sounds"].size(), c.kept) << c.dump;
        ASSERT_EQ(d["haptics"].size(), c.kept) << c.dump;
        // The totals count the dropped entries too, so both cases expect the same number here
        // although their arrays differ in size.
        EXPECT_EQ(d["soundsTotal"], RecordingSoundRequests::kLimit + 7);
        EXPECT_EQ(d["hapticsTotal"], RecordingHaptics::kLimit + 7);
        // Oldest first: the first request of the run when everything is kept.
        const float first = static_cast<float>(RecordingSoundRequests::kLimit + 7 - c.kept);
        // With everything kept the first volume is 0. With only kLimit kept it is 7, since entries
        // 0 to 6 were the ones dropped.
        EXPECT_FLOAT_EQ(d["sounds"][0]["volume"].get<float>(), first) << c.dump;
        EXPECT_FLOAT_EQ(d["haptics"][0]["intensity"].get<float>(), first) << c.dump;
        EXPECT_TRUE(HostSession::End(o).empty());
    }
}

TEST_F(HostSessionTest, DebugLinesAreWrittenOnlyInARunAskedForThem) {
    for (const bool debug : {false, true}) {
        engine::Debug::debugEnabled = false;
        engine::HostOptions o = Options(false);
        o.debug = debug;
        HostSession::Begin(o);
        engine::LogCapture log;
        // Installed after Begin, so this is the device in use when Play runs, whatever the session
        // set up before it.
        Haptics::SetDevice(std::make_unique<engine::LoggingHaptics>());
        Haptics::Play(engine::HapticType::LightImpact);
        EXPECT_EQ(log.Count("Haptic: LightImpact"), debug ? 1u : 0u) << debug;
        HostSession::End(o);
    }
}

} // namespace
