// The renderer's pictures: scenes drawn offscreen at fixed frames and compared with committed
// golden images, so a change that breaks drawing fails here.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "ImageCompare.h"
#include "RenderTestSupport.h"
#include "platform/engine/Types.h"
#include "platform/host/DesktopHost.h"
#include "platform/render/ProgramCache.h"
#include "platform/render/Renderer.h"

namespace {

using engine::json;

namespace fs = std::filesystem;
using engine::render::Renderer;

class RenderImageTest : public rendertest::RenderTest {
protected:
    static void SetUpTestSuite() {
        window_ = new engine::DesktopWindow();
        openError_ = window_->Open(1280, 720, true);
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override {
        rendertest::RenderTest::SetUp();
        ASSERT_EQ(openError_, "") << "no offscreen OpenGL context";
        renderer_ = std::make_unique<Renderer>();
        ASSERT_EQ(renderer_->Init(), "");
        Renderer::SetCurrent(renderer_.get());
        Renderer::InstallFrameSystem();
    }
    void TearDown() override {
        Renderer::SetCurrent(nullptr);
        renderer_.reset();
        rendertest::RenderTest::TearDown();
    }
    // Runs `frames` fixed frames of the scene and writes the last one to a PNG.
    std::string RenderScene(const std::string& scene, int frames, int w, int h) {
        engine::Screen::SetSize(w, h);
        engine::SceneManager::LoadScene(scene);
        for (int i = 0; i < frames; ++i)
            engine::Engine::Tick(1.0 / 60.0);
        // Named after the test too: tests of one run draw at once, and two drawing the same scene
        // must not write one file.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::string file = ::testing::TempDir() + "/render_" + test + "_" + scene + "_" +
                                 std::to_string(w) + "x" + std::to_string(h) + ".png";
        EXPECT_TRUE(engine::render::WritePngBottomUp(file, renderer_->width(), renderer_->height(),
                                                     renderer_->ReadPixels()));
        return file;
    }
    static inline engine::DesktopWindow* window_ = nullptr;
    static inline std::string openError_;
    std::unique_ptr<Renderer> renderer_;
};

// Primitives of every kind with materials (one see-through, one glowing, one mirrored),
// blob shadows, particles, a world-space label with Chinese text, and a HUD: fills of every
// method (radial 0.5 on a textured image), a faded group, a missing texture drawn white,
// rich-text sizes and wrapping.
TEST_F(RenderImageTest, TestSceneMatchesItsGolden) {
    rendertest::ExpectMatchesGolden(RenderScene("RenderTest", 60, 1280, 720), "render_test_scene.png");
}

// Programs loaded from the cache of an earlier start draw exactly what compiled ones draw.
TEST_F(RenderImageTest, ProgramsFromTheCacheDrawTheSame) {
    const std::string cache = ::testing::TempDir() + "/render_program_cache.bin";
    fs::remove(cache);
    {
        Renderer first;
        ASSERT_EQ(first.Init(cache), "");
        if (!first.programCache()->supported()) GTEST_SKIP() << "this driver offers no program binaries";
        ASSERT_TRUE(first.SaveProgramCache());
    }
    Renderer::SetCurrent(nullptr);
    renderer_ = std::make_unique<Renderer>();
    ASSERT_EQ(renderer_->Init(cache), "");
    EXPECT_EQ(renderer_->programCache()->loaded(), 6);
    EXPECT_EQ(renderer_->programCache()->compiled(), 0);
    Renderer::SetCurrent(renderer_.get());
    rendertest::ExpectMatchesGolden(RenderScene("RenderTest", 60, 1280, 720), "render_test_scene.png");
    fs::remove(cache);
}

TEST_F(RenderImageTest, PortraitScreenMatchesItsGolden) {
    rendertest::ExpectMatchesGolden(RenderScene("RenderTest", 30, 720, 1280),
                                    "render_test_scene_portrait.png");
}

// A busy level stays a handful of draw calls: instances of one primitive share one call,
// whatever their colours.
TEST_F(RenderImageTest, ManyObjectsTakeFewDrawCalls) {
    BuildCamera();
    const char* meshes[] = {"Box", "Sphere", "Cylinder", "Cone", "Capsule"};
    const char* materials[] = {"red", "blue", "green", "yellow", "wood"};
    Build(Placed("Ground", {0, 0, 0}, json::array({MeshOf("Plane", "ground")}),
                 {{"transform", {{"scale", {60, 1, 60}}}}}));
    for (int i = 0; i < 1000; ++i)
        Build(Placed("Thing", {float(i % 40) - 20, 0.5f, float(i / 40) - 10},
                     json::array({MeshOf(meshes[i % 5], materials[(i / 5) % 5])})));
    engine::Engine::Tick(1.0 / 60.0);
    const auto& s = renderer_->stats();
    EXPECT_GT(s.meshInstances, 300u);
    EXPECT_GT(s.blobs, 300u);
    EXPECT_LE(s.drawCalls, 12);
}

// A blob is drawn as the square around its circle, but darkens only inside the circle: seen
// from straight above, every pixel that a ball and its blob change lies within the blob's
// circle (shifted a little away from the sun), none in the square's corners.
TEST_F(RenderImageTest, ABlobDarkensOnlyInsideItsCircle) {
    Build({{"name", "Camera"},
           {"tag", "MainCamera"},
           {"transform", {{"position", {0, 10, 0}}, {"rotation", {90, 0, 0}}}},
           {"components",
            json::array({{{"type", "Camera"}, {"orthographic", true}, {"orthographicSize", 5}}})}});
    Build(Placed("Ground", {0, 0, 0}, json::array({MeshOf("Plane", "ground")}),
                 {{"transform", {{"scale", {20, 1, 20}}}}}));
    engine::Engine::Tick(1.0 / 60.0);
    const std::vector<unsigned char> bare = renderer_->ReadPixels();
    Build(Placed("Ball", {0, 0.5f, 0}, json::array({MeshOf("Sphere", "red")})));
    engine::Engine::Tick(1.0 / 60.0);
    ASSERT_EQ(renderer_->stats().blobs, 1u);
    const std::vector<unsigned char> shaded = renderer_->ReadPixels();
    ASSERT_EQ(bare.size(), shaded.size());
    // 72 pixels a unit (10 units over 720); the blob's circle: radius 0.5 * 1.15 + 0.05, its
    // centre a quarter of the ball's height away from the sun; its square's corners reach 0.88.
    const float perUnit = 72, circle = (0.625f + 0.125f) * perUnit + 2;
    int changed = 0, outside = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            const size_t i = (size_t(y) * 1280 + size_t(x)) * 4;
            if (bare[i] == shaded[i] && bare[i + 1] == shaded[i + 1] && bare[i + 2] == shaded[i + 2])
                continue;
            ++changed;
            if (std::hypot(float(x) + 0.5f - 640, float(y) + 0.5f - 360) > circle) ++outside;
        }
    EXPECT_GT(changed, 1000); // the ball and its blob are drawn
    EXPECT_EQ(outside, 0);
}

// A small flattened sphere (drawn as a square that casts rays against it) takes its depth from
// its surface, as a mesh does: a wall behind it stays hidden behind it, a wall in front hides it,
// and a wall through its middle shows on its sides, where the stone's round face lies behind the
// wall, while its middle stands out. The walls are boxes (drawn before the stones, so the
// stone's depth is tested against theirs) and quads (drawn after them, tested against the depth
// the stone wrote), seen through a perspective and an orthographic camera along +z.
TEST_F(RenderImageTest, SmallSpheresHideAndAreHiddenByTheirSurfacesDepth) {
    struct Case {
        const char* wall;
        float faceZ; // the wall's face towards the camera; the stone's front is at -0.125
        bool stoneInMiddle, stoneOnSides;
    };
    const Case cases[] = {
        {"Box", 1.0f, true, true},    {"Quad", 1.0f, true, true},    // behind the stone
        {"Box", -1.0f, false, false}, {"Quad", -1.0f, false, false}, // in front of it
        {"Box", -0.1f, true, false},  {"Quad", -0.1f, true, false},  // through its middle
    };
    for (bool orthographic : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.wall) + " at z " + std::to_string(c.faceZ) +
                         (orthographic ? ", orthographic" : ", perspective"));
            engine::Engine::Reset();
            scene_ = engine::Engine::CreateScene("RenderTest");
            json camera = {{"type", "Camera"}};
            if (orthographic) camera.update({{"orthographic", true}, {"orthographicSize", 5}});
            Build({{"name", "Camera"},
                   {"tag", "MainCamera"},
                   {"transform", {{"position", {0, 0, -10}}}},
                   {"components", json::array({camera})}});
            // 0.25 across and 0.12 tall: a few pixels on the screen, so drawn in its coarse form.
            Build(Placed("Stone", {0, 0, 0}, json::array({MeshOf("Sphere", "red")}),
                         {{"transform", {{"scale", {0.25f, 0.12f, 0.25f}}}}}));
            const bool box = std::string(c.wall) == "Box";
            const float wallZ = box ? c.faceZ + 0.1f : c.faceZ;
            Build(
                Placed("Wall", {}, json::array({MeshOf(c.wall, "blue")}),
                       {{"transform", {{"position", {0, 0, wallZ}}, {"scale", {3, 3, box ? 0.2f : 1.0f}}}}}));
            engine::Engine::Tick(1.0 / 60.0);
            const auto px = renderer_->ReadPixels();
            ASSERT_EQ(px.size(), 1280u * 720u * 4u);
            auto red = [&](int x, int y) {
                const size_t i = (size_t(y) * 1280 + size_t(x)) * 4;
                return px[i] > px[i + 2] + 40;
            };
            auto blue = [&](int x, int y) {
                const size_t i = (size_t(y) * 1280 + size_t(x)) * 4;
                return px[i + 2] > px[i] + 40;
            };
            // The stone's half width on the screen; its sides taken at 0.8 of it, where its
            // surface is 0.075 in front of its middle: behind a face at -0.1.
            const float perUnit =
                orthographic ? 72.0f : 360.0f / std::tan(30.0f * 3.14159265f / 180.0f) / 10.0f;
            const int side = int(std::lround(0.8f * 0.125f * perUnit));
            EXPECT_EQ(red(640, 360), c.stoneInMiddle);
            EXPECT_EQ(blue(640, 360), !c.stoneInMiddle);
            for (int x : {640 - side, 639 + side}) {
                EXPECT_EQ(red(x, 360), c.stoneOnSides) << "x " << x;
                EXPECT_EQ(blue(x, 360), !c.stoneOnSides) << "x " << x;
            }
            // Beside the stone, the wall.
            EXPECT_TRUE(blue(640 + 3 * side, 360));
        }
}

// Plain images and texts, however they alternate in a canvas, draw in one call: plain triangles
// sample the glyph atlas's solid block.
TEST_F(RenderImageTest, PlainImagesAndTextsShareOneDraw) {
    json rows = json::array();
    for (int i = 0; i < 10; ++i) {
        auto rect = [&](float x) {
            return json{
                {"type", "RectTransform"}, {"anchoredPosition", {x, 300 - 60 * i}}, {"sizeDelta", {150, 50}}};
        };
        rows.push_back(
            {{"name", "Back"},
             {"components", json::array({rect(-100), {{"type", "Image"}, {"color", {0, 0, 0, 0.5}}}})}});
        rows.push_back({{"name", "Amount"},
                        {"components",
                         json::array({rect(100), {{"type", "Text"}, {"text", std::to_string(i) + "/40"}}})}});
    }
    Build({{"name", "HUD"}, {"components", json::array({{{"type", "Canvas"}}})}, {"children", rows}});
    engine::Engine::Tick(1.0 / 60.0);
    EXPECT_GT(renderer_->stats().uiVertices, 20u * 6u);
    EXPECT_EQ(renderer_->stats().drawCalls, 1);
}

// The frame follows the screen's size, and an empty world (no camera) still draws its HUD.
TEST_F(RenderImageTest, DrawsAtTheScreensSizeWithOrWithoutACamera) {
    Build({{"name", "HUD"},
           {"components", json::array({{{"type", "Canvas"}}})},
           {"children",
            json::array({{{"name", "Box"},
                          {"components", json::array({{{"type", "RectTransform"},
                                                       {"anchorMin", {0, 0}},
                                                       {"anchorMax", {0, 0}},
                                                       {"pivot", {0, 0}},
                                                       {"sizeDelta", {10, 10}}},
                                                      {{"type", "Image"}, {"color", {1, 0, 0, 1}}}})}}})}});
    engine::Screen::SetSize(320, 200);
    engine::Engine::Tick(1.0 / 60.0);
    ASSERT_EQ(renderer_->width(), 320);
    ASSERT_EQ(renderer_->height(), 200);
    const auto px = renderer_->ReadPixels();
    ASSERT_EQ(px.size(), 320u * 200u * 4u);
    // Bottom-left pixel: the red box; the top-right one: the default background.
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    const size_t last = (320u * 200u - 1) * 4;
    EXPECT_NEAR(px[last + 2], 0.95 * 255, 2);
}

#ifdef WOODCUTTER_BIN
// The game's program drawn offscreen from a fresh data folder after `frames` frames.
void ExpectStartupFrameMatches(const std::string& name, int frames) {
    // A folder of this process's own: two test runs on one machine never share it.
    const std::string dir = ::testing::TempDir() + "/" + name + "_image_" + std::to_string(getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string shot = dir + "/" + name + ".png";
    const std::string cmd = std::string("cd '") + WC_SOURCE_DIR +
                            "' && env -u DISPLAY -u WAYLAND_DISPLAY -u WOODCUTTER_DATA '" + WOODCUTTER_BIN +
                            "' --screenshot '" + shot + "' --frames " + std::to_string(frames) +
                            " --seed 1 --data-dir '" + dir + "/data' > '" + dir + "/log.txt' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << dir << "/log.txt";
    rendertest::ExpectMatchesGolden(shot, name + ".png");
}

// The app as it starts: the first scene's loading bar at a tenth.
TEST(BootImage, MatchesItsGolden) {
    ExpectStartupFrameMatches("boot", 12);
}

// A second later on a fresh install, the platform's terms alert over the second scene.
TEST(TermsAlertImage, MatchesItsGolden) {
    ExpectStartupFrameMatches("terms_alert", 60);
}
#endif

} // namespace
