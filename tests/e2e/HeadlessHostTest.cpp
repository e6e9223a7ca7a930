// The headless host as a person or a script runs it: exit codes, frame limits and the dump.
#include <algorithm>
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
    EXPECT_TRUE(fs::exists(dir / "prefs.db"));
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

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

TEST_F(HeadlessHostTest, AFolderTheStoresCannotUsePlaysInMemoryAndSaysSoOncePerStore) {
    struct Case {
        const char* name;
        // Spoils the place and returns the data folder to give the game.
        fs::path (*spoil)(const fs::path& root);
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
             fs::create_directories(root / "data" / "prefs.db");
             return root / "data";
         },
         1},
    };
    for (const Case& c : cases) {
        const fs::path root = dir / c.name;
        fs::create_directories(root);
        const fs::path data = c.spoil(root);
        RunResult r = Woodcutter("--headless --frames 240 --data-dir '" + data.string() + "' --dump '" +
                                 (root / "dump.json").string() + "'");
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
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "not a folder");
    EXPECT_TRUE(fs::is_directory(dir / cases[1].name / "data" / "prefs.db"));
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
