// The record of sound requests: each request in order with its frame, game time and outcome; the
// most recent ones kept; cleared by a reset; no record once none is kept.
#include "platform/audio/SoundRequests.h"

#include "tests/platform/audio/AudioTestSupport.h"

namespace {

using audiotest::AudioTest;
using engine::SoundOutcome;
using engine::SoundRequests;

class SoundRequestsTest : public AudioTest {
protected:
    // The base runs first and resets the engine. The recorder is then replaced, not just cleared,
    // because a reset keeps the limit and one lowered by an earlier test would carry over.
    void SetUp() override {
        AudioTest::SetUp();
        SoundRequests::SetLog(std::make_unique<engine::RecordingSoundRequests>());
    }
    // A test may leave no keeper, or one that points at a vector in its own finished body, so the
    // recorder goes back in before the base resets the engine.
    void TearDown() override {
        SoundRequests::SetLog(std::make_unique<engine::RecordingSoundRequests>());
        AudioTest::TearDown();
    }
    // Valid only while a recording keeper is installed; after SetLog(nullptr) the pointer is null
    // and this would dereference it.
    static engine::RecordingSoundRequests& Recorder() { return *SoundRequests::Recorder(); }
};

TEST_F(SoundRequestsTest, KeepsEachRequestInOrderWithItsFrameTimeAndOutcome) {
    // Two ticks put the first two requests at frame 2 and time 2/60 s; the third comes a tick
    // later, at frame 3.
    Frames(2);
    SoundRequests::Record("WOOD", 0.3f, 1.2f, SoundOutcome::Queued);
    // The caller states the outcome and the record keeps it as given, so a throttled request is
    // listed like the others.
    SoundRequests::Record("WOOD", 0.3f, 0.9f, SoundOutcome::Throttled);
    Frame();
    SoundRequests::Record("COLLECT", 0.1f, 1.01f, SoundOutcome::Played);
    const auto& r = Recorder().Requests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].type, "WOOD");
    EXPECT_FLOAT_EQ(r[0].volume, 0.3f);
    EXPECT_FLOAT_EQ(r[0].pitch, 1.2f);
    EXPECT_EQ(r[0].outcome, SoundOutcome::Queued);
    EXPECT_EQ(r[0].frame, 2);
    EXPECT_NEAR(r[0].time, 2.0 / 60, 1e-6);
    EXPECT_EQ(r[1].outcome, SoundOutcome::Throttled);
    EXPECT_EQ(r[2].type, "COLLECT");
    EXPECT_EQ(r[2].frame, 3);
    EXPECT_EQ(engine::EnumToString(r[2].outcome), "Played");
}

TEST_F(SoundRequestsTest, KeepsTheMostRecentRequestsCountsThemAllAndAResetClearsThem) {
    // The volume doubles as the request's place in the run: five over the limit push out 0 to 4,
    // which leaves 5 as the oldest.
    for (size_t i = 0; i < engine::RecordingSoundRequests::kLimit + 5; ++i)
        SoundRequests::Record("DELIVER", static_cast<float>(i), 1, SoundOutcome::Played);
    EXPECT_EQ(Recorder().Requests().size(), engine::RecordingSoundRequests::kLimit);
    EXPECT_FLOAT_EQ(Recorder().Requests().front().volume, 5.0f);
    EXPECT_EQ(Recorder().Total(), engine::RecordingSoundRequests::kLimit + 5);
    engine::Engine::Reset();
    EXPECT_TRUE(Recorder().Requests().empty());
    EXPECT_EQ(Recorder().Total(), 0u);
}

TEST_F(SoundRequestsTest, ALimitKeepsThatManyOfTheMostRecentAndNoLimitKeepsThemAll) {
    struct Case {
        size_t limit;
        size_t requests;
        size_t kept;
        float oldest; // the volume of the oldest request kept: its place in the run
    } cases[] = {
        {3, 10, 3, 7},
        {1, 4, 1, 3},
        {0, 4, 1, 3}, // at least the latest one is kept
        {engine::RecordingSoundRequests::kNoLimit, engine::RecordingSoundRequests::kLimit + 5,
         engine::RecordingSoundRequests::kLimit + 5, 0},
    };
    for (const Case& c : cases) {
        // Starts Total from zero for the case. A new recorder has to be passed, because null here
        // means that nothing is recorded at all.
        SoundRequests::SetLog(std::make_unique<engine::RecordingSoundRequests>());
        Recorder().SetLimit(c.limit);
        // With limit 3 the volumes 0 to 9 shrink to 7, 8 and 9; with limit 0 the volumes 0 to 3
        // shrink to 3 alone.
        for (size_t i = 0; i < c.requests; ++i)
            SoundRequests::Record("DELIVER", static_cast<float>(i), 1, SoundOutcome::Played);
        EXPECT_EQ(Recorder().Requests().size(), c.kept) << c.limit;
        EXPECT_FLOAT_EQ(Recorder().Requests().front().volume, c.oldest) << c.limit;
        EXPECT_EQ(Recorder().Total(), c.requests) << c.limit;
    }
    // Lowering the limit drops the oldest at once; a reset keeps the limit.
    Recorder().SetLimit(2);
    // Depends on the unlimited case being last in the table: of its volumes up to kLimit + 4, the
    // two newest are kept.
    ASSERT_EQ(Recorder().Requests().size(), 2u);
    EXPECT_FLOAT_EQ(Recorder().Requests().front().volume,
                    static_cast<float>(engine::RecordingSoundRequests::kLimit + 3));
    engine::Engine::Reset();
    EXPECT_EQ(Recorder().Limit(), 2u);
}

TEST_F(SoundRequestsTest, WithoutAKeeperNothingIsRecordedAndAnotherKeeperGetsTheRequests) {
    SoundRequests::SetLog(nullptr);
    EXPECT_FALSE(SoundRequests::Recording());
    EXPECT_EQ(SoundRequests::Recorder(), nullptr);
    SoundRequests::Record("WOOD", 1, 1, SoundOutcome::Queued); // goes nowhere

    // Writes through a pointer because the keeper itself is given away in a unique_ptr, while the
    // test still has to read the names.
    struct Names : engine::SoundRequestLog {
        std::vector<std::string>* seen;
        explicit Names(std::vector<std::string>* s) : seen(s) {}
        void Add(engine::SoundRequest request) override { seen->push_back(request.type); }
    };
    std::vector<std::string> seen;
    SoundRequests::SetLog(std::make_unique<Names>(&seen));
    // Recording() is true for a keeper of another kind too, not just for the recording one.
    EXPECT_TRUE(SoundRequests::Recording());
    SoundRequests::Record("PICK_HIT", 0.6f, 1, SoundOutcome::Queued);
    EXPECT_EQ(seen, std::vector<std::string>{"PICK_HIT"});
}

} // namespace
