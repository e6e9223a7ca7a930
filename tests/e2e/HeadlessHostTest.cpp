// The headless host as a person or a script runs it: exit codes, frame limits and the dump.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// How one run ended. status is the exit code, or -1 if the process didn't end by exiting; output
// holds everything it wrote to either stream.
struct RunResult {
    int status;
    std::string output;
};

// Runs the host through the shell and waits for it to finish. Quotes inside args therefore work as
// in a terminal: '' passes an empty argument, and a path with spaces has to be quoted by the
// caller.
RunResult Woodcutter(const std::string& args) {
    // Folding standard error into standard output lets a test search for a message without knowing
    // which stream carried it.
    std::string cmd = std::string(WOODCUTTER_BIN) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    // The pipe is drained before pclose, as a child blocked on a full pipe would never exit. buf
    // has no terminating zero, so the count n decides how much is appended.
    while (size_t n = fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    // pclose gives a wait status, not the exit code, which has to be unpacked. A run killed by a
    // signal becomes -1, a value outside the 0 to 255 of real exit codes.
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class HeadlessHostTest : public ::testing::Test {
protected:
    // The process id and test name keep test processes running side by side out of each other's
    // folders. Clearing first removes what an earlier process with the same id may have left by
    // dying before TearDown.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("wc-host-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Works only after a run that was given dir/dump.json as its --dump. A missing or malformed
    // file makes parse throw, so tests assert the exit status first to get the host's own output
    // in the failure.
    nlohmann::json ReadDump() {
        std::ifstream in(dir / "dump.json");
        return nlohmann::json::parse(in);
    }
    fs::path dir;
};

TEST_F(HeadlessHostTest, RunsTheAskedFramesAndDumpsTheWorld) {
    RunResult r = Woodcutter("--headless --frames 12 --seed 7 --scene Orvane_MainScene --data-dir " +
                             dir.string() + " --dump " + (dir / "dump.json").string());
    ASSERT_EQ(r.status, 0) << r.output;
    nlohmann::json d = ReadDump();
    EXPECT_EQ(d["frame"], 12);
    // An empty list must stop the test here: indexing [0] on a non-const json array would add a
    // null element instead of failing.
    ASSERT_FALSE(d["scenes"].empty());
    EXPECT_EQ(d["scenes"][0]["name"], "Orvane_MainScene");
    auto& objects = d["scenes"][0]["objects"];
    ASSERT_FALSE(objects.empty());
    EXPECT_TRUE(objects[0].contains("transform"));
    EXPECT_TRUE(objects[0].contains("components"));
    // A missing key reads as null on this non-const json, so its absence fails the type check.
    EXPECT_TRUE(d["preferences"].is_object());
    EXPECT_TRUE(d["saveFile"].is_object());
    // The records of what the run asked of sound and haptics (nothing, standing still at the
    // start; the game's own tests fill them).
    EXPECT_TRUE(d["sounds"].is_array());
    EXPECT_TRUE(d["haptics"].is_array());
    EXPECT_TRUE(fs::exists(dir / "prefs.db"));
}

TEST_F(HeadlessHostTest, WithoutASceneTheAppStartsFromItsFirstScene) {
    RunResult r = Woodcutter("--headless --frames 3 --seed 7 --data-dir " + dir.string() + " --dump " +
                             (dir / "dump.json").string());
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::string> names;
    const nlohmann::json dump = ReadDump();
    for (auto& scene : dump["scenes"])
        names.push_back(scene["name"]);
    EXPECT_NE(std::find(names.begin(), names.end(), "Orvane_StartScene"), names.end()) << r.output;
    // Three frames are 0.05 s of game time, less than the first scene's own 0.1 s wait, so the
    // game scene can't be loaded yet.
    EXPECT_EQ(std::find(names.begin(), names.end(), "Orvane_MainScene"), names.end()) << r.output;
}

// The start-up report the bench reads: once, when level 0 first plays, after the start-up's own
// waits in game time, with the wait beyond the frame clock part of the wall time.
TEST_F(HeadlessHostTest, ReportsWhenTheGameFirstBecomesPlayableWhenAsked) {
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the host opens it.
    std::ofstream(dir / "answer.txt") << "{\"t\": 0, \"alert\": \"positive\"}\n";
    // 200 frames are about 3.3 s of game time, room enough for the 1.0 s of start-up waits.
    const std::string args = "--headless --frames 200 --seed 1 --script " + (dir / "answer.txt").string() +
                             " --data-dir " + dir.string();
    ::setenv("WC_STARTUP_TIMING", "1", 1);
    // The child inherits the variable from this process, so it has to be set before the call and
    // cleared before the second run.
    RunResult r = Woodcutter(args);
    ::unsetenv("WC_STARTUP_TIMING");
    ASSERT_EQ(r.status, 0) << r.output;
    const size_t at = r.output.find("startup: playable ");
    ASSERT_NE(at, std::string::npos) << r.output;
    // Searching again from one character past the first match finds a second report, if there is
    // one.
    EXPECT_EQ(r.output.find("startup: playable ", at + 1), std::string::npos) << r.output;
    double ms = -1, game = -1, beyond = -1;
    int frame = -1;
    // sscanf counts converted fields, so 4 proves the wording up to the last number but not the
    // text after it.
    ASSERT_EQ(std::sscanf(r.output.c_str() + at,
                          "startup: playable %lf ms after process start (%lf s of game time, frame %d; "
                          "%lf ms beyond a 60 Hz frame clock)",
                          &ms, &game, &frame, &beyond),
              4)
        << r.output;
    // 0.1 s in the first scene, 0.2 s and 0.6 s in the second, 0.1 s in the game scene's load.
    EXPECT_GE(game, 1.0);
    // Adding 0.5 rounds to the nearest frame, since the printed seconds are themselves rounded:
    // 1.07 s gives 64.2, then 64.7, cut to 64.
    EXPECT_EQ(frame, static_cast<int>(game * 60 + 0.5));
    EXPECT_GE(beyond, 0);
    EXPECT_LE(beyond, ms);
    // Without the switch the host says nothing of it.
    fs::remove_all(dir / "prefs.db");
    r = Woodcutter(args);
    EXPECT_EQ(r.output.find("startup:"), std::string::npos) << r.output;
}

TEST_F(HeadlessHostTest, TheDumpRecordsEverySoundRequestAndHapticOfTheRunInOrder) {
    // The avatar walks from its spawn point to the first tree of level 0 and stops there: it
    // chops, and the wood flies into its backpack.
    std::ofstream(dir / "walk.jsonl") << "{\"t\": 0.5, \"press\": [640, 260]}\n"
                                         "{\"t\": 0.6, \"drag\": [660, 420], \"over\": 0.1}\n"
                                         "{\"t\": 3.8, \"release\": true}\n";
    // Ten seconds leave about six after the release at 3.8 s for the chopping and the flying wood.
    RunResult r =
        Woodcutter("--headless --seconds 10 --seed 3 --scene Orvane_MainScene --data-dir " + dir.string() +
                   " --script " + (dir / "walk.jsonl").string() + " --dump " + (dir / "dump.json").string());
    ASSERT_EQ(r.status, 0) << r.output;
    const nlohmann::json d = ReadDump();
    // Starting lastFrame at -1 lets a sound on frame 0 pass the order check.
    int chops = 0, collects = 0, lastFrame = -1;
    float lastPitch = 0;
    for (const auto& q : d["sounds"]) {
        // Equal frames are allowed, as several sounds may be asked for in one frame.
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
            // Pitches 1.01, 1.02, 1.03, 1.01 pass; 1.01 followed by 1.03 fails. COLLECT requests
            // with another outcome never reach this branch, so they don't move lastPitch.
            EXPECT_TRUE(std::abs(pitch - 1.01f) < 1e-4f || std::abs(pitch - (lastPitch + 0.01f)) < 1e-4f)
                << q;
            lastPitch = pitch;
        }
    }
    // Without these minimums an empty list would pass, because the checks in the loop would never
    // run.
    EXPECT_GE(chops, 2) << d["sounds"].dump();
    EXPECT_GE(collects, 2) << d["sounds"].dump();
    EXPECT_EQ(d["soundsTotal"], d["sounds"].size()) << "the whole run is in the dump";
    EXPECT_EQ(d["hapticsTotal"], d["haptics"].size());
    int taps = 0, light = 0;
    for (const auto& h : d["haptics"]) {
        // Records come in two shapes, told apart by this key. It is tested first because reading a
        // missing key from const json is not allowed.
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
    // 0.5 s at 60 frames a second is 30 frames, however long the run takes on the clock.
    EXPECT_EQ(ReadDump()["frame"], 30);
}

TEST_F(HeadlessHostTest, BadCommandLinesAndMissingScenesFailWithAMessage) {
    struct Case {
        std::string args;
        // 2 marks a refused command line, 1 a valid one whose run failed, here for want of the
        // scene.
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
        // EXPECT lets the remaining cases run after one fails.
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
        // A refused command line is one line, not the whole help.
        if (c.status == 2) {
            EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        }
    }
}

// Counts matches that don't overlap: "aa" occurs twice in "aaaa", at 0 and 2. what must not be
// empty, or the search would never move on.
size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

TEST_F(HeadlessHostTest, AFolderTheStoresCannotUsePlaysInMemoryAndSaysSoOncePerStore) {
    struct Case {
        // Also the name of the case's folder under dir, so it must be a valid file name.
        const char* name;
        // Spoils the place and returns the data folder to give the game.
        fs::path (*spoil)(const fs::path& root);
        // How many stores fall back to memory: both when the folder itself is a file, one when
        // just the preferences file is blocked.
        size_t storesInMemory;
    } cases[] = {
        {"a file given as the folder",
         [](const fs::path& root) {
             std::ofstream(root / "file") << "not a folder";
             return root / "file";
         },
         2},
        {"a folder where the preferences file should be",
         [](const fs::path& root) {
             // A directory holding the file's name can't be opened as a file, while the rest of
             // the data folder stays usable.
             fs::create_directories(root / "data" / "prefs.db");
             return root / "data";
         },
         1},
    };
    for (const Case& c : cases) {
        const fs::path root = dir / c.name;
        fs::create_directories(root);
        const fs::path data = c.spoil(root);
        // The single quotes are needed because the case names contain spaces. The dump goes to
        // root, as in the first case data is a file and can't hold it.
        RunResult r = Woodcutter("--headless --frames 240 --scene Orvane_MainScene --data-dir '" +
                                 data.string() + "' --dump '" + (root / "dump.json").string() + "'");
        ASSERT_EQ(r.status, 0) << c.name << "\n" << r.output;
        EXPECT_EQ(Occurrences(r.output, "nothing of this session will be kept"), c.storesInMemory)
            << c.name << "\n"
            << r.output;
        std::ifstream in(root / "dump.json");
        const nlohmann::json d = nlohmann::json::parse(in);
        EXPECT_EQ(d["frame"], 240) << c.name;
        // The session's values are there in play, though nothing keeps them.
        EXPECT_TRUE(d["preferences"].contains("TotalPlaytime")) << c.name << "\n" << d["preferences"].dump();
        EXPECT_TRUE(d["saveFile"].contains("player_data")) << c.name;
    }
    // The spoiled places are left as they were.
    std::ifstream file(dir / cases[0].name / "file");
    // The braces make the end iterator, so the whole file is compared and an appended byte would
    // show.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "not a folder");
    EXPECT_TRUE(fs::is_directory(dir / cases[1].name / "data" / "prefs.db"));
}

TEST_F(HeadlessHostTest, HelpAndVersionAnswerAndExit) {
    RunResult r = Woodcutter("--version");
    EXPECT_EQ(r.status, 0);
    // Exact equality also proves that nothing was written to standard error.
    EXPECT_EQ(r.output, "woodcutter 1.0.0\n");
    r = Woodcutter("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* option :
         {"--headless", "--frames", "--seconds", "--data-dir", "--seed", "--platform", "--scene", "--script",
          "--dump", "--screenshot", "--phone", "--help", "--version"})
        EXPECT_NE(r.output.find(option), std::string::npos) << option << "\n" << r.output;
}

} // namespace
