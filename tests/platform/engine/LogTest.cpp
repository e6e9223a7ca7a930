// The engine log: its on/off switches (all lines, the debug lines) and the capture that tests use.
#include <gtest/gtest.h>

#include "platform/engine/Log.h"

namespace {

using engine::Debug;
using engine::LogCapture;

// The switches and the sink are static, so a change made in one test reaches the next unless it is
// put back. This test turns logEnabled on again before its checks, and the line logged after that
// proves that writing resumes.
TEST(LogTest, SwitchOffDropsEveryLine) {
    LogCapture log;
    Debug::Log("chopped a tree");
    Debug::logEnabled = false;
    Debug::Log("dropped info");
    Debug::LogWarning("dropped warning");
    Debug::LogError("dropped error");
    Debug::logEnabled = true;
    Debug::LogError("boat left");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"chopped a tree", "boat left"}));
    EXPECT_TRUE(log.Contains("tree"));
    EXPECT_FALSE(log.Contains("dropped"));
}

TEST(LogTest, CapturesNestAndRestoreTheSinkBeforeThem) {
    LogCapture restore; // puts the usual sink back at the end
    std::vector<std::pair<Debug::Level, std::string>> seen;
    // Replaces the sink that restore installed, so seen receives only what no nested capture
    // takes.
    Debug::SetSink([&](Debug::Level l, std::string_view m) { seen.emplace_back(l, std::string(m)); });
    {
        LogCapture outer;
        {
            LogCapture inner;
            Debug::LogWarning("inner");
            EXPECT_EQ(inner.Count("inner"), 1u);
        }
        Debug::Log("outer");
        Debug::Log("outer again");
        // Count matches parts of a line, so "outer again" counts too.
        EXPECT_EQ(outer.Count("outer"), 2u);
        EXPECT_FALSE(outer.Contains("inner"));
    }
    // Both captures have ended, so this is the first line to reach seen.
    Debug::LogError("after");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, Debug::Level::Error);
    EXPECT_EQ(seen[0].second, "after");
}

TEST(LogTest, DebugLinesAreWrittenOnlyWhileTheirSwitchAndTheLogAreOn) {
    LogCapture restore;
    std::vector<std::pair<Debug::Level, std::string>> seen;
    Debug::SetSink([&](Debug::Level l, std::string_view m) { seen.emplace_back(l, std::string(m)); });
    // Asserted rather than expected: were it on already, "hidden" would be written and the rest
    // would prove nothing.
    ASSERT_FALSE(Debug::debugEnabled) << "off by default";
    Debug::LogDebug("hidden");
    Debug::debugEnabled = true;
    Debug::LogDebug("shown");
    Debug::logEnabled = false;
    Debug::LogDebug("hidden with the log off");
    Debug::logEnabled = true;
    Debug::debugEnabled = false;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, Debug::Level::Debug);
    EXPECT_EQ(seen[0].second, "shown");
}

} // namespace
