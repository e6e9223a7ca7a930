/*
 * Checks what the telemetry senders leave on disk, in places down to the byte. Senders hand
 * records to JsonLines, which writes one JSON line per record into a file of the current folder;
 * tests then call Read for parsed lines, or Flush and read the raw file. SdkFolder sets that
 * folder for a test and unsets it at the end, so it must stay in scope while lines are checked.
 * The JsonWriter tests need no file: they compare text made in memory with the JSON library's own.
 */
#include "platform/sdk/Telemetry.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/sdk/JsonLines.h"
#include "tests/platform/sdk/SdkTestSupport.h"

namespace {

using sdk::JsonLines;

TEST(JsonLinesTest, EachRecordIsOneLineInTheOrderSentAndEachSdkHasItsFile) {
    sdktest::SdkFolder folder("lines");
    sdk::EventAnalytics::ReportEvent("level_start", {{"level", 0}});
    // Sent between two records of the other SDK, yet it must turn up only in its own file: two
    // lines there, one here.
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

// The files are read by the SDKs' own uploaders, so their bytes are fixed: compact JSON, members in
// the order sent, numbers as the JSON library writes them, bytes that are not UTF-8 replaced.
TEST(JsonLinesTest, EachLineIsTheRecordsCompactTextByteForByte) {
    sdktest::SdkFolder folder("bytes");
    struct Case {
        sdk::Params record;
        const char* line;
    };
    const Case cases[] = {
        {{{"event", "tutorial"}, {"params", {{"step_name", "drop_wood_1"}, {"level", 3}}}},
         R"({"event":"tutorial","params":{"step_name":"drop_wood_1","level":3}})"},
        {{{"b", 0.0125}, {"a", 1e-05}, {"c", 100.0}, {"d", 1e+20}, {"e", -0.5}, {"f", 123456789.125}},
         R"({"b":0.0125,"a":1e-05,"c":100.0,"d":1e+20,"e":-0.5,"f":123456789.125})"},
        {{{"n", nullptr}, {"t", true}, {"o", sdk::Params::object()}, {"l", {1, "x"}}},
         R"({"n":null,"t":true,"o":{},"l":[1,"x"]})"},
        {{{"text", "a \"b\"\\\n\t\x01 \xc3\xa9 /"}},
         "{\"text\":\"a \\\"b\\\"\\\\\\n\\t\\u0001 \xc3\xa9 /\"}"},
        {{{"bad", std::string("ok\xff\xc3")}}, "{\"bad\":\"ok\xef\xbf\xbd\xef\xbf\xbd\"}"},
    };
    // Gathers all lines, each with its line break, so one comparison also covers the order and the
    // end of the file.
    std::string expected;
    for (const auto& c : cases) {
        sdk::JsonLines::Append("bytes.jsonl", c.record);
        expected += std::string(c.line) + "\n";
    }
    sdk::JsonLines::Flush();
    std::ifstream in(folder.path() / "bytes.jsonl", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), expected);
}

// Lines of several files, queued in one go, each reach their own file in the order sent; lines
// queued before the folder changes stay in the folder they were sent to.
TEST(JsonLinesTest, InterleavedFilesKeepTheirOrderAndTheirFolder) {
    sdktest::SdkFolder first("first");
    const auto firstPath = first.path();
    // Every third record goes to a.jsonl, so the two files alternate in the queue and the writer
    // has to sort the lines out.
    for (int i = 0; i < 300; ++i)
        sdk::JsonLines::Append(i % 3 == 0 ? "a.jsonl" : "b.jsonl", {{"i", i}});
    // Changes the folder without a flush, so lines may still be queued for the first one. `first`
    // stays in scope on purpose: its destructor would remove the files that are read below.
    sdktest::SdkFolder second("second");
    sdk::JsonLines::Append("a.jsonl", {{"i", -1}});
    auto readIn = [](const std::filesystem::path& file) {
        std::vector<int> out;
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line))
            out.push_back(nlohmann::json::parse(line)["i"].get<int>());
        return out;
    };
    sdk::JsonLines::Flush();
    std::vector<int> a, b;
    // Rebuilds the split made above: a gets 0, 3, 6 up to 297, which is 100 numbers, and b the
    // other 200 in rising order.
    for (int i = 0; i < 300; ++i)
        (i % 3 == 0 ? a : b).push_back(i);
    EXPECT_EQ(readIn(firstPath / "a.jsonl"), a);
    EXPECT_EQ(readIn(firstPath / "b.jsonl"), b);
    EXPECT_EQ(readIn(second.path() / "a.jsonl"), std::vector<int>{-1});
    // Nothing was sent to b.jsonl after the change, so not even an empty file may appear in the
    // second folder.
    EXPECT_FALSE(std::filesystem::exists(second.path() / "b.jsonl"));
}

TEST(JsonLinesTest, WithoutAFolderNothingIsWritten) {
    JsonLines::SetFolder({});
    sdk::EventAnalytics::ReportEvent("lost", {});
    JsonLines::Flush();
    // Read must answer with an empty list when no folder is set, not fail.
    EXPECT_TRUE(JsonLines::Read(sdk::EventAnalytics::kFile).empty());
}

TEST(JsonLinesTest, LinesFromSeveralThreadsAreWholeAndAllThere) {
    sdktest::SdkFolder folder("threads");
    std::vector<std::thread> threads;
    // Four threads send 200 messages each, 800 in all. Thread 2, for example, sends m2000 to
    // m2199, so no two texts are alike.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                sdk::CrashReport::CaptureMessage("m" + std::to_string(t * 1000 + i));
        });
    for (auto& th : threads)
        th.join();
    // No Flush comes before this, so Read itself must see everything the joined threads have sent.
    auto lines = JsonLines::Read(sdk::CrashReport::kFile);
    ASSERT_EQ(lines.size(), 800u);
    // A discarded value is how the JSON library marks text it could not parse, which is what two
    // lines mixed into each other would give.
    for (const auto& l : lines)
        ASSERT_FALSE(l.is_discarded());
}

// Lines written in place must be the very bytes the JSON library writes for the same record,
// wherever the writer takes its short way (plain texts, whole numbers) and wherever it does not.
TEST(JsonWriterTest, WritesTheLibrarysCompactTextByteForByte) {
    using W = sdk::JsonWriter;
    // `write` adds the members through the writer, and `record` holds the same members for the
    // library. Both must list them in the same order.
    struct Case {
        const char* name;
        std::function<void(W&)> write;
        sdk::Params record;
    };
    // JSON has no form for these two; the library writes null for them, and the writer has to do
    // the same.
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"plain texts and whole numbers",
         [](W& w) {
             // 1 << 40 is 1099511627776, too big for 32 bits, so it shows that Int keeps the full
             // width.
             w.Key("step_name").String("drop_wood_1").Key("level").Int(-3).Key("big").Int(1LL << 40);
         },
         {{"step_name", "drop_wood_1"}, {"level", -3}, {"big", 1LL << 40}}},
        {"texts to escape",
         [](W& w) { w.Key("t").String("a \"b\"\\\n\t\x01\x1f\x7f \xc3\xa9 /").Key("k\"ey").String(""); },
         {{"t", "a \"b\"\\\n\t\x01\x1f\x7f \xc3\xa9 /"}, {"k\"ey", ""}}},
        {"the edges of the texts copied as they are",
         [](W& w) {
             // 0x1f is the last control byte that must be escaped, and the space after it, 0x20,
             // the first that is copied. 0x7f is copied as well. The quote and the backslash lie
             // inside the copied range but still need escaping.
             w.Key("del").String("\x7f").Key("space").String(" ~/").Key("unit").String("\x1f");
             w.Key("high").String("\xc3\xa9").Key("quote").String("\"").Key("slash").String("\\");
         },
         {{"del", "\x7f"},
          {"space", " ~/"},
          {"unit", "\x1f"},
          {"high", "\xc3\xa9"},
          {"quote", "\""},
          {"slash", "\\"}}},
        {"bytes that are not UTF-8",
         [](W& w) { w.Key("bad").String("ok\xff\xc3").Key("cut").String("x\xe2\x82"); },
         {{"bad", "ok\xff\xc3"}, {"cut", "x\xe2\x82"}}},
        {"numbers",
         [&](W& w) {
             // Number treats its argument as a double, so Number(0) must give 0.0 like the
             // record's value, not the 0 that Int would write.
             w.Key("a").Number(0.0125).Key("b").Number(1e-05).Key("c").Number(100.0).Key("d").Number(1e+20);
             w.Key("e").Number(-0.5).Key("f").Number(1.0 / 3.0).Key("g").Number(0).Key("h").Number(nan);
             w.Key("i").Number(inf);
         },
         {{"a", 0.0125},
          {"b", 1e-05},
          {"c", 100.0},
          {"d", 1e+20},
          {"e", -0.5},
          {"f", 1.0 / 3.0},
          {"g", 0.0},
          {"h", nan},
          {"i", inf}}},
        {"other values and nested objects",
         [](W& w) {
             w.Key("n").Null().Key("t").Bool(true).Key("f").Bool(false);
             w.Key("o").BeginObject().EndObject();
             // "w" follows a closed inner object and needs a comma before it, so the writer must
             // still know that the outer object already has members.
             w.Key("p").BeginObject().Key("x").Int(1).Key("q").BeginObject().Key("y").String("z").EndObject();
             w.Key("w").Int(2).EndObject();
             w.Key("l").Value({1, "x", nullptr});
         },
         {{"n", nullptr},
          {"t", true},
          {"f", false},
          {"o", sdk::Params::object()},
          {"p", {{"x", 1}, {"q", {{"y", "z"}}}, {"w", 2}}},
          {"l", {1, "x", nullptr}}}},
    };
    for (const auto& c : cases) {
        // The braces are written here, so the `write` functions add members only.
        sdk::JsonLine line;
        line.BeginObject();
        c.write(line);
        line.EndObject();
        // -1 asks for compact text and false keeps letters outside ASCII unescaped. Without
        // `replace` the library would throw on the bytes that are not UTF-8.
        EXPECT_EQ(line.Text(), c.record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
            << c.name;
    }
}

TEST(JsonWriterTest, ALineMadeWhileAnotherIsOpenLeavesItWhole) {
    sdk::JsonLine outer;
    outer.BeginObject().Key("a").Int(1);
    {
        // Begun while `outer` stands at {"a":1 without its closing brace. It must start from an
        // empty text of its own, and `outer` must afterwards still put the comma before "c".
        sdk::JsonLine inner;
        inner.BeginObject().Key("b").String("inner").EndObject();
        EXPECT_EQ(inner.Text(), R"({"b":"inner"})");
    }
    outer.Key("c").Int(2).EndObject();
    EXPECT_EQ(outer.Text(), R"({"a":1,"c":2})");
}

// A sender that goes quiet after a line does not keep it back: the writer fetches it on its own,
// without a flush.
TEST(JsonLinesTest, TheLastLinesReachTheFileWithoutAFlush) {
    sdktest::SdkFolder folder("quiet");
    for (int i = 0; i < 3; ++i)
        sdk::EventAnalytics::ReportEvent("quiet", {{"i", i}});
    const auto file = folder.path() / sdk::EventAnalytics::kFile;
    // Opens the file anew on each call. A file that does not exist yet gives no lines and counts
    // as 0.
    auto lines = [&] {
        std::ifstream in(file);
        std::string line;
        int n = 0;
        while (std::getline(in, line))
            ++n;
        return n;
    };
    // Polls the file itself for up to 10 s. Calling Flush or JsonLines::Read here could fetch the
    // lines and hide a writer that does not do so on its own.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (lines() < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(lines(), 3);
}

TEST(AttributionSdkTest, TheNamedKeysComeFirstOnceEachThenTheRest) {
    sdktest::SdkFolder folder("attribution");
    // The key list gives m, then z; the second m is ignored, and "gone" is left out because it has
    // no value. The keys not named, a and b, follow.
    sdk::AttributionSdk::SendEvent("e", {{"z", "1"}, {"a", "2"}, {"m", "3"}, {"b", "4"}},
                                   {"m", "z", "m", "gone"});
    sdk::JsonLines::Flush();
    std::ifstream in(folder.path() / sdk::AttributionSdk::kFile);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, R"({"event":"e","values":{"m":"3","z":"1","a":"2","b":"4"}})");
}

TEST(CrashReportTest, TheScopeGoesWithEveryLaterReportAndOwnExtrasWin) {
    sdktest::SdkFolder folder("crash");
    // Tags and extras belong to the whole process, so they are cleared before the first report and
    // again at the end.
    sdk::CrashReport::ResetForTests();
    sdk::CrashReport::CaptureMessage("before");
    // Set only after the first report, whose tags must therefore stay empty.
    sdk::CrashReport::SetTag("android_id_md5", "dev");
    sdk::CrashReport::SetExtra("android_id_md5", "dev");
    // This extra has the same key as the one in the scope: "own" must replace "dev" among the
    // extras, while the tag of that name keeps "dev".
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
    // The flag is read inside the callback, so `done` also proves that the SDK already counted as
    // initialised when the callback ran, not just that it ran.
    sdk::SocialSdk::Init([&] { done = sdk::SocialSdk::IsInitialized(); }, nullptr);
    // Still false: Init must not call back before it returns.
    EXPECT_FALSE(done);
    engine::MainThreadDispatcher::Tick();
    EXPECT_TRUE(done);
    sdk::SocialSdk::ResetForTests();
}

} // namespace
