// Where the program finds the game's data: the override, the installed folder beside it, else
// the source tree's.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/DataRoot.h"

namespace {

namespace fs = std::filesystem;

// Builds small install trees in the test's temporary folder and checks which data folder
// FindDataRoot picks for a program path, an override and a source folder. A second test checks the
// path ExecutablePath reports for the running test program.
TEST(DataRoot, OverrideThenInstalledFolderThenSourceTree) {
    const fs::path root = fs::path(::testing::TempDir()) / "data_root_test";
    // An earlier run that stopped midway may have left files; a stray const.json could change
    // which folder is picked.
    fs::remove_all(root);
    const fs::path installed = root / "prefix" / "share" / "woodcutter" / "data";
    fs::create_directories(installed);
    fs::create_directories(root / "prefix" / "bin");
    fs::create_directories(root / "bare" / "bin");
    fs::create_directories(root / "half" / "share" / "woodcutter" / "data"); // no constants in it
    fs::create_directories(root / "half" / "bin");
    // This file is all that sets the prefix tree's data folder apart from the half tree's, which
    // is passed over. The temporary stream closes at the end of the statement, so the file is
    // complete before the look-ups.
    std::ofstream(installed / "const.json") << "{}";
    const fs::path source = "/src/woodcutter/data";
    struct Case {
        const char* what;
        fs::path executable;
        std::string override;
        fs::path want;
    } cases[] = {
        {"installed", root / "prefix" / "bin" / "woodcutter", "", installed},
        {"override first", root / "prefix" / "bin" / "woodcutter", "/elsewhere/data", "/elsewhere/data"},
        {"a build folder", root / "bare" / "bin" / "woodcutter", "", source},
        {"an empty share folder", root / "half" / "bin" / "woodcutter", "", source},
        {"no program path", "", "", source},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::FindDataRoot(c.executable, c.override, source), c.want) << c.what;
    fs::remove_all(root);
}

TEST(DataRoot, ThisProgramIsFound) {
    const fs::path exe = engine::ExecutablePath();
    EXPECT_TRUE(fs::exists(exe)) << exe;
    // Tied to the name of the built test program: renaming that means changing this.
    EXPECT_EQ(exe.filename(), "platform_host_tests");
}

} // namespace
