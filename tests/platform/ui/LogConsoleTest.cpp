/*
 * Engine log calls and direct Record calls feed the console's line buffer, and its window is
 * opened and closed by direct calls and by method name. The buffer and its limit are static,
 * shared by all consoles and tests, so the fixture resets them on both sides of each test.
 */
#include "platform/ui/LogConsole.h"

#include "tests/platform/ui/UiTestSupport.h"

namespace {

using engine::LogConsole;

class LogConsoleTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        LogConsole::Clear();
        LogConsole::maxLines = 500;
    }
    void TearDown() override {
        LogConsole::Clear();
        LogConsole::maxLines = 500;
        UiTest::TearDown();
    }
};

TEST_F(LogConsoleTest, KeepsTheLatestEngineLogLines) {
    engine::GameObject* g =
        Build({{"name", "Console"}, {"components", uitest::json::array({{{"type", "LogConsole"}}})}});
    ASSERT_NE(g->GetComponent<LogConsole>(), nullptr);
    // The count of two below also requires that building the console logs nothing, since the
    // buffer was emptied in SetUp.
    engine::Debug::Log("Preinitializing values");
    engine::Debug::LogWarning("careful");
    ASSERT_EQ(LogConsole::Lines().size(), 2u);
    EXPECT_EQ(LogConsole::Lines()[0].text, "Preinitializing values");
    EXPECT_EQ(LogConsole::Lines()[1].level, engine::Debug::Level::Warning);
    LogConsole::maxLines = 3;
    for (int i = 0; i < 5; ++i)
        LogConsole::Record(engine::Debug::Level::Info, "line " + std::to_string(i));
    ASSERT_EQ(LogConsole::Lines().size(), 3u);
    EXPECT_EQ(LogConsole::Lines().front().text, "line 2");
    EXPECT_EQ(LogConsole::Lines().back().text, "line 4");
}

TEST_F(LogConsoleTest, OpensAndClosesFromCodeAndData) {
    engine::GameObject* g =
        Build({{"name", "Console"}, {"components", uitest::json::array({{{"type", "LogConsole"}}})}});
    auto* console = g->GetComponent<LogConsole>();
    EXPECT_FALSE(console->IsVisible());
    console->Show();
    EXPECT_TRUE(console->IsVisible());
    // Scene data calls methods by name with a JSON argument list, empty here. The result tells
    // whether the call was made.
    EXPECT_TRUE(engine::InvokeMethod(*console, "Toggle", uitest::json::array()));
    EXPECT_FALSE(console->IsVisible());
    EXPECT_TRUE(engine::InvokeMethod(*console, "Show", uitest::json::array()));
    console->Hide();
    EXPECT_FALSE(console->IsVisible());
}

} // namespace
