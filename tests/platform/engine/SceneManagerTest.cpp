// Scene loads: one frame after the request, held at 90 % until allowed, replacing the previous
// scene except the objects kept alive.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Dispatcher.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace enginetest {
namespace {

// Drives SceneManager through engine frames and checks the effect of each load on the journal, the
// live objects and the active scene. LoadScene takes effect before it returns, while
// LoadSceneAsync hands back an operation that later frames complete. The asynchronous requests are
// queued on MainThreadDispatcher so that they arrive inside a frame, and Frames then moves them
// on. The fixture listens to sceneLoaded from set-up to tear-down, so its list shows the order in
// which scenes became active.
class SceneManagerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::sceneLoaded.Add(this, [this](Scene* s) { loaded.push_back(s ? s->name : "?"); });
    }
    void TearDown() override {
        // The event is static and its handler captures this fixture, so it has to go before the
        // fixture does; otherwise a load in a later test would call into a dead object.
        SceneManager::sceneLoaded.Remove(this);
        EngineTest::TearDown();
    }
    // Requests a load from inside a frame's updates, as game code does.
    std::shared_ptr<AsyncOperation> RequestInFrame(const std::string& name, bool allow = true) {
        std::shared_ptr<AsyncOperation> op;
        // The lambda writes to locals by reference, so the frame below must run it before this
        // method returns. The permission is set in the same callback as the request, before a
        // later frame can activate the scene.
        MainThreadDispatcher::Enqueue([&] {
            op = SceneManager::LoadSceneAsync(name);
            op->allowSceneActivation = allow;
        });
        Frames(1);
        return op;
    }
    static GameObject* Live(const std::string& name) {
        for (GameObject* g : Engine::LiveObjects())
            if (g->name == name) return g;
        return nullptr;
    }
    std::vector<std::string> loaded;
};

TEST_F(SceneManagerTest, LoadStartsInTheFrameAfterTheRequestAndReplacesTheScene) {
    SceneManager::LoadScene("First");
    EXPECT_EQ(loaded, (std::vector<std::string>{"First"}));
    Frames(1);
    // Read between frames, the count stands for the frame about to run: the request falls in
    // requestFrame and the new scene's calls are expected in requestFrame + 1.
    const int requestFrame = Time::frameCount();
    auto op = RequestInFrame("Second");
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(op->progress, 0.0f);
    EXPECT_EQ(Live("New"), nullptr);
    EXPECT_NE(Live("Old"), nullptr);

    Journal().clear();
    Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(op->progress, 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene()->name, "Second");
    EXPECT_EQ(loaded, (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(Live("Old"), nullptr);
    EXPECT_EQ(Live("Keeper"), nullptr); // not kept alive: it goes with its scene
    // The old scene goes before the new one wakes; the new one starts and updates in that frame.
    EXPECT_EQ(LinesOf("New"),
              (std::vector<std::string>{"Awake", "OnEnable", "Start", "Update", "LateUpdate"}));
    const auto lines = Lines();
    // A line that is absent gives lines.size(), so a missing Old.OnDestroy fails the comparison
    // below. A missing New.Awake would pass it, but the exact list checked above already rules
    // that out.
    auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
    EXPECT_LT(at("Old.OnDestroy"), at("New.Awake"));
    for (auto& c : Journal())
        if (c.who == "New") {
            EXPECT_EQ(c.frame, requestFrame + 1);
        }
}

TEST_F(SceneManagerTest, ActivationWaitsAtNinetyPercentUntilAllowed) {
    SceneManager::LoadScene("First");
    auto op = RequestInFrame("Second", false);
    // Drops what the request frame recorded, so the three Update calls counted below belong to the
    // three held frames alone.
    Journal().clear();
    Frames(3);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(CountOf("New", "Awake"), 0u);
    EXPECT_EQ(CountOf("Old", "Update"), 3u);
    EXPECT_EQ(SceneManager::GetActiveScene()->name, "First");

    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(SceneManager::GetActiveScene()->name, "Second");
    EXPECT_EQ(CountOf("New", "Awake"), 1u);
    EXPECT_EQ(loaded.back(), "Second");
}

TEST_F(SceneManagerTest, KeptAliveObjectsSurviveTheLoad) {
    SceneManager::LoadScene("First");
    GameObject* badge = Live("Badge");
    ASSERT_NE(badge, nullptr);
    DontDestroyOnLoad(badge); // a child: its whole root moves
    GameObject* keeper = badge->transform()->parent()->gameObject();
    EXPECT_TRUE(keeper->scene()->isKeepAlive());
    EXPECT_EQ(badge->scene(), keeper->scene());
    EXPECT_EQ(SceneManager::KeepAliveScene(), keeper->scene());
    // The handle turns false if the object is destroyed, whereas the raw pointer would dangle; it
    // is what makes the check after the load possible.
    Ref<GameObject> keeperRef(keeper);

    SceneManager::LoadScene("Second");
    ASSERT_TRUE(keeperRef);
    EXPECT_TRUE(keeperRef->activeInHierarchy());
    EXPECT_EQ(CountOf("Keeper", "OnDisable"), 0u);
    EXPECT_EQ(Live("Old"), nullptr);
    Journal().clear();
    Frames(1);
    // No frame ran before the load, so Start was still owed. It comes once, and Awake and OnEnable
    // are not repeated by the move between scenes.
    EXPECT_EQ(LinesOf("Keeper"), (std::vector<std::string>{"Start", "Update", "LateUpdate"}));
}

TEST_F(SceneManagerTest, SceneReferencesNameRootsByTheirFirstPathSegment) {
    SceneManager::LoadScene("First");
    // The keeper's creation hook switched on a behaviour under another root before it woke.
    EXPECT_EQ(LinesOf("Lazy"), (std::vector<std::string>{"Awake", "OnEnable"}));
}

TEST_F(SceneManagerTest, LoadOfAMissingSceneLogsAndKeepsTheCurrentOne) {
    SceneManager::LoadScene("First");
    LogCapture log;
    auto op = RequestInFrame("Nowhere");
    Frames(1);
    // A failed load still completes its operation, so a caller that waits on isDone is not left
    // hanging.
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(log.Contains("Nowhere.json"));
    EXPECT_EQ(SceneManager::GetActiveScene()->name, "First");
    EXPECT_NE(Live("Old"), nullptr);
    EXPECT_EQ(loaded.size(), 1u);
}

TEST_F(SceneManagerTest, LoadsInFlightTogetherEachActivateTheirOwnScene) {
    SceneManager::LoadScene("First");
    std::shared_ptr<AsyncOperation> held, quick;
    MainThreadDispatcher::Enqueue([&] {
        held = SceneManager::LoadSceneAsync("Second");
        held->allowSceneActivation = false;
        quick = SceneManager::LoadSceneAsync("Third");
    });
    // The first frame runs the queued requests, the second activates the one that is allowed. The
    // held load was requested first but does not block the one behind it.
    Frames(2);
    EXPECT_TRUE(quick->isDone);
    EXPECT_FALSE(held->isDone);
    EXPECT_EQ(SceneManager::GetActiveScene()->name, "Third");
    EXPECT_NE(Live("Other"), nullptr);

    held->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(held->isDone);
    EXPECT_EQ(SceneManager::GetActiveScene()->name, "Second");
    EXPECT_EQ(Live("Other"), nullptr);
    EXPECT_EQ(CountOf("New", "Awake"), 1u);
    // Activation order, not request order: Second was requested before Third, yet it arrives last
    // and replaces Third.
    EXPECT_EQ(loaded, (std::vector<std::string>{"First", "Third", "Second"}));
}

} // namespace
} // namespace enginetest
