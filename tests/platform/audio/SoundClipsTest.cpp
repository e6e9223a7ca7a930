// The game's sound effects: every clip the descriptions name is committed under
// data/Sounds/FX, loads, and is a small 16-bit mono 44.1 kHz file; every effect the game can
// request has one; and the committed files, the music's too, are what the generator makes of the
// descriptions.
#include <fstream>
#include <iterator>
#include <set>

#include "platform/audio/Wav.h"
#include "tests/platform/audio/AudioTestSupport.h"
#ifdef WC_HAVE_SOUNDGEN
#include "tools/soundgen/SoundSynth.h"
#endif

namespace {

using audiotest::AudioTest;
using audiotest::SourceDir;
using engine::json;
namespace fs = std::filesystem;

// A missing or malformed file makes json::parse throw, which GoogleTest reports as a failure of
// the calling test.
json Descriptions() {
    std::ifstream in(SourceDir() / "tools/soundgen/sounds.json");
    return json::parse(in);
}

// Read in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// vector, which then fails to decode or to match the generated bytes.
std::vector<uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The names of the game's sound effects, in their numeric order; each is also its clip's name.
const std::vector<std::string> kEffectNames = {"NONE",
                                               "SAMPLE_1",
                                               "STACK_1",
                                               "STACK_2",
                                               "STACK_3",
                                               "STACK_4",
                                               "WOOD1",
                                               "WOOD2",
                                               "WOOD3",
                                               "WOOD4",
                                               "WOOD5",
                                               "WOOD6",
                                               "LEVEL_WIN_1",
                                               "LEVEL_WIN_2",
                                               "LEVEL_FAILED",
                                               "BRIDGE_BREAK",
                                               "NEW_PLATFORM_UNLOCKED",
                                               "NEW_PLATFORM_REACHED",
                                               "CHARACTER_HIT",
                                               "COLLECT_COIN",
                                               "LEVEL_COMPLETED_COUNTDOWN",
                                               "LEVEL_COMPLETED_COUNTDOWN_2",
                                               "GAME_COUNTDOWN",
                                               "STACK_NEW",
                                               "STACK_NEW_2",
                                               "PICK_HIT",
                                               "UNLOCK_BUILDING",
                                               "FARM_MACHINE",
                                               "APPLE",
                                               "COLLECT",
                                               "WOOD",
                                               "DELIVER",
                                               "LUMBERMAN_SPAWN",
                                               "PLAYER_JUMP",
                                               "OIL_SPLASH",
                                               "IRIDIUM_BREAK_1",
                                               "IRIDIUM_BREAK_2",
                                               "IRIDIUM_BREAK_3",
                                               "IRIDIUM_BREAK_4",
                                               "WEAPON_UNLOCKED",
                                               "TREASURE_CHEST_AD",
                                               "TREASURE_CHEST_OPEN",
                                               "TREASURE_CHEST_SPAWN",
                                               "TREASURE_CHEST_POP"};

using SoundClipsTest = AudioTest;

// Goes through the descriptions and not the folder, so a WAV file without a description is not
// noticed here.
TEST_F(SoundClipsTest, EveryDescribedClipIsCommittedAndLoads) {
    const json d = Descriptions();
    ASSERT_FALSE(d["clips"].empty());
    for (auto& [name, body] : d["clips"].items()) {
        SCOPED_TRACE(name);
        const fs::path file = SourceDir() / "data/Sounds/FX" / (name + ".wav");
        // Must come before the size check, because fs::file_size throws for a file that does not
        // exist.
        ASSERT_TRUE(fs::is_regular_file(file));
        // At 16-bit mono 44.1 kHz a second takes 88,200 bytes, so 102,400 bytes hold about 1.16 s.
        // This is tighter than the generator's own default of 2 s, which would take 176,400 bytes.
        EXPECT_LT(fs::file_size(file), 100u * 1024);
        engine::WavData wav;
        std::string error;
        // Decoded directly first, because the bit depth is checked on WavData; the engine's loader
        // then gives the clip for the other checks.
        ASSERT_TRUE(engine::DecodeWav(ReadBytes(file), wav, error)) << error;
        EXPECT_EQ(wav.bitsPerSample, 16);

        // The name is relative to the data root that AudioTest::SetUp sets, and has no extension.
        engine::AudioClip* clip = engine::AudioClips::Load("Sounds/FX/" + name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name, name);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->frequency(), 44100);
        // One sample of tolerance, about 23 microseconds, since a described duration need not be a
        // whole number of samples.
        EXPECT_NEAR(clip->length(), body["duration"].get<double>(), 1.0 / 44100);
    }
}

TEST_F(SoundClipsTest, EveryEffectOfTheGameHasADescribedClip) {
    const json d = Descriptions();
    std::set<std::string> described;
    for (auto& [name, body] : d["clips"].items())
        described.insert(name);
    // NONE is in the list as well, so even that effect needs a description and a committed clip.
    for (const std::string& name : kEffectNames)
        EXPECT_TRUE(described.count(name)) << name;
    // Together with the loop above this makes the two sets equal: all effects are described, so a
    // larger count means a description without an effect. It relies on kEffectNames holding no
    // name twice, and a new effect has to be added both there and to sounds.json.
    EXPECT_EQ(described.size(), kEffectNames.size()) << "a described clip that no effect plays";
}

#ifdef WC_HAVE_SOUNDGEN

// The comparison is byte for byte, so a change to the synthesizer or to a description fails here
// until the WAV files are generated again and committed with it.
TEST_F(SoundClipsTest, CommittedClipsAreWhatTheGeneratorMakesOfTheirDescriptions) {
    const auto clips = soundgen::GenerateAll(Descriptions());
    ASSERT_EQ(clips.size(), kEffectNames.size());
    for (const auto& c : clips) {
        SCOPED_TRACE(c.name);
        // Compared inside EXPECT_TRUE rather than with EXPECT_EQ, which keeps the byte values out
        // of the failure message.
        EXPECT_TRUE(ReadBytes(SourceDir() / "data/Sounds/FX" / (c.name + ".wav")) == c.wav)
            << "run soundgen and commit data/Sounds/FX";
    }
}

TEST_F(SoundClipsTest, TheCommittedMusicIsWhatTheGeneratorMakesOfItsDescriptionAndLoops) {
    std::ifstream in(SourceDir() / "tools/soundgen/music.json");
    const auto clips = soundgen::GenerateAll(json::parse(in));
    // Without this an empty result would skip the loop and pass with nothing checked.
    ASSERT_FALSE(clips.empty());
    for (const auto& c : clips) {
        SCOPED_TRACE(c.name);
        const fs::path file = SourceDir() / "data/Sounds/Music" / (c.name + ".wav");
        EXPECT_TRUE(ReadBytes(file) == c.wav) << "run soundgen and commit data/Sounds/Music";
        // This limit and the minimum length below pull against each other: at 16-bit mono 44.1
        // kHz, 4 s already take 352,800 of the 409,600 bytes.
        EXPECT_LT(fs::file_size(file), 400u * 1024);
        engine::AudioClip* clip = engine::AudioClips::Load("Sounds/Music/" + c.name);
        ASSERT_NE(clip, nullptr);
        EXPECT_GE(clip->length(), 4.0f) << "long enough not to tire as a loop";
        // The loop's seam: both ends start and end near silence, so it does not click.
        EXPECT_LT(std::abs(c.samples.front()), 0.02f);
        // The samples are the generator's floats, not values read from the file; the byte
        // comparison above is what ties them to the committed WAV.
        EXPECT_LT(std::abs(c.samples.back()), 0.02f);
    }
}

TEST_F(SoundClipsTest, TheLongestClipOfADocumentBoundsEveryDuration) {
    // In nlohmann's brace syntax a list made up only of name and value pairs becomes an object, so
    // the extra braces around the layer are needed to keep "layers" an array with one object in
    // it.
    const json longClip = {{"long", {{"duration", 3}, {"layers", {{{"wave", "sine"}, {"freq", 220}}}}}}};
    // Caught by hand instead of with EXPECT_THROW, as the message is checked too. A document
    // without "longest" holds its clips to 2 s, so the 3 s clip must be refused.
    try {
        soundgen::GenerateAll({{"clips", longClip}});
        ADD_FAILURE() << "an effect longer than 2 s should be refused";
    } catch (const soundgen::DescriptionError& e) {
        EXPECT_NE(std::string(e.what()).find("at most 2 seconds"), std::string::npos) << e.what();
    }
    // The same clip passes once the document raises the bound to 3. At 1000 samples a second, 3 s
    // come to exactly 3000 samples.
    const auto clips = soundgen::GenerateAll({{"sampleRate", 1000}, {"longest", 3}, {"clips", longClip}});
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].samples.size(), 3000u);
    // Shows that 0 and 31 lie outside the allowed range and that text is refused; it does not pin
    // down where the range ends.
    for (const json& bad : {json(0), json(31), json("long")}) {
        EXPECT_THROW(soundgen::GenerateAll({{"longest", bad}, {"clips", longClip}}),
                     soundgen::DescriptionError)
            << bad;
    }
    // The valid "clips" is there too, so the refusal is for the unknown key "clip": a misspelt key
    // at the top level is an error and is not skipped.
    EXPECT_THROW(soundgen::GenerateAll({{"clip", longClip}, {"clips", longClip}}),
                 soundgen::DescriptionError);
}

TEST_F(SoundClipsTest, GeneratedClipsHaveTheirPeakAndSilenceStaysSilent) {
    const json tone = {{"duration", 0.05}, {"peak", 0.5}, {"layers", {{{"wave", "sine"}, {"freq", 440}}}}};
    float loudest = 0;
    // The absolute value is taken so that the negative half of the wave counts toward the peak as
    // well.
    for (float s : soundgen::Synthesize("tone", tone, 44100))
        loudest = std::max(loudest, std::abs(s));
    EXPECT_NEAR(loudest, 0.5f, 1e-6);
    // No layers at all, so there is no peak to scale to. The comparison is exact, and a NaN from
    // dividing by a zero peak would fail it.
    for (float s : soundgen::Synthesize("quiet", {{"duration", 0.01}}, 44100))
        EXPECT_EQ(s, 0.0f);
    // Noise is seeded by the clip: the same name gives the same clip, another name another one.
    const json noise = {{"duration", 0.02}, {"layers", {{{"wave", "noise"}}}}};
    // Repeatable noise is what makes the byte comparison with the committed files possible; a seed
    // that changed from run to run would break it.
    EXPECT_EQ(soundgen::Synthesize("hiss", noise, 44100), soundgen::Synthesize("hiss", noise, 44100));
    EXPECT_NE(soundgen::Synthesize("hiss", noise, 44100), soundgen::Synthesize("fizz", noise, 44100));
}

TEST_F(SoundClipsTest, BadDescriptionsNameTheClipAndTheFault) {
    struct Case {
        json clips;
        const char* error;
    };
    // Each case is a "clips" object with one clip, and a part of the message expected for it. A
    // missing duration is reported as one that is not above 0. The last case matters because a
    // clip's name becomes its file name, so "../A" would lead out of the clip folder.
    const std::vector<Case> cases = {
        {{{"A", {{"layers", json::array()}}}}, "clip \"A\": \"duration\" must be above 0"},
        {{{"A", {{"duration", 0.1}, {"volume", 1}}}}, "clip \"A\": unknown key \"volume\""},
        {{{"A", {{"duration", 0.1}, {"layers", {{{"wave", "organ"}, {"freq", 1}}}}}}},
         "unknown wave \"organ\""},
        {{{"A", {{"duration", 0.1}, {"layers", {{{"wave", "sine"}}}}}}},
         "layer 0: needs \"freq\" or \"notes\""},
        {{{"A", {{"duration", 0.1}, {"layers", {{{"wave", "noise"}, {"freq", 300}}}}}}}, "noise takes no"},
        {{{"A", {{"duration", 0.1}, {"layers", {{{"wave", "sine"}, {"freq", 300}, {"notes", {400}}}}}}}},
         "not both"},
        {{{"A", {{"duration", 0.1}, {"layers", {{{"wave", "sine"}, {"freq", "high"}}}}}}},
         "\"freq\" must be a number or [from, to]"},
        {{{"A", {{"duration", 0.1}, {"layers", {{{"wave", "sine"}, {"freq", 300}, {"decay", -1}}}}}}},
         "times must not be negative"},
        {{{"../A", {{"duration", 0.1}}}}, "may hold only letters, digits and '_'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        try {
            soundgen::GenerateAll({{"clips", c.clips}});
            // Reached only if nothing was thrown. An exception of another type is not caught below
            // and fails the test as well.
            ADD_FAILURE() << "the description should be refused";
        } catch (const soundgen::DescriptionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

#endif

} // namespace
