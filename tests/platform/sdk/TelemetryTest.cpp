#include "platform/sdk/Telemetry.h"

#include <thread>

#include <gtest/gtest.h>

#include "platform/sdk/JsonLines.h"
#include "tests/platform/sdk/SdkTestSupport.h"

namespace {

using sdk::JsonLines;

TEST(JsonLinesTest, EachRecordIsOneLineInTheOrderSentAndEachSdkHasItsFile) {
    sdktest::SdkFolder folder("lines");
    sdk::EventAnalytics::ReportEvent("level_start", {{"level", 0}});
    sdk::GameAnalytics::NewProgressionEvent(sdk::GAProgressionStatus::Start, "world1", "stage1", "0");
    sdk::EventAnalytics::ReportEvent("tutorial", {{"step_name", "a b\nc"}, {"level", 0}});
    auto events = JsonLines::Read(sdk::EventAnalytics::kFile);
    ASSERT_EQ(events.size(), 2u); // the text's line break stays inside its JSON line
    EXPECT_EQ(events[0]["event"], "level_start");
    EXPECT_EQ(events[1]["params"]["step_name"], "a b\nc");
    auto ga = JsonLines::Read(sdk::GameAnalytics::kFile);
    ASSERT_EQ(ga.size(), 1u);
    EXPECT_EQ(ga[0]["status"], "Start");
}

TEST(JsonLinesTest, WithoutAFolderNothingIsWritten) {
    JsonLines::SetFolder({});
    sdk::EventAnalytics::ReportEvent("lost", {});
    JsonLines::Flush();
    EXPECT_TRUE(JsonLines::Read(sdk::EventAnalytics::kFile).empty());
}

TEST(JsonLinesTest, LinesFromSeveralThreadsAreWholeAndAllThere) {
    sdktest::SdkFolder folder("threads");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                sdk::CrashReport::CaptureMessage("m" + std::to_string(t * 1000 + i));
        });
    for (auto& th : threads)
        th.join();
    auto lines = JsonLines::Read(sdk::CrashReport::kFile);
    ASSERT_EQ(lines.size(), 800u);
    for (const auto& l : lines)
        ASSERT_FALSE(l.is_discarded());
}

TEST(CrashReportTest, TheScopeGoesWithEveryLaterReportAndOwnExtrasWin) {
    sdktest::SdkFolder folder("crash");
    sdk::CrashReport::ResetForTests();
    sdk::CrashReport::CaptureMessage("before");
    sdk::CrashReport::SetTag("android_id_md5", "dev");
    sdk::CrashReport::SetExtra("android_id_md5", "dev");
    sdk::CrashReport::CaptureException("boom", {{"install_url", "u"}, {"android_id_md5", "own"}});
    auto lines = JsonLines::Read(sdk::CrashReport::kFile);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0]["tags"].empty());
    EXPECT_EQ(lines[1]["kind"], "exception");
    EXPECT_EQ(lines[1]["tags"]["android_id_md5"], "dev");
    EXPECT_EQ(lines[1]["extras"]["install_url"], "u");
    EXPECT_EQ(lines[1]["extras"]["android_id_md5"], "own");
    sdk::CrashReport::ResetForTests();
}

TEST(SocialSdkTest, InitialisationCompletesOnTheNextDispatcherTick) {
    sdktest::SdkFolder folder("social");
    sdk::SocialSdk::ResetForTests();
    bool done = false;
    sdk::SocialSdk::Init([&] { done = sdk::SocialSdk::IsInitialized(); }, nullptr);
    EXPECT_FALSE(done);
    engine::MainThreadDispatcher::Tick();
    EXPECT_TRUE(done);
    sdk::SocialSdk::ResetForTests();
}

} // namespace
