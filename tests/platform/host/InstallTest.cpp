// make install into a folder of its own: the game, its data, the desktop entry and its icon,
// and an installed game that plays from its installed data.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Install, PutsTheGameItsDataAndItsDesktopEntryUnderThePrefix) {
    const fs::path prefix = fs::path(::testing::TempDir()) / "woodcutter_install";
    fs::remove_all(prefix);
    ASSERT_EQ(Shell(std::string("'") + WC_CMAKE + "' --install '" + WC_BUILD_DIR + "' --prefix '" +
                    prefix.string() + "' > '" + (prefix.string() + ".log") + "' 2>&1"),
              0)
        << Read(prefix.string() + ".log");

    const fs::path game = prefix / "bin" / "woodcutter";
    const fs::path data = prefix / "share" / "woodcutter" / "data";
    EXPECT_TRUE(fs::is_regular_file(game));
    EXPECT_TRUE(fs::is_regular_file(data / "const.json"));
    EXPECT_TRUE(fs::is_regular_file(data / "scenes" / "Orvane_MainScene.json"));
    const std::string entry = Read(prefix / "share" / "applications" / "woodcutter.desktop");
    for (const char* line :
         {"[Desktop Entry]", "Type=Application", "Name=Woodcutter", "Exec=woodcutter", "Icon=woodcutter"})
        EXPECT_NE(entry.find(line), std::string::npos) << line << "\n" << entry;
    const std::string icon =
        Read(prefix / "share" / "icons" / "hicolor" / "128x128" / "apps" / "woodcutter.png");
    EXPECT_EQ(icon.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    // A scene only the installed data holds: the installed game plays it, from any folder, so
    // it reads the data beside it and not the source tree's.
    fs::copy_file(data / "scenes" / "Orvane_MainScene.json", data / "scenes" / "InstalledOnly.json");
    const std::string player = (prefix / "player").string();
    const std::string args = " --headless --frames 5 --scene InstalledOnly --data-dir '" + player + "' > '" +
                             (prefix / "run.log").string() + "' 2>&1";
    EXPECT_EQ(Shell("cd / && env -u WOODCUTTER_DATA '" + game.string() + "'" + args), 0)
        << Read(prefix / "run.log");
    EXPECT_NE(Shell("cd / && env -u WOODCUTTER_DATA '" + std::string(WOODCUTTER_BIN) + "'" + args), 0)
        << "the build folder's game has no such scene";
    fs::remove_all(prefix);
    fs::remove(prefix.string() + ".log");
}

} // namespace
