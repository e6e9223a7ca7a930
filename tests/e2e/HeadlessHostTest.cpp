// The headless host as a person or a script runs it: exit codes, frame limits and the dump.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int status;
    std::string output;
};

RunResult Woodcutter(const std::string& args) {
    std::string cmd = std::string(WOODCUTTER_BIN) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class HeadlessHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("wc-host-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    nlohmann::json ReadDump() {
        std::ifstream in(dir / "dump.json");
        return nlohmann::json::parse(in);
    }
    fs::path dir;
};

TEST_F(HeadlessHostTest, RunsTheAskedFramesAndDumpsTheWorld) {
    RunResult r = Woodcutter("--headless --frames 12 --seed 7 --data-dir " + dir.string() + " --dump " +
                             (dir / "dump.json").string());
    ASSERT_EQ(r.status, 0) << r.output;
    nlohmann::json d = ReadDump();
    EXPECT_EQ(d["frame"], 12);
    ASSERT_FALSE(d["scenes"].empty());
    EXPECT_EQ(d["scenes"][0]["name"], "Orvane_MainScene");
    auto& objects = d["scenes"][0]["objects"];
    ASSERT_FALSE(objects.empty());
    EXPECT_TRUE(objects[0].contains("transform"));
    EXPECT_TRUE(objects[0].contains("components"));
    EXPECT_TRUE(d["preferences"].is_object());
    EXPECT_TRUE(d["saveFile"].is_object());
    // The records of what the run asked of sound and haptics (nothing, standing still at the
    // start; the game's own tests fill them).
    EXPECT_TRUE(d["sounds"].is_array());
    EXPECT_TRUE(d["haptics"].is_array());
    EXPECT_TRUE(fs::exists(dir / "prefs.db"));
}

TEST_F(HeadlessHostTest, TheDumpRecordsEverySoundRequestAndHapticOfTheRunInOrder) {
    // The avatar walks from its spawn point to the first tree of level 0 and stops there: it
    // chops, and the wood flies into its backpack.
    std::ofstream(dir / "walk.jsonl") << "{\"t\": 0.5, \"press\": [640, 260]}\n"
                                         "{\"t\": 0.6, \"drag\": [660, 420], \"over\": 0.1}\n"
                                         "{\"t\": 3.8, \"release\": true}\n";
    RunResult r = Woodcutter("--headless --seconds 10 --seed 3 --data-dir " + dir.string() + " --script " +
                             (dir / "walk.jsonl").string() + " --dump " + (dir / "dump.json").string());
    ASSERT_EQ(r.status, 0) << r.output;
    const nlohmann::json d = ReadDump();
    int chops = 0, collects = 0, lastFrame = -1;
    float lastPitch = 0;
    for (const auto& q : d["sounds"]) {
        EXPECT_GE(q["frame"].get<int>(), lastFrame) << q;
        lastFrame = q["frame"].get<int>();
        if (q["type"] == "WOOD") {
            ++chops;
            EXPECT_EQ(q["outcome"], "Queued") << q;
            EXPECT_NEAR(q["volume"].get<float>(), 0.3f, 1e-6) << q;
            EXPECT_GE(q["pitch"].get<float>(), 0.9f) << q;
            EXPECT_LE(q["pitch"].get<float>(), 1.3f) << q;
        } else if (q["type"] == "COLLECT" && q["outcome"] == "Played") {
            ++collects;
            EXPECT_NEAR(q["volume"].get<float>(), 0.1f, 1e-6) << q;
            // A run climbs by 0.01 a sound; after a gap the next starts again from 1.01.
            const float pitch = q["pitch"].get<float>();
            EXPECT_TRUE(std::abs(pitch - 1.01f) < 1e-4f || std::abs(pitch - (lastPitch + 0.01f)) < 1e-4f)
                << q;
            lastPitch = pitch;
        }
    }
    EXPECT_GE(chops, 2) << d["sounds"].dump();
    EXPECT_GE(collects, 2) << d["sounds"].dump();
    int taps = 0, light = 0;
    for (const auto& h : d["haptics"]) {
        if (h.contains("intensity")) {
            ++taps;
            EXPECT_NEAR(h["intensity"].get<float>(), 0.45f, 1e-6);
            EXPECT_NEAR(h["sharpness"].get<float>(), 0.35f, 1e-6);
        } else if (h["type"] == "LightImpact") {
            ++light;
        }
    }
    EXPECT_EQ(taps, chops) << "a struck tree's tap for each chop";
    EXPECT_GE(light, 2);
}

TEST_F(HeadlessHostTest, SecondsLimitUsesTheFixedFrameStep) {
    RunResult r = Woodcutter("--headless --seconds 0.5 --data-dir " + dir.string() + " --dump " +
                             (dir / "dump.json").string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(ReadDump()["frame"], 30);
}

TEST_F(HeadlessHostTest, BadCommandLinesAndMissingScenesFailWithAMessage) {
    struct Case {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"--headless --frames abc", 2, "--frames needs a whole number"},
        {"--headless --bogus", 2, "unknown option --bogus"},
        {"--headless --platform toaster", 2, "--platform must be"},
        {"--headless --seconds nan", 2, "--seconds needs a finite number"},
        {"--headless --seconds=inf", 2, "--seconds needs a finite number"},
        {"--headless --data-dir ''", 2, "--data-dir needs a folder name"},
        {"--headless --frames", 2, "--frames needs a value"},
        {"--headless --frames 1 --scene NoSuchScene --data-dir " + dir.string(), 1,
         "NoSuchScene.json: file not found"},
    };
    for (auto& c : cases) {
        RunResult r = Woodcutter(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
        // A refused command line is one line, not the whole help.
        if (c.status == 2) {
            EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        }
    }
}

TEST_F(HeadlessHostTest, HelpAndVersionAnswerAndExit) {
    RunResult r = Woodcutter("--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "woodcutter 1.0.0\n");
    r = Woodcutter("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* option :
         {"--headless", "--frames", "--seconds", "--data-dir", "--seed", "--platform", "--scene", "--script",
          "--dump", "--screenshot", "--phone", "--help", "--version"})
        EXPECT_NE(r.output.find(option), std::string::npos) << option << "\n" << r.output;
}

} // namespace
