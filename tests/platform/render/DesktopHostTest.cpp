// The game's program with the desktop host: the window under a virtual display, screenshots
// without any display, and the message when no window can open.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/render/ImageFile.h"

namespace {

namespace fs = std::filesystem;

// The code is -1 when the program could not be started or did not exit normally, for example after
// a signal. Real exit codes are 0 to 255, so the two cannot be confused.
struct RunResult {
    int code = -1;
    std::string output; // stdout and stderr
};

// Runs the game from the source folder (so it finds data/) with `env` before it.
RunResult RunGame(const std::string& env, const std::string& args) {
    // The env text lands among the arguments of the env command, so it may hold both -u NAME and
    // NAME=value. WOODCUTTER_DATA is removed so that a setting of the calling shell does not reach
    // the game.
    const std::string cmd = std::string("cd '") + WC_SOURCE_DIR + "' && env -u WOODCUTTER_DATA " + env +
                            " '" + WOODCUTTER_BIN + "' " + args + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n = 0;
    // Reads to the end before pclose; a program that fills the pipe would otherwise wait for a
    // reader. The length is passed along because the output has no terminating zero.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.output.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Each test gets a folder named after itself, so tests running side by side do not share saved
// data or pictures. It is emptied at the start, and what a run leaves can be looked at afterwards.
class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ =
            fs::path(::testing::TempDir()) /
            ("desktop_host_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    std::string Data() const { return "--data-dir '" + (dir_ / "data").string() + "'"; }
    fs::path dir_;
};

// Options for env, to go before the program: with both variables gone neither X11 nor Wayland can
// be found, even on a desktop machine.
const std::string kNoDisplay = "-u DISPLAY -u WAYLAND_DISPLAY";

TEST_F(DesktopHostTest, WithoutADisplaySaysSoAndHowToTakeAScreenshot) {
    const RunResult r = RunGame(kNoDisplay, Data() + " --frames 5");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("woodcutter --screenshot shot.png --frames 120"), std::string::npos) << r.output;
}

// The phone flag and the android platform both give the upright 720 x 1560 picture; without a flag
// and with --headless it is 1280 x 720.
TEST_F(DesktopHostTest, ScreenshotsNeedNoDisplayAndTakeTheWindowsSize) {
    struct Case {
        std::string args;
        int width, height;
    };
    for (const Case& c : {Case{"", 1280, 720}, Case{"--phone", 720, 1560},
                          Case{"--platform android", 720, 1560}, Case{"--headless", 1280, 720}}) {
        const std::string shot = (dir_ / "shot.png").string();
        // A picture left by the case before would otherwise hide a run that wrote none.
        fs::remove(shot);
        const RunResult r =
            RunGame(kNoDisplay, Data() + " " + c.args + " --screenshot '" + shot + "' --frames 3 --seed 1");
        ASSERT_EQ(r.code, 0) << c.args << "\n" << r.output;
        // Screenshots play into the null device: no sound card, no SDL audio.
        EXPECT_EQ(r.output.find("Audio: "), std::string::npos) << c.args << "\n" << r.output;
        engine::render::ImageRgba img;
        ASSERT_TRUE(engine::render::ReadImage(shot, img)) << c.args;
        EXPECT_EQ(img.width, c.width) << c.args;
        EXPECT_EQ(img.height, c.height) << c.args;
    }
}

// Two runs with the same seed and frame count must give the same file byte for byte, so neither
// wall-clock time nor chance may reach the picture.
TEST_F(DesktopHostTest, ScreenshotsRepeatExactly) {
    const std::string a = (dir_ / "a.png").string(), b = (dir_ / "b.png").string();
    ASSERT_EQ(RunGame(kNoDisplay, Data() + " --screenshot '" + a + "' --frames 20 --seed 7").code, 0);
    ASSERT_EQ(RunGame(kNoDisplay, Data() + " --screenshot '" + b + "' --frames 20 --seed 7").code, 0);
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    const std::string da((std::istreambuf_iterator<char>(fa)), {}),
        db((std::istreambuf_iterator<char>(fb)), {});
    // Two missing files would both read as empty and compare equal.
    EXPECT_FALSE(da.empty());
    EXPECT_EQ(da, db);
}

TEST_F(DesktopHostTest, AScreenshotThatCannotBeWrittenFails) {
    const RunResult r = RunGame(kNoDisplay, Data() + " --screenshot /nonexistent-folder/shot.png --frames 1");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("cannot write"), std::string::npos) << r.output;
}

TEST_F(DesktopHostTest, ReportsTheTimeToTheFirstFrameWhenAsked) {
    const std::string shot = (dir_ / "shot.png").string();
    RunResult r =
        RunGame(kNoDisplay + " WC_STARTUP_TIMING=1", Data() + " --screenshot '" + shot + "' --frames 2");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("startup: first frame drawn "), std::string::npos) << r.output;
    // The second run lacks the variable and must not print the line, so the timing stays off
    // unless asked for.
    r = RunGame(kNoDisplay, Data() + " --screenshot '" + shot + "' --frames 2");
    EXPECT_EQ(r.output.find("startup:"), std::string::npos) << r.output;
}

// The shell's own lookup is used; only its exit status counts, and its output is thrown away.
bool HaveXvfb() {
    return std::system("command -v xvfb-run > /dev/null 2>&1") == 0;
}

// The game window opens on a virtual display, plays a short input script and exits cleanly.
TEST_F(DesktopHostTest, WindowPlaysAScriptUnderAVirtualDisplayAndExits) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path script = dir_ / "input.txt";
    // One JSON object per line, with t in seconds: press, drag for 0.8 s, release, then a key. The
    // last event comes at 2.0 s, inside the 3 seconds the game is given.
    std::ofstream(script) << "{\"t\": 0.3, \"press\": [640, 360]}\n"
                             "{\"t\": 0.5, \"drag\": [800, 460], \"over\": 0.8}\n"
                             "{\"t\": 1.5, \"release\": true}\n"
                             "{\"t\": 2.0, \"key\": \"Space\"}\n";
    for (const std::string extra : {"", "--phone"}) {
        // The -a option lets xvfb-run pick a free display number, so parallel runs do not collide.
        // The screen of 1920 x 1080 is wider than both windows, though the phone's is taller.
        const std::string cmd =
            std::string("cd '") + WC_SOURCE_DIR +
            "' && env -u WOODCUTTER_DATA -u WAYLAND_DISPLAY xvfb-run -a -s '-screen 0 1920x1080x24' '" +
            WOODCUTTER_BIN + "' " + Data() + " " + extra + " --script '" + script.string() +
            "' --seconds 3 > '" + (dir_ / "log.txt").string() + "' 2>&1";
        const int status = std::system(cmd.c_str());
        std::ifstream log(dir_ / "log.txt");
        const std::string text((std::istreambuf_iterator<char>(log)), {});
        // Checked first because the exit status has no meaning if the command was ended by a
        // signal.
        ASSERT_TRUE(WIFEXITED(status)) << text;
        EXPECT_EQ(WEXITSTATUS(status), 0) << extra << "\n" << text;
        // The window opens its sound output, a silent one where the machine has no sound card.
        EXPECT_NE(text.find("Audio: "), std::string::npos) << extra << "\n" << text;
        // ...said in one line of its own, without the sound library's complaints around it.
        EXPECT_EQ(text.find("ALSA lib"), std::string::npos) << extra << "\n" << text;
        EXPECT_EQ(text.find("warning: Audio"), std::string::npos) << extra << "\n" << text;
        // The first and the last place found are the same only if the text occurs exactly once.
        EXPECT_EQ(text.find("Audio: "), text.rfind("Audio: ")) << extra << "\n" << text;
    }
}

} // namespace
