/*
 * Checks that debug lines reach the log only once a static switch is on, while info lines reach it
 * with no switch touched. Each test captures the log and compares the lines written.
 */
#include "framework/base/Logs.h"

#include "platform/engine/Log.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace frameworktest {
namespace {

using Orvane::Logs;

class LogsTest : public FrameworkTest {};

TEST_F(LogsTest, DebugLogsWriteNothingUntilStartUpSetsTheSwitch) {
    LogCapture log;
    EXPECT_FALSE(Logs::DEBUG);
    Logs::D("extra line");
    EXPECT_TRUE(log.lines.empty());

    Logs::DEBUG = true;
    Logs::D("extra line");
    EXPECT_EQ(log.lines, std::vector<std::string>{"extra line"});
}

TEST_F(LogsTest, InfoLogsWriteAlways) {
    LogCapture log;
    Logs::I("always");
    EXPECT_EQ(log.lines, std::vector<std::string>{"always"});
}

} // namespace
} // namespace frameworktest
