// The game's sounds and haptics as the headless host records them: a pickup run's collect sounds
// climbing in pitch while the collect source holds back the calls that come while it still
// plays; the per-frame throttle of a type; and the first minutes of level 0 as the test player plays them,
// every request of the chops, the pads and the completed site going through the sound manager and the
// haptics.
#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "framework/audio/AudioManager.h"
#include "framework/persistence/GameSettings.h"
#include "gameplay/buildings/Level.h"
#include "gameplay/buildings/Unlockable.h"
#include "gameplay/buildings/UnlockableBoat.h"
#include "gameplay/core/Requests.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/items/ItemSpawner.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/PlayerController.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Haptics.h"
#include "platform/audio/SoundRequests.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "tests/e2e/support/Autopilot.h"
#include "tests/e2e/support/GameSession.h"
#include "tests/e2e/support/ScratchDir.h"

using engine::SoundOutcome;
using Orvane::GMgr;

namespace {

bool Running(int level) {
    auto gm = GMgr::Instance();
    return gm && gm->GameRunning && gm->CurrentLevelNumber() == level;
}

bool UntilRunning(e2e::GameSession& s, int level) {
    for (int frame = 0; frame < 600 && !Running(level); ++frame)
        s.Frame();
    return Running(level);
}

const std::deque<engine::SoundRequest>& Requests() {
    return engine::SoundRequests::Recorder()->Requests();
}

std::vector<engine::SoundRequest> RequestsOf(const std::string& type) {
    std::vector<engine::SoundRequest> out;
    for (const auto& r : Requests())
        if (r.type == type) out.push_back(r);
    return out;
}

TEST(GameSoundsTest, APickupRunsCollectSoundsClimbInPitchWhileThoseThatComeDuringOneAreHeldBack) {
    e2e::ScratchDir dir("collect-run");
    e2e::GameSession s(dir.path());
    ASSERT_TRUE(UntilRunning(s, 0));
    ASSERT_TRUE(Orvane::AudioManager::Instance()) << "the main scene has the sound manager";
    s.Run(1);
    // The music loops from the start.
    const auto& voices = engine::Audio::Null()->ActiveVoices();
    ASSERT_TRUE(std::any_of(voices.begin(), voices.end(), [](const auto& v) {
        return v.clip == "Theme" && v.params.loop && !v.oneShot;
    })) << "the music plays";
    auto player = Orvane::PlayerController::Instance();
    ASSERT_TRUE(player && player->character.Get());

    // Thirty items at the avatar's feet: one pickup check takes them all, and their collect
    // sounds are asked for 0.03 s apart, from 0.43 s on.
    constexpr int kItems = 30;
    const engine::Vector3 at = player->character->transform()->position();
    for (int i = 0; i < kItems; ++i)
        ASSERT_NE(Orvane::Items::SpawnPickableInRun(Orvane::PickableType::WOOD, at, false), nullptr);
    engine::SoundRequests::Recorder()->Clear();
    engine::Audio::Null()->ClearRecord();
    s.Run(3);

    const auto collects = RequestsOf("COLLECT");
    ASSERT_EQ(collects.size(), static_cast<size_t>(kItems)) << "one request per collected item";
    std::vector<float> played;
    int held = 0;
    for (const auto& r : collects) {
        if (r.outcome == SoundOutcome::Played) {
            EXPECT_FLOAT_EQ(r.volume, 0.1f);
            played.push_back(r.pitch);
        } else {
            EXPECT_EQ(r.outcome, SoundOutcome::Busy) << "frame " << r.frame;
            ++held;
        }
    }
    // A collect sound lasts longer than the 0.03 s between two requests, so most are held back;
    // each one heard is 0.01 higher than the one before, starting from 1.01.
    ASSERT_GE(played.size(), 5u);
    EXPECT_GT(held, kItems / 2);
    for (size_t i = 0; i < played.size(); ++i)
        EXPECT_NEAR(played[i], 1.01f + 0.01f * static_cast<float>(i), 1e-4) << "sound " << i;

    // What the device played: the same sounds at the same pitches, one after the other.
    std::vector<engine::NullAudioDevice::PlayRecord> heard;
    for (const auto& v : engine::Audio::Null()->History())
        if (v.clip == "COLLECT") heard.push_back(v);
    ASSERT_EQ(heard.size(), played.size());
    for (size_t i = 0; i < heard.size(); ++i) {
        EXPECT_FLOAT_EQ(heard[i].params.pitch, played[i]);
        if (i > 0) {
            EXPECT_GE(heard[i].startedAt, heard[i - 1].endedAt) << "collect sounds never overlap";
        }
    }

    // The light haptic of the landing items comes at most once every 0.2 s of game time.
    std::vector<double> taps;
    for (const auto& e : engine::Haptics::Recorder()->Events())
        if (!e.transient && e.type == engine::HapticType::LightImpact) taps.push_back(e.time);
    ASSERT_GE(taps.size(), 3u);
    for (size_t i = 1; i < taps.size(); ++i)
        EXPECT_GT(taps[i] - taps[i - 1], 0.2 - 1e-6) << i;

    // After a gap the next run starts again from 1.01.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(Orvane::Items::SpawnPickableInRun(Orvane::PickableType::WOOD, at, false), nullptr);
    engine::SoundRequests::Recorder()->Clear();
    s.Run(2);
    const auto again = RequestsOf("COLLECT");
    ASSERT_FALSE(again.empty());
    ASSERT_EQ(again.front().outcome, SoundOutcome::Played);
    EXPECT_NEAR(again.front().pitch, 1.01f, 1e-4);
}

TEST(GameSoundsTest, RequestsOfOneTypeInOneFrameAreHeardOnceAndTheTypeIsTakenAgainNextFrame) {
    e2e::ScratchDir dir("frame-throttle");
    e2e::GameSession s(dir.path());
    ASSERT_TRUE(UntilRunning(s, 0));
    engine::SoundRequests::Recorder()->Clear();
    engine::Audio::Null()->ClearRecord();

    // Two jumps (a site's and the boat's) and two swings' chops land in the same frame, then
    // one more of each in the next.
    const int frame = engine::Time::frameCount();
    Orvane::Requests::PlaySound("PLAYER_JUMP", 1.0f, 1.0f);
    Orvane::Requests::PlayWoodHitSound(0.3f, 1.2f);
    Orvane::Requests::PlaySound("PLAYER_JUMP", 0.5f, 1.0f);
    Orvane::Requests::PlayWoodHitSound(0.3f, 0.9f);
    s.Frame();
    Orvane::Requests::PlaySound("PLAYER_JUMP", 1.0f, 1.0f);
    Orvane::Requests::PlayWoodHitSound(0.3f, 1.0f);
    s.Frame();

    std::vector<std::tuple<std::string, SoundOutcome, int>> got;
    for (const auto& r : Requests())
        if (r.type == "PLAYER_JUMP" || r.type == "WOOD") got.emplace_back(r.type, r.outcome, r.frame);
    const std::vector<std::tuple<std::string, SoundOutcome, int>> expected = {
        {"PLAYER_JUMP", SoundOutcome::Queued, frame},     {"WOOD", SoundOutcome::Queued, frame},
        {"PLAYER_JUMP", SoundOutcome::Throttled, frame},  {"WOOD", SoundOutcome::Throttled, frame},
        {"PLAYER_JUMP", SoundOutcome::Queued, frame + 1}, {"WOOD", SoundOutcome::Queued, frame + 1},
    };
    EXPECT_EQ(got, expected);
    const auto* device = engine::Audio::Null();
    EXPECT_EQ(device->StartedOneShots("PLAYER_JUMP"), 2);
    EXPECT_EQ(device->StartedOneShots("WOOD"), 2);
    for (const auto& v : device->History())
        if (v.clip == "WOOD") {
            EXPECT_TRUE(v.params.pitch == 1.2f || v.params.pitch == 1.0f) << "the first of its frame";
        }
}

TEST(GameSoundsTest, ANameTheGameDoesNotKnowIsLoggedAndDroppedOrReachesThePhoneAsAFailure) {
    e2e::ScratchDir dir("unknown-names");
    e2e::GameSession s(dir.path());
    ASSERT_TRUE(UntilRunning(s, 0));
    engine::SoundRequests::Recorder()->Clear();
    engine::Audio::Null()->ClearRecord();
    engine::Haptics::Recorder()->Clear();

    engine::LogCapture log;
    Orvane::Requests::PlaySound("UNLOCK_BUILDINGS", 0.5f, 1.0f);
    Orvane::Requests::PlaySound("UNLOCK_BUILDINGS", 0.5f, 1.0f);
    Orvane::Requests::PlaySound("", 1.0f, 1.0f);
    Orvane::Requests::PlaySound("UNLOCK_BUILDING", 0.5f, 1.0f);
    Orvane::Requests::Vibrate("MediumImpacts");
    Orvane::Requests::Vibrate("LightImpact");
    s.Frame();

    EXPECT_EQ(log.Count("Requested clip not found: UNLOCK_BUILDINGS"), 2u) << "logged at every request";
    EXPECT_EQ(log.Count("Requested clip not found: "), 3u);
    std::vector<std::pair<std::string, SoundOutcome>> got;
    for (const auto& r : Requests())
        got.emplace_back(r.type, r.outcome);
    EXPECT_EQ(got,
              (std::vector<std::pair<std::string, SoundOutcome>>{{"UNLOCK_BUILDINGS", SoundOutcome::NoClip},
                                                                 {"UNLOCK_BUILDINGS", SoundOutcome::NoClip},
                                                                 {"", SoundOutcome::NoClip},
                                                                 {"UNLOCK_BUILDING", SoundOutcome::Queued}}));
    EXPECT_EQ(engine::Audio::Null()->StartedOneShotsTotal(), 1) << "the known one still plays";
    const auto& taps = engine::Haptics::Recorder()->Events();
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[0].type, engine::HapticType::Failure);
    EXPECT_EQ(taps[1].type, engine::HapticType::LightImpact);

    // With sound off nothing is looked for, so nothing is missing.
    Orvane::GameSettings::Instance()->SetSoundEnabled(false);
    Orvane::Requests::PlaySound("UNLOCK_BUILDINGS", 0.5f, 1.0f);
    EXPECT_EQ(log.Count("Requested clip not found: "), 3u);
    EXPECT_EQ(Requests().back().outcome, SoundOutcome::Off);
}

TEST(GameSoundsTest, PlayingTheFirstLevelsOpeningAsksForItsSoundsAndHapticsThroughTheManagers) {
    e2e::ScratchDir dir("level-sounds");
    e2e::GameSession s(dir.path());
    ASSERT_TRUE(UntilRunning(s, 0));
    engine::SoundRequests::Recorder()->Clear();
    engine::Audio::Null()->ClearRecord();
    engine::Haptics::Recorder()->Clear();

    // Play until the first site is paid (or two minutes pass).
    e2e::Autopilot pilot;
    auto firstSiteUnlocked = [] {
        auto gm = GMgr::Instance();
        Orvane::Level* level = gm ? gm->currentLevel.Get() : nullptr;
        if (!level) return false;
        for (const auto& ref : level->allUnlockables)
            if (Orvane::Unlockable* u = ref.Get(); u && u->Unlocked() && u != level->unlockableBoat.Get())
                return true;
        return false;
    };
    const double end = engine::Time::timeAsDouble() + 120;
    while (engine::Time::timeAsDouble() < end && !firstSiteUnlocked()) {
        pilot.Step();
        s.Frame();
    }
    ASSERT_TRUE(firstSiteUnlocked()) << pilot.Goal();
    s.Run(1); // the completion's sounds and the last flush

    std::map<std::string, int> queued;
    std::map<int, int> queuedPerFrame; // frame -> queued WOOD
    for (const auto& r : Requests()) {
        if (r.outcome == SoundOutcome::Queued) ++queued[r.type];
        if (r.type == "WOOD") {
            EXPECT_FLOAT_EQ(r.volume, 0.3f);
            EXPECT_GE(r.pitch, 0.9f);
            EXPECT_LE(r.pitch, 1.3f);
            if (r.outcome == SoundOutcome::Queued) ++queuedPerFrame[r.frame];
        }
        EXPECT_NE(r.outcome, SoundOutcome::NoClip) << r.type;
        EXPECT_NE(r.outcome, SoundOutcome::Off) << r.type;
    }
    EXPECT_GT(queued["WOOD"], 3) << "the chops of the swings that hit trees";
    EXPECT_EQ(queued["UNLOCK_BUILDING"] + queued["LUMBERMAN_SPAWN"], 1) << "the completed site's sound";
    for (const auto& [frame, n] : queuedPerFrame)
        EXPECT_EQ(n, 1) << "frame " << frame;
    EXPECT_FALSE(RequestsOf("DELIVER").empty()) << "the pad's deliver sound";

    // Every queued request was heard, on the effects source, at the end of its frame.
    const auto* device = engine::Audio::Null();
    for (const auto& [type, n] : queued)
        EXPECT_EQ(device->StartedOneShots(type), n) << type;

    // The site's completion haptic, the chops' transient taps.
    int medium = 0, transient = 0;
    for (const auto& e : engine::Haptics::Recorder()->Events()) {
        if (e.transient) {
            ++transient;
            EXPECT_FLOAT_EQ(e.intensity, 0.45f);
            EXPECT_FLOAT_EQ(e.sharpness, 0.35f);
        } else if (e.type == engine::HapticType::MediumImpact) {
            ++medium;
        }
    }
    EXPECT_EQ(medium, 1);
    EXPECT_GT(transient, 0);
}

} // namespace
