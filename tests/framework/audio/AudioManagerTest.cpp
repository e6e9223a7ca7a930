// The sound manager: the settings filter, the per-type throttles, the queue that plays after the
// frame, the collect and deliver sounds on their own sources, the clips of every FxType, the
// stored flags and the scene's fields.
#include "framework/audio/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <tuple>

#include "framework/audio/FxType.h"
#include "framework/audio/VibrationMgr.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "tests/framework/audio/AudioTestSupport.h"

namespace audiotest {
namespace {

using engine::SoundOutcome;
using Orvane::AudioManager;
using Orvane::FxPlayMode;
using Orvane::FxType;

// Frames of the fixed step until the game clock is past `seconds`.
void RunUntil(double seconds) {
    // The comparison includes equality, so on return the clock is strictly greater than `seconds`.
    // A clock already past it ticks no frame.
    while (engine::Time::timeAsDouble() <= seconds)
        engine::Engine::Tick(1.0 / 60.0);
}

// The first request wins outright: the second is three times as loud, yet it neither replaces the
// queued one nor changes its volume or pitch.
TEST_F(SoundTest, OnlyTheFirstFrameRequestOfATypeInAFrameIsQueuedAndTheNextFrameTakesItAgain) {
    Settings();
    AudioManager* audio = Manager();
    Frames(2);

    audio->Play(FxType::WOOD, FxPlayMode::FRAME, 0.3f, 1.2f);
    audio->Play(FxType::WOOD, FxPlayMode::FRAME, 0.9f, 0.95f);
    audio->Play(FxType::WOOD, FxPlayMode::FRAME, 0.5f, 1.0f);
    ASSERT_EQ(audio->Queue().size(), 1u);
    EXPECT_FLOAT_EQ(audio->Queue()[0].volume, 0.3f);
    EXPECT_FLOAT_EQ(audio->Queue()[0].pitch, 1.2f);
    Frames(1); // the flush of this frame plays it

    audio->Play(FxType::WOOD, FxPlayMode::FRAME, 0.4f, 1.1f);
    EXPECT_EQ(audio->Queue().size(), 1u) << "a new frame accepts the type again";
    Frames(1);

    const auto shots = OneShots();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].clip, "WOOD");
    EXPECT_FLOAT_EQ(shots[0].params.volume, 0.3f);
    EXPECT_FLOAT_EQ(shots[0].params.pitch, 1.2f);
    EXPECT_FLOAT_EQ(shots[1].params.volume, 0.4f);
    EXPECT_FLOAT_EQ(shots[1].params.pitch, 1.1f);

    // Refused requests never reach the queue but are still recorded, so four requests give four
    // outcomes for the two sounds heard.
    std::vector<SoundOutcome> outcomes;
    for (const auto& r : Requests())
        if (r.type == "WOOD") outcomes.push_back(r.outcome);
    EXPECT_EQ(outcomes, (std::vector<SoundOutcome>{SoundOutcome::Queued, SoundOutcome::Throttled,
                                                   SoundOutcome::Throttled, SoundOutcome::Queued}));
}

// The four types differ, so the per-type limit of FRAME mode refuses none of them and the order of
// the queue can be seen.
TEST_F(SoundTest, AFramesRequestsPlayTogetherAtItsEndInRequestOrderEachWithItsOwnVolumeAndPitch) {
    Settings();
    AudioManager* audio = Manager();
    Frames(2);
    // Taken before the requests, because the records must carry the frame that asked and not a
    // later count read after the tick.
    const int frame = engine::Time::frameCount();

    audio->Play(FxType::UNLOCK_BUILDING, FxPlayMode::FRAME, 0.5f, 1.0f);
    audio->Play(FxType::PICK_HIT, FxPlayMode::FRAME, 0.6f, 1.0f);
    audio->Play(FxType::APPLE, FxPlayMode::FRAME, 0.2f, 0.93f);
    audio->Play(FxType::OIL_SPLASH, FxPlayMode::FRAME, 1.0f, 1.07f);
    EXPECT_TRUE(OneShots().empty()) << "nothing plays before the frame's end";
    Frames(1);

    const auto shots = OneShots();
    // Each row pairs a clip with its own volume and pitch, so a swapped order or parameters shared
    // between requests would show.
    const std::vector<std::tuple<std::string, float, float>> expected = {{"UNLOCK_BUILDING", 0.5f, 1.0f},
                                                                         {"PICK_HIT", 0.6f, 1.0f},
                                                                         {"APPLE", 0.2f, 0.93f},
                                                                         {"OIL_SPLASH", 1.0f, 1.07f}};
    ASSERT_EQ(shots.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(shots[i].clip, std::get<0>(expected[i])) << i;
        EXPECT_FLOAT_EQ(shots[i].params.volume, std::get<1>(expected[i])) << i;
        EXPECT_FLOAT_EQ(shots[i].params.pitch, std::get<2>(expected[i])) << i;
        EXPECT_DOUBLE_EQ(shots[i].startedAt, shots[0].startedAt) << "all at the same moment";
    }
    EXPECT_TRUE(audio->Queue().empty());
    for (const auto& r : Requests())
        EXPECT_EQ(r.frame, frame) << r.type;
}

// Runs the four combinations of the two settings. With sound on, three sounds start: the wood
// one-shot, the collect sound and the deliver sound. The two haptic calls count by the vibration
// setting, whether or not sound is on.
TEST_F(SoundTest, WithTheSoundSettingOffNothingPlaysAndHapticsFollowTheVibrationSettingAlone) {
    struct Case {
        bool sound, vibration;
    };
    for (const Case c : {Case{false, true}, Case{false, false}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "sound " << c.sound << " vibration " << c.vibration);
        Settings(c.sound, c.vibration);
        AudioManager* audio = Manager();
        Frames(2);
        int raised = 0;
        audio->Play(FxType::WOOD, FxPlayMode::FRAME, 0.3f, 1.0f);
        // The callback counts its own calls, which shows whether the manager asked for a pitch at
        // all and not just whether a sound came out.
        audio->PlayCollectSound([&] { return 1.0f + 0.01f * static_cast<float>(++raised); });
        audio->PlayDeliverSound();
        Orvane::VibrationMgr::Vibrate(Orvane::VibrationType::LightImpact);
        Orvane::VibrationMgr::VibrateTransient(0.45f, 0.35f);
        Frames(1);

        EXPECT_EQ(Null().History().size(), c.sound ? 3u : 0u);
        EXPECT_EQ(raised, c.sound ? 1 : 0) << "the pitch moves only when the collect sound plays";
        EXPECT_EQ(Haptics().size(), c.vibration ? 2u : 0u);
        // Compares two truths, so it fails both for a request marked Off while sound is on and for
        // one not marked Off while sound is off.
        for (const auto& r : Requests())
            EXPECT_EQ(r.outcome == SoundOutcome::Off, !c.sound) << r.type;
        // The fixture is rebuilt by hand so that the next case starts with an empty history. The
        // last pass leaves it set up again, which the framework's own TearDown then needs.
        TearDown();
        SetUp();
    }
}

// The setting is looked at when a request is made, not when the queue is flushed: the wood sound
// queued before the switch still plays, and the pick sound asked for after it does not.
TEST_F(SoundTest, SwitchingSoundOffTakesEffectWithTheNextRequestWhileTheQueuedOnesStillPlay) {
    Orvane::GameSettings* settings = Settings();
    AudioManager* audio = Manager();
    Frames(2);
    audio->Play(FxType::WOOD, FxPlayMode::FRAME, 0.3f, 1.0f);
    settings->SetSoundEnabled(false);
    audio->Play(FxType::PICK_HIT, FxPlayMode::FRAME, 0.6f, 1.0f);
    Frames(1);
    const auto shots = OneShots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].clip, "WOOD");
}

// NONE must be dropped before the clip lookup, since a type without a clip logs a message at each
// request. The cast 7 checks that this doesn't depend on a known mode.
TEST_F(SoundTest, NoneIsNeverQueuedAndNeverLogs) {
    Settings();
    AudioManager* audio = Manager();
    Frames(2);
    engine::LogCapture log;
    for (FxPlayMode mode : {FxPlayMode::FRAME, FxPlayMode::SINGLE, static_cast<FxPlayMode>(7)})
        audio->Play(FxType::NONE, mode, 1, 1);
    EXPECT_TRUE(audio->Queue().empty());
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    Frames(1);
    EXPECT_TRUE(Null().History().empty());
}

// A data folder with only the collect and deliver clips and the wood chop.
class MissingClipsTest : public SoundTest {
protected:
    // The base set-up asks this virtual method for the data root, so clips are looked for in the
    // scratch folder instead of the game's own.
    std::filesystem::path DataRoot() const override { return folder_.path(); }
    // The clips must be copied before the base set-up runs, because that is where the folder
    // becomes the engine's data root. Overwriting lets the set-up run again on a folder that
    // already holds them.
    void SetUp() override {
        for (const char* name : {"COLLECT", "DELIVER", "WOOD"}) {
            const std::string file = std::string("Sounds/FX/") + name + ".wav";
            std::filesystem::create_directories((folder_.path() / file).parent_path());
            std::filesystem::copy_file(frameworktest::GameData() / file, folder_.path() / file,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        SoundTest::SetUp();
    }
    // A member, so it exists before SetUp copies into it and is removed only after TearDown has
    // finished.
    frameworktest::TempDataDir folder_;
};

// Each frame mixes one good request with three that have no clip. The message must come once per
// frame for each bad type, three times in all, and the wood sound must still play in each of the
// three frames.
TEST_F(MissingClipsTest, ATypeWithoutAClipLogsAtEveryRequestAndNeverBlocksAnother) {
    Settings();
    AudioManager* audio;
    {
        engine::LogCapture quiet; // the missing files' own warnings
        audio = Manager();
    }
    EXPECT_TRUE(audio->fxAudioClips[static_cast<size_t>(FxType::WOOD)]);
    EXPECT_FALSE(audio->fxAudioClips[static_cast<size_t>(FxType::PICK_HIT)]);
    Frames(2);

    // Started after the manager is built, so the counts below take in the requests' messages and
    // not those of loading.
    engine::LogCapture log;
    for (int frame = 0; frame < 3; ++frame) {
        audio->Play(FxType::PICK_HIT, FxPlayMode::FRAME, 0.6f, 1.0f);
        audio->Play(FxType::WOOD, FxPlayMode::FRAME, 0.3f, 1.0f);
        audio->Play(static_cast<FxType>(57), FxPlayMode::FRAME, 1.0f, 1.0f);
        audio->Play(static_cast<FxType>(-2), FxPlayMode::FRAME, 1.0f, 1.0f);
        Frames(1);
    }
    EXPECT_EQ(log.Count("Requested clip not found: PICK_HIT"), 3u);
    EXPECT_EQ(log.Count("Requested clip not found: 57"), 3u) << "a value that is no FxType logs its number";
    EXPECT_EQ(log.Count("Requested clip not found: -2"), 3u);
    EXPECT_EQ(Null().StartedOneShots("WOOD"), 3);
    // The total equals the wood count, so nothing was started for the three types without a clip.
    EXPECT_EQ(Null().StartedOneShotsTotal(), 3);
}

// Follows the SINGLE throttle through its stages: refused before one clip length has passed on the
// clock, accepted once it has, refused again for another length, then accepted. All of it is
// measured in game time, which the test moves by ticking frames.
TEST_F(SoundTest, SingleRefusesATypeUntilItsClipsLengthHasPassedInGameTime) {
    Settings();
    AudioManager* audio = Manager();
    const float length = audio->fxAudioClips[static_cast<size_t>(FxType::UNLOCK_BUILDING)]->length();
    // Two frames take about 0.033 s, so a clip longer than 0.1 s leaves the clock short of its
    // length for the first refusal.
    ASSERT_GT(length, 0.1f);

    // The record starts at 0: before the clip's length has passed since the start, even the
    // first request is refused.
    Frames(2);
    ASSERT_LT(engine::Time::time(), length);
    audio->Play(FxType::UNLOCK_BUILDING, FxPlayMode::SINGLE, 1, 1);
    EXPECT_TRUE(audio->Queue().empty());

    RunUntil(length);
    // Read in the same frame as the request below, so it equals the time the throttle records for
    // it.
    const float accepted = engine::Time::time();
    audio->Play(FxType::UNLOCK_BUILDING, FxPlayMode::SINGLE, 1, 1);
    EXPECT_EQ(audio->Queue().size(), 1u);
    // Flushes the accepted request, so that an empty queue in the loop means the new request was
    // refused.
    Frames(1);

    // Refused in every frame until the length has passed since the accepted one, then taken.
    int refused = 0;
    // The same comparison as the throttle's, on the same float clock. The loop ends in the first
    // frame where the full length has passed, and the request made right after it in that frame
    // must be taken.
    while (engine::Time::time() - accepted < length) {
        audio->Play(FxType::UNLOCK_BUILDING, FxPlayMode::SINGLE, 1, 1);
        EXPECT_TRUE(audio->Queue().empty()) << "at " << engine::Time::time() - accepted;
        ++refused;
        Frames(1);
    }
    // Guards against a loop that hardly ran: more than 20 refusals cover at least a third of a
    // second.
    EXPECT_GT(refused, 20);
    audio->Play(FxType::UNLOCK_BUILDING, FxPlayMode::SINGLE, 1, 1);
    EXPECT_EQ(audio->Queue().size(), 1u);

    // Another mode of the same type is not held back by it, and a value outside the modes
    // throttles nothing, even twice in one frame.
    audio->Play(FxType::PICK_HIT, static_cast<FxPlayMode>(5), 1, 1);
    audio->Play(FxType::PICK_HIT, static_cast<FxPlayMode>(5), 1, 1);
    // One UNLOCK_BUILDING and two PICK_HIT requests, with no flush between them.
    EXPECT_EQ(audio->Queue().size(), 3u);
}

// Calls the collect sound once per frame for two seconds. The pitch callback has a side effect, so
// asking it for a skipped sound would raise the pitch without anything being heard; the test ties
// the number of calls to the number of sounds.
TEST_F(SoundTest, TheCollectSoundRaisesThePitchOnlyWhenItPlaysAndSkipsWhileItsSourceStillPlays) {
    Settings();
    AudioManager* audio = Manager();
    Frames(2);
    // The player's step: up by 0.01, never above 1.3.
    float pitch = 1.25f;
    int asked = 0;
    const auto raise = [&] {
        ++asked;
        pitch = std::min(pitch + 0.01f, 1.3f);
        return pitch;
    };

    std::vector<float> played;
    for (int frame = 0; frame < 120; ++frame) {
        audio->PlayCollectSound(raise); // a call in every frame of a long pickup run
        Frames(1);
    }
    for (const auto& r : Null().History()) {
        EXPECT_EQ(r.clip, "COLLECT");
        EXPECT_FLOAT_EQ(r.params.volume, 0.1f);
        played.push_back(r.params.pitch);
    }
    // From 1.25 the cap of 1.3 is reached at the fifth sound, so seven or more also show that the
    // pitch stays there.
    ASSERT_GT(played.size(), 6u);
    EXPECT_LT(played.size(), 120u) << "calls while the sound plays are skipped";
    EXPECT_EQ(asked, static_cast<int>(played.size()));
    // The first sound has 1.26 and the fifth 1.30; the sixth would be 1.31 and is cut to 1.3. A
    // skipped call that moved the pitch would shift the whole row.
    for (size_t i = 0; i < played.size(); ++i)
        EXPECT_FLOAT_EQ(played[i], std::min(1.25f + 0.01f * static_cast<float>(i + 1), 1.3f)) << i;
    // No two collect sounds overlap on the source.
    for (size_t i = 1; i < Null().History().size(); ++i)
        EXPECT_GE(Null().History()[i].startedAt, Null().History()[i - 1].endedAt) << i;

    size_t busy = 0;
    for (const auto& r : Requests())
        if (r.outcome == SoundOutcome::Busy) ++busy;
    // Each of the 120 calls either played or was recorded as busy, so none went missing.
    EXPECT_EQ(busy + played.size(), 120u);
}

// Two calls in each of 600 frames give the source many chances to overlap itself and yield enough
// sounds to judge the spread of the pitch.
TEST_F(SoundTest, TheDeliverSoundPlaysQuietlyAtAPitchFromPointNineToOnePointTwoAndNeverOverlaps) {
    Settings();
    AudioManager* audio = Manager();
    Frames(2);
    for (int frame = 0; frame < 600; ++frame) {
        audio->PlayDeliverSound();
        audio->PlayDeliverSound(); // the second of a frame always finds the source busy
        Frames(1);
    }
    const auto& history = Null().History();
    ASSERT_GT(history.size(), 50u);
    // Both start outside the range of pitches, so the first sound replaces them.
    float low = 2, high = 0;
    for (size_t i = 0; i < history.size(); ++i) {
        EXPECT_EQ(history[i].clip, "DELIVER");
        EXPECT_FLOAT_EQ(history[i].params.volume, 0.1f);
        low = std::min(low, history[i].params.pitch);
        high = std::max(high, history[i].params.pitch);
        if (i > 0) {
            EXPECT_GE(history[i].startedAt, history[i - 1].endedAt) << i;
        }
    }
    EXPECT_GE(low, 0.9f);
    EXPECT_LE(high, 1.2f);
    // The lowest and highest 0.05 are each a sixth of the 0.3 wide range. With an even draw, more
    // than 50 sounds would all miss one of them less than once in 10,000 runs.
    EXPECT_LT(low, 0.95f);
    EXPECT_GT(high, 1.15f);
}

// The random generator is shared, so a draw taken for a sound that isn't played would shift the
// values that other code gets next. The test compares the generator's state as well as the pitch.
TEST_F(SoundTest, TheDeliverPitchIsTheEnginesRandomDrawTakenOnlyWhenTheSoundPlays) {
    Settings();
    AudioManager* audio = Manager();
    Frames(2);
    // Works out the reference by hand: with seed 7 the first draw is the pitch, and the raw value
    // after it marks where the generator stands once a single pitch has been drawn.
    engine::Random::InitState(7);
    const float expected = engine::Random::Range(0.9f, 1.2f);
    const unsigned afterOneDraw = engine::Random::NextUInt();

    engine::Random::InitState(7);
    audio->PlayDeliverSound();
    audio->PlayDeliverSound(); // busy: no draw
    ASSERT_EQ(Null().StartedVoices("DELIVER"), 1);
    EXPECT_FLOAT_EQ(Null().ActiveVoices().back().params.pitch, expected);
    // Matches only if the two calls together drew one pitch: a second draw would have moved the
    // generator on.
    EXPECT_EQ(engine::Random::NextUInt(), afterOneDraw);

    // Sound off: no sound and no draw.
    Frames(120);
    // The two seconds just run let the first sound end, so it is the setting and not a busy source
    // that holds back the next call.
    Orvane::GameSettings::Instance()->SetSoundEnabled(false);
    engine::Random::InitState(7);
    const unsigned first = engine::Random::NextUInt();
    engine::Random::InitState(7);
    audio->PlayDeliverSound();
    // Still the one sound from before the switch.
    EXPECT_EQ(Null().StartedVoices("DELIVER"), 1);
    EXPECT_EQ(engine::Random::NextUInt(), first);
}

TEST_F(SoundTest, AQueuedRequestIsSkippedWhileTheMuteTimeHasNotPassed) {
    Settings();
    AudioManager* audio = Manager();
    Frames(2);
    // A point on the game clock half a second ahead, not a duration. The request is still queued
    // meanwhile; the mute is applied when the queue is flushed.
    audio->fxMutesIn = engine::Time::time() + 0.5f;
    for (int frame = 0; frame < 60; ++frame) {
        audio->Play(FxType::WOOD, FxPlayMode::FRAME, 0.3f, 1.0f);
        Frames(1);
    }
    // Each request plays at its frame's flush, 1/60 s after the time it was made at: the first
    // half second's 30 are skipped (the one on the boundary either way), the rest play.
    EXPECT_GE(Null().StartedOneShots("WOOD"), 30);
    EXPECT_LE(Null().StartedOneShots("WOOD"), 31);
}

// The cast mode throttles nothing, so three wood requests can sit in one frame's queue, at its
// start, middle and end. The filter must remove them all and keep the other two in their order.
TEST_F(SoundTest, FilterFxQueueTakesEveryQueuedRequestOfOneType) {
    Settings();
    AudioManager* audio = Manager();
    Frames(2);
    audio->Play(FxType::WOOD, static_cast<FxPlayMode>(9), 0.1f, 1);
    audio->Play(FxType::APPLE, static_cast<FxPlayMode>(9), 0.2f, 1);
    audio->Play(FxType::WOOD, static_cast<FxPlayMode>(9), 0.3f, 1);
    audio->Play(FxType::PICK_HIT, static_cast<FxPlayMode>(9), 0.4f, 1);
    audio->Play(FxType::WOOD, static_cast<FxPlayMode>(9), 0.5f, 1);
    audio->FilterFxQueue(FxType::WOOD);
    ASSERT_EQ(audio->Queue().size(), 2u);
    EXPECT_EQ(audio->Queue()[0].type, FxType::APPLE);
    EXPECT_EQ(audio->Queue()[1].type, FxType::PICK_HIT);
}

// The set can hold six entries only if each value from WOOD1 to WOOD6 was drawn. With an even
// draw, 400 tries make a missed one practically impossible.
TEST_F(SoundTest, RandomWoodChopTypeDrawsEachOfTheSixChops) {
    std::set<FxType> seen;
    for (int i = 0; i < 400; ++i) {
        const FxType t = AudioManager::RandomWoodChopType();
        EXPECT_GE(static_cast<int>(t), static_cast<int>(FxType::WOOD1));
        EXPECT_LE(static_cast<int>(t), static_cast<int>(FxType::WOOD6));
        seen.insert(t);
    }
    EXPECT_EQ(seen.size(), 6u);
}

TEST_F(SoundTest, TheStoredFlagsAreReadWithDefaultOneAndOnlyOneMeansOn) {
    struct Case {
        std::optional<int> sound, music;
        bool soundOn, musicOn;
    };
    // The rows cover a key that was never stored, which reads as on, then 0 and 1 in both places,
    // and last 2 and -1, which are neither and must read as off.
    const Case cases[] = {{std::nullopt, std::nullopt, true, true},
                          {0, 1, false, true},
                          {1, 0, true, false},
                          {2, -1, false, false}};
    for (const Case& c : cases) {
        // -99 is only the trace's text for a key that isn't stored.
        SCOPED_TRACE(testing::Message()
                     << "sound " << c.sound.value_or(-99) << " music " << c.music.value_or(-99));
        auto& store = storage::PreferenceStore::Instance();
        // Stored before the manager is built, because its flags and its sources' enabled state are
        // checked right after that.
        if (c.sound) store.SetInt("PLAYER_SOUND_ENABLED", *c.sound);
        if (c.music) store.SetInt("PLAYER_MUSIC_ENABLED", *c.music);
        Settings();
        AudioManager* audio = Manager();
        EXPECT_EQ(audio->SoundEnabled(), c.soundOn);
        EXPECT_EQ(audio->MusicEnabled(), c.musicOn);
        EXPECT_EQ(audio->fxAudioSource->enabled(), c.soundOn);
        EXPECT_EQ(audio->musicAudioSource->enabled(), c.musicOn);
        Frames(2);
        audio->Play(FxType::WOOD, FxPlayMode::FRAME, 0.3f, 1.0f);
        Frames(1);
        EXPECT_EQ(Null().StartedOneShots("WOOD"), c.soundOn ? 1 : 0);
        // The game never writes them.
        EXPECT_EQ(store.HasKey("PLAYER_SOUND_ENABLED"), c.sound.has_value());
        EXPECT_EQ(store.HasKey("PLAYER_MUSIC_ENABLED"), c.music.has_value());
        TearDown();
        SetUp();
    }
}

TEST_F(SoundTest, SettingTheMusicFlagWritesItAndPlaysOrStopsTheMusic) {
    Settings();
    // Puts a clip on the first child's component, so that the music source has something to play.
    json j = ManagerJson();
    j["children"][0]["components"][0]["clip"] = "clip:Sounds/FX/FARM_MACHINE";
    AudioManager* audio = Manager(j);
    Frames(1);
    audio->SetMusicEnabled(true);
    EXPECT_TRUE(audio->musicAudioSource->isPlaying());
    // The default of -1 tells a key that was never written from a stored 0 or 1.
    EXPECT_EQ(storage::PreferenceStore::Instance().GetInt("PLAYER_MUSIC_ENABLED", -1), 1);
    audio->SetMusicEnabled(false);
    EXPECT_FALSE(audio->musicAudioSource->isPlaying());
    EXPECT_EQ(storage::PreferenceStore::Instance().GetInt("PLAYER_MUSIC_ENABLED", -1), 0);
    audio->SetSoundEnabled(false);
    EXPECT_EQ(storage::PreferenceStore::Instance().GetInt("PLAYER_SOUND_ENABLED", -1), 0);
    // The settings object still has sound on here, so the empty queue can only come from the flag
    // just cleared on the manager.
    audio->Play(FxType::WOOD, FxPlayMode::FRAME, 0.3f, 1.0f);
    EXPECT_TRUE(audio->Queue().empty()) << "the manager's own flag drops every request";
}

// Checks that three things agree for each type: its name, the clip in its slot and the file in the
// folder. Adding a type means adding its name and its file together.
TEST_F(SoundTest, EveryFxTypeHasItsClipUnderSoundsFxAndTheFolderHoldsNoOther) {
    Settings();
    // Opened before the manager is built, so a warning logged while the clips load would be
    // caught.
    engine::LogCapture log;
    AudioManager* audio = Manager();
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    std::set<std::string> names;
    // The types' values run from 0 without a gap and double as indexes into the clip array.
    for (int v = 0; v < Orvane::kFxTypeCount; ++v) {
        const std::string name(Orvane::FxTypeName(static_cast<FxType>(v)));
        ASSERT_FALSE(name.empty()) << v;
        names.insert(name);
        const engine::AudioClip* clip = audio->fxAudioClips[static_cast<size_t>(v)].Get();
        ASSERT_TRUE(clip) << name;
        EXPECT_EQ(clip->name, name);
        EXPECT_GT(clip->length(), 0.0f) << name;
    }
    std::set<std::string> files;
    // stem() drops the extension, so two files that differ only in that would count as one name.
    for (const auto& entry : std::filesystem::directory_iterator(frameworktest::GameData() / "Sounds" / "FX"))
        files.insert(entry.path().stem().string());
    // Comparing whole sets catches both a type without a file and a stray file without a type.
    EXPECT_EQ(files, names);
    EXPECT_TRUE(Orvane::FxTypeName(static_cast<FxType>(44)).empty());
    EXPECT_TRUE(Orvane::FxTypeName(static_cast<FxType>(-1)).empty());
}

// Each row breaks one thing in an otherwise good scene and expects the load to throw. Music and FX
// are tested without their source only, while Collect and Deliver are also tested with a source
// that has no clip.
TEST_F(SoundTest, ASceneWithoutOneOfTheSourcesOrTheQuickRunClipsDoesNotLoad) {
    struct Case {
        const char* child; // the child whose source goes
        const char* field; // the field the error names
        bool dropClipOnly; // keep the source, take its clip
    };
    const Case cases[] = {
        {"Music", "musicAudioSource", false},     {"FX", "fxAudioSource", false},
        {"Collect", "collectAudioSource", false}, {"Deliver", "deliverAudioSource", false},
        {"Collect", "collectAudioSource", true},  {"Deliver", "deliverAudioSource", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << (c.dropClipOnly ? " clip" : ""));
        json j = ManagerJson();
        // Either the clip is erased from the named child, whose source stays linked, or the
        // manager's own link to the source is erased and the child stays as it is.
        if (c.dropClipOnly) {
            for (auto& child : j["children"])
                if (child["name"] == c.child) child["components"][0].erase("clip");
        } else {
            j["components"][0].erase(c.field);
        }
        try {
            Manager(j);
            // Reached only if the load did not throw, which is the failure being looked for.
            ADD_FAILURE() << "loaded";
        } catch (const engine::LoadError& e) {
            // The message has to lead to the fault: it must name the object, the field and the
            // JSON file.
            const std::string what = e.what();
            EXPECT_NE(what.find("object \"AudioManager\""), std::string::npos) << what;
            EXPECT_NE(what.find(std::string("field \"") + c.field + "\""), std::string::npos) << what;
            EXPECT_NE(what.find(".json"), std::string::npos) << what;
        }
        TearDown();
        SetUp();
    }
}

// Makes six requests that end in five different ways and checks that each left one record, in the
// order of the calls, including those that made no sound.
TEST_F(SoundTest, EveryRequestIsRecordedInOrderWithWhatBecameOfIt) {
    Settings();
    AudioManager* audio = Manager();
    Frames(2);
    const int frame = engine::Time::frameCount();
    audio->Play(FxType::PLAYER_JUMP, FxPlayMode::FRAME, 1.0f, 1.0f);
    audio->Play(FxType::PLAYER_JUMP, FxPlayMode::FRAME, 0.5f, 1.0f);
    audio->Play(FxType::NONE, FxPlayMode::FRAME, 1.0f, 1.0f);
    audio->PlayCollectSound([] { return 1.01f; });
    audio->PlayCollectSound([] { return 1.02f; });
    // Moves the clock on by one frame, so the deliver request must be recorded under frame + 1.
    Frames(1);
    audio->PlayDeliverSound();

    struct Row {
        std::string type;
        float volume, pitch;
        SoundOutcome outcome;
        int frame;
    };
    // A throttled request keeps the values it asked for. The busy collect call has 0 for both,
    // since its pitch callback is not asked.
    const std::vector<Row> expected = {
        {"PLAYER_JUMP", 1.0f, 1.0f, SoundOutcome::Queued, frame},
        {"PLAYER_JUMP", 0.5f, 1.0f, SoundOutcome::Throttled, frame},
        {"NONE", 1.0f, 1.0f, SoundOutcome::Ignored, frame},
        {"COLLECT", 0.1f, 1.01f, SoundOutcome::Played, frame},
        {"COLLECT", 0.0f, 0.0f, SoundOutcome::Busy, frame},
        {"DELIVER", 0.1f, -1.0f, SoundOutcome::Played, frame + 1},
    };
    const auto& got = Requests();
    // Stops here on a different size, so the loop can't index past the end of the records.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got[i].type, expected[i].type) << i;
        EXPECT_FLOAT_EQ(got[i].volume, expected[i].volume) << i;
        // The deliver pitch is drawn at random, so its row holds -1 to skip the comparison.
        if (expected[i].pitch >= 0) {
            EXPECT_FLOAT_EQ(got[i].pitch, expected[i].pitch) << i;
        }
        EXPECT_EQ(got[i].outcome, expected[i].outcome) << i;
        EXPECT_EQ(got[i].frame, expected[i].frame) << i;
    }
}

} // namespace
} // namespace audiotest
