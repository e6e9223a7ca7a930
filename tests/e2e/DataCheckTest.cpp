// The game's program on broken data it cannot run without (the constants, a level template, the
// tree or the stone template): one line naming the file, the object and the field, and exit
// status 1 before the first frame, as for a broken scene.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The outcome of one finished run. `status` is the exit status, or -1 when the program ended
// without exiting normally; `output` holds what it wrote to both standard streams.
struct RunResult {
    int status;
    std::string output;
};

// Runs the game to its end through the shell and collects its output. WOODCUTTER_DATA is set for
// this one command; the single quotes let the data path hold spaces, while `args` goes in unquoted
// so that the shell splits it into separate options.
RunResult Woodcutter(const fs::path& dataRoot, const std::string& args) {
    const std::string cmd =
        "WOODCUTTER_DATA='" + dataRoot.string() + "' " + std::string(WOODCUTTER_BIN) + " " + args + " 2>&1";
    // popen reads standard output alone, so the 2>&1 above is what brings the error stream into
    // `out`.
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    // Reads until the program closes its end. Stopping early could leave it blocked on a full pipe
    // or ended by a signal on its next write, and the status would then be wrong.
    while (size_t n = fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    const int status = pclose(p);
    // pclose gives a wait status, not an exit code. A run killed by a signal becomes -1, so a
    // crash cannot pass for the expected exit status 1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}
// The stream is a temporary, closed at the end of the statement, so the whole text is on disk
// before the game starts.
void WriteJson(const fs::path& file, const json& j) {
    std::ofstream(file) << j.dump(1);
}

// One way to break the data. `name` is also the case's folder under the scratch folder, so it must
// be unique and usable as a path.
struct Case {
    const char* name;
    const char* file; // under the data folder
    // Breaks the file's JSON; when null, `text` is appended to the file as it is instead.
    std::function<void(json&)> edit;
    const char* text;
    // What the one line says after the data folder: the file, the object and the field.
    std::string message;
};

class DataCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart; the removal clears
        // what an earlier process with the same id may have left.
        dir = fs::temp_directory_path() / ("wc-data-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // A copy of the game's data with one file broken, and a data folder of the player's.
    fs::path BrokenData(const Case& c) {
        const fs::path root = dir / c.name / "data";
        // Only the parent is made here: the recursive copy creates `root` itself, but no missing
        // folders above it.
        fs::create_directories(root.parent_path());
        fs::copy(fs::path(WC_SOURCE_DIR) / "data", root, fs::copy_options::recursive);
        const fs::path file = root / c.file;
        if (c.edit) {
            json j = ReadJson(file);
            // On a json that can be changed, operator[] adds an absent key instead of failing, so
            // an edit must spell its keys exactly as the data file does.
            c.edit(j);
            WriteJson(file, j);
        } else {
            std::ofstream(file, std::ios::app) << c.text;
        }
        return root;
    }
    fs::path dir;
};

TEST_F(DataCheckTest, DataTheGameCannotRunWithoutEndsTheStartWithOneLineNamingFileObjectAndField) {
    const Case cases[] = {
        {"const-json", "const.json", nullptr, "}", "const.json: not valid JSON"},
        {"ground-colours", "const.json", [](json& j) { j["colors"]["ground"].erase(2); }, nullptr,
         "const.json: object \"colors\": field \"Constants.Colors.ground\": holds 2 colours; the levels need "
         "one per tier of "
         "trees and stones, 3"},
        {"water-colours", "const.json", [](json& j) { j["colors"]["water"] = json::array(); }, nullptr,
         "const.json: object \"colors\": field \"Constants.Colors.water\": holds 0 colours"},
        {"mine-missing", "const.json", [](json& j) { j["prefabs"]["level2"] = nullptr; }, nullptr,
         "const.json: object \"prefabs\": field \"Constants.Prefabs.level2\": names no template"},
        {"stone-missing", "const.json", [](json& j) { j["prefabs"].erase("stonePrefab"); }, nullptr,
         "const.json: object \"prefabs\": field \"Constants.Prefabs.stonePrefab\": names no template"},
        {"tree-is-a-stone", "const.json", [](json& j) { j["prefabs"]["treePrefab"] = "templates/Stone"; },
         nullptr,
         "const.json: object \"prefabs\": field \"Constants.Prefabs.treePrefab\": \"templates/Stone\" has no "
         "Tree component at "
         "its "
         "root"},
        {"no-such-forest", "const.json", [](json& j) { j["prefabs"]["level1"] = "templates/NoSuchLevel"; },
         nullptr,
         "const.json: object \"prefabs\": field \"Constants.Prefabs.level1\": template "
         "\"templates/NoSuchLevel\" has no file"},
        // The forest's mill workers' trees are the first copies of the tree the game builds.
        {"tree-field", "templates/Tree.json", [](json& j) { j["components"][1]["shakeTransform"] = 5; },
         nullptr,
         "templates/LevelForest.json: object \"LevelForest/LumberMill/MillA/W0Tree\": field \"template\": "
         "nested template failed: "},
        {"stone-field", "templates/Stone.json", [](json& j) { j["components"][1]["HP"] = "five"; }, nullptr,
         "templates/Stone.json: object \"Stone\": field \"Stone.HP\": expected a number"},
        {"mine-field", "templates/LevelMine.json",
         [](json& j) {
             // The indexes go by position: child 3 is FenceLook0 and its child 1 is Post1, as the
             // expected message says. Reordering the children in LevelMine.json means changing
             // them here too.
             j["children"][3]["children"][1]["components"][0]["sharedMaterials"][0] = "material:no_such";
         },
         nullptr,
         "templates/LevelMine.json: object \"LevelMine/FenceLook0/Post1\": field "
         "\"MeshRenderer.sharedMaterials[0]\": nothing answers \"material:no_such\""},
        {"forest-json", "templates/LevelForest.json", nullptr, ",",
         "templates/LevelForest.json: not valid JSON"},
    };
    // The checks are EXPECTs, so one failing case does not hide the ones after it.
    for (const Case& c : cases) {
        const fs::path root = BrokenData(c);
        const RunResult r =
            Woodcutter(root, "--headless --frames 30 --data-dir " + (dir / c.name / "player").string());
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.output;
        // rfind from position 0 can match only at the start, so this is a prefix test. A case may
        // therefore stop short of the line's end, as "tree-field" does after "nested template
        // failed: ".
        EXPECT_EQ(r.output.rfind("woodcutter: " + root.string() + "/" + c.message, 0), 0u) << c.name << "\n"
                                                                                           << r.output;
        // Both streams are counted together, so a further log line on either one fails the case,
        // as does a message without its newline.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << c.name << "\n" << r.output;
        // Here the broken file is nested in another template: the line starts with
        // LevelForest.json, and the cause in Tree.json is looked for further along.
        if (std::string(c.name) == "tree-field") {
            EXPECT_NE(r.output.find("templates/Tree.json: object \"Tree\": field \"Tree.shakeTransform\": "
                                    "expected a reference text"),
                      std::string::npos)
                << r.output;
        }
    }
}

// The counterpart of the broken cases: the same kind of copy and the same options with nothing
// edited must exit with 0, which shows that the failures above come from the edits.
TEST_F(DataCheckTest, TheGamesOwnDataStartsAndPlays) {
    const fs::path root = dir / "whole" / "data";
    fs::create_directories(root.parent_path());
    fs::copy(fs::path(WC_SOURCE_DIR) / "data", root, fs::copy_options::recursive);
    const RunResult r =
        Woodcutter(root, "--headless --frames 30 --data-dir " + (dir / "whole" / "player").string());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("error"), std::string::npos) << r.output;
}

} // namespace
