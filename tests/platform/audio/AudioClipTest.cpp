// Audio clips: loading from the data folder once, refusing broken files and unsafe paths, and the
// "clip:" references that data files use.
#include <filesystem>
#include <fstream>

#include "platform/audio/Wav.h"
#include "platform/engine/Log.h"
#include "platform/engine/Types.h"
#include "tests/platform/audio/AudioTestSupport.h"

namespace {

using audiotest::AudioTest;
using engine::AudioClip;
using engine::AudioClips;
using engine::json;
using engine::LogCapture;
namespace fs = std::filesystem;

class AudioClipTest : public AudioTest {
protected:
    // A data folder of the test's own, with files written into Sounds/.
    fs::path TempData() {
        // Named after the running test, so tests that run at the same time do not share a folder.
        fs::path dir =
            fs::temp_directory_path() /
            ("wc-audio-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // An earlier run that broke off before TearDown may have left files here.
        fs::remove_all(dir);
        fs::create_directories(dir / "Sounds");
        // Noted so that TearDown can delete it, also when the test fails halfway.
        dirs_.push_back(dir);
        return dir;
    }
    void TearDown() override {
        AudioTest::TearDown();
        for (auto& d : dirs_)
            fs::remove_all(d);
    }
    static void Write(const fs::path& file, const std::vector<uint8_t>& bytes) {
        // Binary mode matters: text mode would change newline bytes on some platforms and so
        // damage the sample data.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<fs::path> dirs_;
};

TEST_F(AudioClipTest, LoadsAClipOfTheDataFolderOnce) {
    AudioClip* wood = AudioClips::Load("Sounds/FX/WOOD");
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(wood->name, "WOOD");
    EXPECT_EQ(wood->channels(), 1);
    EXPECT_EQ(wood->frequency(), 44100);
    // 8820 samples at 44100 per second are the 0.2 s expected below.
    EXPECT_EQ(wood->samples(), 8820);
    EXPECT_FLOAT_EQ(wood->length(), 0.2f);
    // The same pointer, not merely an equal clip: the second call must find the loaded one, and
    // the extension must not make a separate entry.
    EXPECT_EQ(AudioClips::Load("Sounds/FX/WOOD"), wood);
    EXPECT_EQ(AudioClips::Load("Sounds/FX/WOOD.wav"), wood);
}

TEST_F(AudioClipTest, MissingClipIsNullAndWarnsOncePerPath) {
    LogCapture log;
    EXPECT_EQ(AudioClips::Load("Sounds/FX/NO_SUCH_SOUND"), nullptr);
    // The second miss returns null again but stays silent, so a sound asked for every frame does
    // not flood the log.
    EXPECT_EQ(AudioClips::Load("Sounds/FX/NO_SUCH_SOUND"), nullptr);
    EXPECT_EQ(log.Count("Audio clip not found: Sounds/FX/NO_SUCH_SOUND"), 1u);
}

TEST_F(AudioClipTest, MalformedFileIsNullWithAnErrorNamingTheFileAndTheFault) {
    const fs::path data = TempData();
    // Twelve bytes are as long as a RIFF/WAVE header, so the file is refused for its content and
    // not for being short.
    Write(data / "Sounds" / "BROKEN.wav", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e', '!', '!'});
    Write(data / "Sounds" / "CUT.wav", engine::EncodeWavPcm16(std::vector<float>(100, 0.1f), 1, 44100));
    // 100 mono samples of 16 bits take 200 bytes after a header of 44. Cutting the file to 100
    // bytes leaves 100 - 44 = 56 of them, while the header still claims 200, which gives the
    // numbers in the message below.
    fs::resize_file(data / "Sounds" / "CUT.wav", 100);
    engine::Resources::SetDataRoot(data);
    LogCapture log;
    EXPECT_EQ(AudioClips::Load("Sounds/BROKEN"), nullptr);
    EXPECT_EQ(AudioClips::Load("Sounds/CUT"), nullptr);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find((data / "Sounds" / "BROKEN.wav").string()), std::string::npos)
        << log.lines[0];
    EXPECT_NE(log.lines[0].find("not a WAV file"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[1].find("chunk 'data' claims 200 bytes but only 56 remain"), std::string::npos)
        << log.lines[1];
}

TEST_F(AudioClipTest, PathsThatLeaveTheDataFolderAreRefused) {
    // Covers steps to a parent at the start and in the middle, an absolute path, an empty step, a
    // "." step, an empty path, backslashes and a file name that is only an extension.
    // "./Sounds/FX/WOOD" is refused although the clip it leads to exists.
    for (const char* path : {"../secret", "/etc/passwd", "Sounds/../../x", "Sounds//WOOD", "./Sounds/FX/WOOD",
                             "", "Sounds\\FX\\WOOD", "Sounds/FX/.wav"}) {
        SCOPED_TRACE(path);
        // A fresh capture for each path, so that the message of an earlier path cannot satisfy the
        // check.
        LogCapture log;
        EXPECT_EQ(AudioClips::Load(path), nullptr);
        EXPECT_TRUE(log.Contains("is not a path below the data folder"));
    }
}

TEST_F(AudioClipTest, ClipReferencesOfDataFilesResolveToLoadedClips) {
    engine::GameObject* g = Build({{"name", "Speaker"},
                                   {"components",
                                    {{{"type", "AudioSource"},
                                      {"clip", "clip:Sounds/FX/COLLECT"},
                                      {"volume", 0.1},
                                      {"pitch", 1.2},
                                      {"loop", true},
                                      {"playOnAwake", false}}}}});
    auto* s = g->GetComponent<engine::AudioSource>();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->clip);
    // The reference goes through the same store as Load, so both give the same clip object.
    EXPECT_EQ(s->clip.Get(), AudioClips::Load("Sounds/FX/COLLECT"));
    EXPECT_FLOAT_EQ(s->volume, 0.1f);
    EXPECT_FLOAT_EQ(s->pitch, 1.2f);
    EXPECT_TRUE(s->loop);
    EXPECT_FALSE(s->playOnAwake);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioClipTest, AReferenceToAMissingClipFailsTheLoad) {
    const json j = {{"name", "Speaker"},
                    {"components", {{{"type", "AudioSource"}, {"clip", "clip:Sounds/FX/NO_SUCH_SOUND"}}}}};
    LogCapture log;
    try {
        // Unlike a direct Load, which returns null, a missing clip in a data file throws and ends
        // the load.
        engine::Resources::BuildFromJson(j, *scene_, "speaker.json");
        // FAIL records the failure and returns from the test; it throws nothing that the handler
        // below would catch.
        FAIL() << "the load should fail";
    } catch (const engine::LoadError& e) {
        // The message has to lead to the mistake, so it names both the field and the reference as
        // written in the file.
        EXPECT_NE(std::string(e.what()).find("field \"AudioSource.clip\""), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("clip:Sounds/FX/NO_SUCH_SOUND"), std::string::npos) << e.what();
    }
}

TEST_F(AudioClipTest, ResetForgetsClipsAndTheirHandlesTurnNull) {
    engine::Ref<AudioClip> ref = AudioClips::Load("Sounds/FX/DELIVER");
    ASSERT_TRUE(ref);
    auto samples = ref->data(); // a voice's share of the samples outlives the clip
    // The reset drops the store's clips, so the Ref turns null, while the samples stay valid
    // through the share taken above. The last check shows that the path can be loaded again
    // afterwards.
    engine::Engine::Reset();
    EXPECT_FALSE(ref);
    EXPECT_EQ(samples->name, "DELIVER");
    EXPECT_NE(AudioClips::Load("Sounds/FX/DELIVER"), nullptr);
}

TEST_F(AudioClipTest, ClipsMadeInCodeNeedAPlayableShape) {
    EXPECT_EQ(AudioClip::Create("empty", {}, 1, 44100), nullptr);
    // Three samples do not divide into frames of two channels.
    EXPECT_EQ(AudioClip::Create("half frame", {0.1f, 0.2f, 0.3f}, 2, 44100), nullptr);
    EXPECT_EQ(AudioClip::Create("no rate", {0.1f}, 1, 0), nullptr);
    // Six samples are one whole frame of six channels, so only the channel count can be the reason
    // for the refusal.
    EXPECT_EQ(AudioClip::Create("surround", std::vector<float>(6, 0.f), 6, 44100), nullptr);
    auto stereo = AudioClip::Create("stereo", std::vector<float>(8000, 0.f), 2, 8000);
    ASSERT_NE(stereo, nullptr);
    // samples() counts per channel: 8000 values in 2 channels are 4000, which at 8000 per second
    // last 0.5 s.
    EXPECT_EQ(stereo->samples(), 4000);
    EXPECT_FLOAT_EQ(stereo->length(), 0.5f);
}

TEST_F(AudioClipTest, ReadingAMissingFileSaysWhichFile) {
    std::string error;
    // A failed read returns null and puts its reason into the string passed in, starting with the
    // path.
    EXPECT_EQ(AudioClip::LoadWavFile("/nonexistent/x.wav", "x", error), nullptr);
    EXPECT_EQ(error, "/nonexistent/x.wav: file not found");
}

} // namespace
