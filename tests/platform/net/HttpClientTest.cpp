/*
 * Checks an asynchronous HTTP client against a local server, along with two helpers that escape
 * data strings and name status codes. A test posts with a callback, then ticks the main thread's
 * dispatcher until the callback has run; answers wait in the dispatcher until that thread ticks.
 * Callbacks can therefore write plain locals without locks, and several tests count on answers
 * arriving in posting order. Waits for answers are bounded at ten seconds, so a lost answer fails
 * its test and does not hang it.
 */
#include "platform/net/HttpClient.h"

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Dispatcher.h"
#include "tests/support/LocalHttpServer.h"

namespace {

using net::HttpClient;
using net::HttpResponse;
using testsupport::LocalHttpServer;

// Runs the main thread's dispatcher until the answer came (or 10 s passed); whether it came.
bool Pump(const bool& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The flag is a plain bool read afresh each turn: the callback that sets it runs inside Tick
    // on this same thread, so no atomic is needed.
    while (!done && std::chrono::steady_clock::now() < until) {
        engine::MainThreadDispatcher::Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done;
}

// Turns the asynchronous post into a blocking call by copying the answer out of the callback. If
// none comes in time, the expectations below record the failure but do not stop the test, which
// goes on with a default HttpResponse.
HttpResponse PostAndWait(HttpClient& client, const std::string& url, const std::string& body = "",
                         const std::string& type = "text/plain; charset=utf-8") {
    bool done = false;
    HttpResponse answer;
    // Starts as the id of no thread, so the comparison below also fails when the callback never
    // ran.
    std::thread::id deliveredOn;
    client.Post(url, body, type, [&](const HttpResponse& r) {
        answer = r;
        deliveredOn = std::this_thread::get_id();
        done = true;
    });
    EXPECT_TRUE(Pump(done));
    EXPECT_EQ(deliveredOn, std::this_thread::get_id()); // the answer runs on the pumping thread
    return answer;
}

TEST(HttpClientTest, PostsContentAndTypeAndDeliversTheAnswerOnTheMainThread) {
    LocalHttpServer server;
    server.SetAnswer("/referrer", {201, R"({"ok":true})"});
    HttpClient client;
    HttpResponse r =
        PostAndWait(client, server.base() + "/referrer", R"({"a":"b"})", "application/json; charset=utf-8");
    EXPECT_EQ(r.status, 201);
    EXPECT_TRUE(r.IsSuccessStatusCode());
    EXPECT_FALSE(r.transportError);
    EXPECT_EQ(r.reason, "Created");
    EXPECT_EQ(r.body, R"({"ok":true})");
    auto seen = server.seen();
    // ASSERT leaves the test on a wrong count, so seen[0] is not read from an empty list.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body, R"({"a":"b"})");
    EXPECT_EQ(seen[0].contentType, "application/json; charset=utf-8");
    EXPECT_EQ(client.InFlight(), 0u);
}

// An error status is still a completed exchange: transportError stays false and the body comes
// through, unlike the refused connection and the time-out below, which report status 0.
TEST(HttpClientTest, AnErrorStatusKeepsItsBodyAndReason) {
    LocalHttpServer server;
    server.SetAnswer("*", {500, "boom"});
    HttpClient client;
    HttpResponse r = PostAndWait(client, server.base() + "/x");
    EXPECT_EQ(r.status, 500);
    EXPECT_FALSE(r.IsSuccessStatusCode());
    EXPECT_FALSE(r.transportError);
    EXPECT_EQ(r.reason, "Internal Server Error");
    EXPECT_EQ(r.body, "boom");
}

// With no HTTP reply there is no status to report, so it is 0 and the reason carries some text.
// The callback must run all the same, or PostAndWait would wait out its bound.
TEST(HttpClientTest, ARefusedConnectionIsAnUnsuccessfulAnswer) {
    HttpClient client;
    HttpResponse r =
        PostAndWait(client, "http://127.0.0.1:" + std::to_string(testsupport::ClosedPort()) + "/x");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.transportError);
    EXPECT_FALSE(r.IsSuccessStatusCode());
    EXPECT_FALSE(r.reason.empty());
}

TEST(HttpClientTest, ASlowServerPastTheTimeOutIsAnUnsuccessfulAnswer) {
    LocalHttpServer server;
    server.SetAnswer("*", {200, "late", 1500});
    HttpClient client({2000, 300});
    // Taken before the post so the span covers the whole wait. The 1400 ms limit lies below the
    // 1500 the server is given with its answer, so a client that sat out the delay would fail even
    // if it then reported an error.
    auto start = std::chrono::steady_clock::now();
    HttpResponse r = PostAndWait(client, server.base() + "/slow");
    EXPECT_TRUE(r.transportError);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
    // The client gave up well before the server answered (a bound, not a timing of speed).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));
}

TEST(HttpClientTest, RequestsAreAnsweredInTheOrderTheyWereMade) {
    LocalHttpServer server;
    HttpClient client;
    std::vector<std::string> order;
    // p is captured by value because the loop variable is gone when the callbacks run; the
    // literals it points to live as long as the program.
    for (const char* p : {"/a", "/b", "/c"})
        client.Post(server.base() + p, "", "text/plain",
                    [&order, p](const HttpResponse&) { order.push_back(p); });
    bool done = false;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (order.size() < 3 && std::chrono::steady_clock::now() < until) {
        engine::MainThreadDispatcher::Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    (void)done;
    EXPECT_EQ(order, (std::vector<std::string>{"/a", "/b", "/c"}));
}

TEST(HttpClientTest, AClientDestroyedWithAnswersPendingLeavesThemHarmless) {
    LocalHttpServer server;
    // Declared outside the block because the callback writes to it after the client has been
    // destroyed.
    int answered = 0;
    {
        HttpClient client;
        client.Post(server.base() + "/a", "", "text/plain", [&](const HttpResponse&) { ++answered; });
        // Wait until the answer sits in the dispatcher, then let the client go before it runs.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Polls Pending without ticking: a Tick here would run the callback while the client still
        // lives, and the case under test would not arise.
        while (engine::MainThreadDispatcher::Pending() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    engine::MainThreadDispatcher::Tick();
    // The queued answer outlives its client and is still delivered, once.
    EXPECT_EQ(answered, 1);
}

// Ticks the dispatcher until `until()` holds (or 10 s passed); whether it held.
template <class F>
bool PumpUntil(F until) {
    auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!until() && std::chrono::steady_clock::now() < bound) {
        engine::MainThreadDispatcher::Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked again after the loop, so a condition met by the last tick counts even when the bound
    // has just passed.
    return until();
}

TEST(HttpClientTest, MoreRequestsAtOnceThanSlotsAreAllAnsweredInOrder) {
    LocalHttpServer server;
    HttpClient client;
    // Two full loads of slots and five more, so some requests must wait for a slot whatever kSlots
    // is.
    const size_t n = HttpClient::kSlots * 2 + 5;
    std::vector<size_t> order;
    for (size_t i = 0; i < n; ++i)
        client.Post(server.base() + "/n" + std::to_string(i), std::to_string(i), "text/plain",
                    [&order, i](const HttpResponse& r) {
                        EXPECT_EQ(r.status, 200);
                        order.push_back(i);
                    });
    // Exact even if answers have already come back: a request is counted out on delivery, and this
    // thread has not ticked since the first post.
    EXPECT_EQ(client.InFlight(), n);
    ASSERT_TRUE(PumpUntil([&] { return order.size() == n; }));
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(client.InFlight(), 0u);
    auto seen = server.seen();
    ASSERT_EQ(seen.size(), n);
    // Matching by position also checks that the server recorded the requests in posting order.
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(seen[i].body, std::to_string(i)); // each request kept its own content
}

TEST(HttpClientTest, TheAnswerNamesItsAddressAndIsNoLongerInFlightWhenItsCallbackRuns) {
    LocalHttpServer server;
    HttpClient client;
    std::vector<std::pair<std::string, size_t>> seen;
    for (const char* p : {"/first", "/second"})
        client.Post(server.base() + p, "", "text/plain",
                    [&](const HttpResponse& r) { seen.emplace_back(r.url, client.InFlight()); });
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2; }));
    // Each count is taken inside the callback, after its own request was counted out: of two
    // posted, the first sees 1 left and the second 0. Counting out after the callback would give 2
    // and 1.
    EXPECT_EQ(seen[0], std::make_pair(server.base() + "/first", size_t(1)));
    EXPECT_EQ(seen[1], std::make_pair(server.base() + "/second", size_t(0)));
}

TEST(HttpClientTest, ACallbackThatPostsAndTicksTheDispatcherLosesNoLaterAnswer) {
    // The first callback posts again and ticks the dispatcher while the next answers come; every
    // answer is still delivered once, in order, and so is one asked for long after.
    LocalHttpServer server;
    HttpClient client;
    std::vector<std::string> order;
    // Makes a callback that holds its own copy of the label pointer and refers to the test's
    // vector, so it stays usable after note has returned.
    auto note = [&order](const char* what) {
        return [&order, what](const HttpResponse&) { order.push_back(what); };
    };
    // Runs no earlier than the first tick in PumpUntil, when /b is already posted; /c therefore
    // queues behind /b.
    client.Post(server.base() + "/a", "", "text/plain", [&](const HttpResponse&) {
        // Recorded before the nested ticks, which may themselves deliver b and c; recorded after
        // them, a could land last.
        order.push_back("a");
        client.Post(server.base() + "/c", "", "text/plain", note("c"));
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until) {
            engine::MainThreadDispatcher::Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    client.Post(server.base() + "/b", "", "text/plain", note("b"));
    ASSERT_TRUE(PumpUntil([&] { return order.size() == 3; }));
    client.Post(server.base() + "/d", "", "text/plain", note("d"));
    ASSERT_TRUE(PumpUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST(HttpClientTest, ARequestAfterAQuietSpellWakesTheSleepingWorker) {
    // After a quiet second the worker sleeps until a request wakes it; requests made then, once
    // and twice in a row, still go out and are answered.
    LocalHttpServer server;
    HttpClient client;
    int answered = 0;
    for (int round = 1; round <= 2; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1300));
        for (int i = 0; i < round; ++i)
            client.Post(server.base() + "/after-quiet", "", "text/plain", [&](const HttpResponse& r) {
                EXPECT_EQ(r.status, 200);
                ++answered;
            });
        // The count runs across rounds: 1 after the first, 1 + 2 = 3 after the second.
        const int expected = round == 1 ? 1 : 3;
        ASSERT_TRUE(PumpUntil([&] { return answered == expected; })) << "round " << round;
    }
    EXPECT_EQ(client.InFlight(), 0u);
}

struct EscapeCase {
    std::string in, out;
};
class EscapeDataStringTest : public ::testing::TestWithParam<EscapeCase> {};
TEST_P(EscapeDataStringTest, EscapesAllButTheUnreservedCharacters) {
    EXPECT_EQ(net::EscapeDataString(GetParam().in), GetParam().out);
}
// Escaping works byte by byte with upper-case hex, so the two UTF-8 bytes C3 A9 become %C3%A9. A
// space becomes %20, not a plus sign, and a percent sign is itself escaped, so escaping twice
// changes the text again: 100% gives 100%25, then 100%2525.
INSTANTIATE_TEST_SUITE_P(Cases, EscapeDataStringTest,
                         ::testing::Values(EscapeCase{"AZaz09-._~", "AZaz09-._~"},
                                           EscapeCase{"2026-12-29 18:01:43", "2026-12-29%2018%3A01%3A43"},
                                           EscapeCase{"a+b&c=d/e?f#g", "a%2Bb%26c%3Dd%2Fe%3Ff%23g"},
                                           EscapeCase{"caf\xC3\xA9", "caf%C3%A9"}, EscapeCase{"", ""},
                                           EscapeCase{"100%", "100%25"}));

// Names are run together, unlike the reason phrase "Internal Server Error" checked above. A code
// without a name falls back to its decimal digits, and so does 0, the status of a failed
// transport.
TEST(StatusNameTest, NamesKnownCodesAndNumbersTheRest) {
    EXPECT_EQ(net::StatusName(200), "OK");
    EXPECT_EQ(net::StatusName(404), "NotFound");
    EXPECT_EQ(net::StatusName(500), "InternalServerError");
    EXPECT_EQ(net::StatusName(0), "0");
    EXPECT_EQ(net::StatusName(599), "599");
}

} // namespace
