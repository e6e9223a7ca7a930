/*
 * Runs the platform queries of PlatformUtils against a table of platform names and expected
 * answers. Each row becomes a test of its own, which writes the name into the global
 * Application::platform and then compares six queries with the row's flags. Because that name is
 * shared by the whole process, the fixture puts the old one back after each row.
 */
#include "framework/base/PlatformUtils.h"

#include <ostream>

#include "platform/engine/Camera.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace frameworktest {
namespace {

using Orvane::PlatformUtils;

struct PlatformCase {
    const char* platform;
    bool windows, mac, desktop, editor, android, apple;
};

// GoogleTest finds this overload through the namespace of PlatformCase and uses it to show the
// parameter in its messages, so a failing row appears by its platform name instead of as raw
// bytes.
void PrintTo(const PlatformCase& c, std::ostream* os) {
    *os << c.platform;
}

class PlatformUtilsTest : public FrameworkTest, public ::testing::WithParamInterface<PlatformCase> {
protected:
    void TearDown() override {
        Application::platform = saved_;
        FrameworkTest::TearDown();
    }
    // Copied when the fixture is constructed, which is before the test body overwrites the global;
    // TearDown relies on that order.
    std::string saved_ = Application::platform;
};

TEST_P(PlatformUtilsTest, TestsFollowTheHostsPlatformName) {
    const PlatformCase& c = GetParam();
    Application::platform = c.platform;
    EXPECT_EQ(PlatformUtils::isWindows(), c.windows);
    EXPECT_EQ(PlatformUtils::isMac(), c.mac);
    EXPECT_EQ(PlatformUtils::isDesktopPlatform(), c.desktop);
    EXPECT_EQ(PlatformUtils::IsEditorPlatform(), c.editor);
    EXPECT_EQ(PlatformUtils::isAndroid(), c.android);
    EXPECT_EQ(PlatformUtils::isApple(), c.apple);
}

// The Linux desktop player counts as a desktop build but is neither Windows nor macOS; the Linux
// editor platform (`--platform editor`) is a desktop and an editor alike.
INSTANTIATE_TEST_SUITE_P(
    Platforms, PlatformUtilsTest,
    ::testing::Values(PlatformCase{"WindowsPlayer", true, false, true, false, false, false},
                      PlatformCase{"WindowsEditor", true, false, true, true, false, false},
                      PlatformCase{"OSXPlayer", false, true, true, false, false, false},
                      PlatformCase{"OSXEditor", false, true, true, true, false, false},
                      PlatformCase{"LinuxPlayer", false, false, true, false, false, false},
                      PlatformCase{"LinuxEditor", false, false, true, true, false, false},
                      PlatformCase{"Android", false, false, false, false, true, false},
                      PlatformCase{"IPhonePlayer", false, false, false, false, false, true},
                      PlatformCase{"WebGLPlayer", false, false, false, false, false, false}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.platform); });

} // namespace
} // namespace frameworktest
