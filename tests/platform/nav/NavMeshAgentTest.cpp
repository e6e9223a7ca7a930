/*
 * Tests the agent as a component in a running scene, where its movement has to reach the object's
 * transform. Each test builds a level with one walker from JSON, bakes the mesh through the
 * level's surface component and then advances whole engine frames. The cases cover what the scene
 * adds: frozen time, enabling and disabling, objects moved by the game, and a mesh that arrives
 * after the agent. The last test pins the frame order, with agents moving in the fixed steps and
 * Update and LateUpdate coming after.
 */
#include "platform/nav/NavMeshAgent.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/Time.h"
#include "tests/platform/nav/NavSceneTestSupport.h"

namespace {

using namespace navscene;

// Compares positions over the ground only. Height gets a looser check of its own, as the mesh may
// lie slightly off it.
float Flat(Vector3 a, Vector3 b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// Sets the agent's destination in its first Update and records where Update and LateUpdate find
// the object.
class Steerer : public Behaviour {
public:
    Vector3 target{0};
    Vector3 seenInUpdate{0};
    Vector3 seenInLateUpdate{0};

protected:
    void Update() override {
        // Tries again in each Update until the agent accepts the destination, then leaves it alone
        // so the path is not set anew each frame.
        if (!steered_) steered_ = GetComponent<NavMeshAgent>()->SetDestination(target);
        seenInUpdate = transform()->position();
    }
    void LateUpdate() override { seenInLateUpdate = transform()->position(); }

private:
    bool steered_ = false;
};

class NavMeshAgentTest : public NavSceneTest {
protected:
    void SetUp() override {
        NavSceneTest::SetUp();
        // Steerer is defined here, so the fixture registers it itself, once the base set-up is
        // done.
        RegisterType<Steerer, Behaviour>("Steerer");
    }
    // The level with one agent at `start`; the mesh is built unless told otherwise.
    NavMeshAgent* MakeWalker(Vector3 start, const std::string& agentFields = "", bool buildMesh = true) {
        // agentFields is pasted straight after the acceleration value, so it must be empty or
        // begin with a comma, as in the updateRotation test. An acceleration of 40 brings the
        // agent to its 4 m/s in 0.1 s.
        level_ = Build(Level(R"({"name": "Walker", "transform": {"position": [)" + std::to_string(start.x) +
                             ", " + std::to_string(start.y) + ", " + std::to_string(start.z) +
                             R"(]}, "components": [{"type": "NavMeshAgent", "speed": 4, "acceleration": 40)" +
                             agentFields + "}]}"));
        if (buildMesh) {
            EXPECT_TRUE(level_->GetComponent<NavMeshSurface>()->BuildNavMesh());
        }
        return Find(level_, "Walker")->GetComponent<NavMeshAgent>();
    }
    // Set by MakeWalker and kept so that a test can build the mesh later.
    GameObject* level_ = nullptr;
};

TEST_F(NavMeshAgentTest, WalksToItsDestinationFacingTheTravelAndStops) {
    NavMeshAgent* agent = MakeWalker({4, 0, 4});
    ASSERT_TRUE(agent->SetDestination({20, 0, 4}));
    const float before = agent->remainingDistance();
    Frames(10);
    Transform* t = agent->transform();
    EXPECT_GT(t->position().x, 4.1f);
    EXPECT_GT(agent->velocity().x, 0.5f);
    EXPECT_LT(agent->remainingDistance(), before);

    // The 16 m at 4 m/s take about 4 s, and these frames have to cover that.
    Frames(360);
    EXPECT_LT(Flat(t->position(), {20, 0, 4}), 0.05f);
    EXPECT_NEAR(t->position().y, 0, 0.2f);
    EXPECT_EQ(agent->velocity(), Vector3(0));
    EXPECT_FLOAT_EQ(agent->remainingDistance(), 0);
    // The dot product allows about 2.5 degrees between the facing and +x, the direction of travel.
    EXPECT_GT(glm::dot(t->forward(), Vec3::right), 0.999f);
}

TEST_F(NavMeshAgentTest, WithoutRotationUpdateTheObjectKeepsTheFacingTheGameGives) {
    NavMeshAgent* agent = MakeWalker({4, 0, 4}, R"(, "updateRotation": false)");
    Transform* t = agent->transform();
    // Faces the object away from the default so that any turn toward +x would show.
    t->SetRotation(Quat::Euler(0, 180, 0));
    ASSERT_TRUE(agent->SetDestination({20, 0, 4}));
    Frames(30);
    EXPECT_GT(t->position().x, 5);
    EXPECT_LT(Quat::Angle(t->rotation(), Quat::Euler(0, 180, 0)), 0.01f);
}

TEST_F(NavMeshAgentTest, AStoppedAgentOrFrozenTimeKeepsItStanding) {
    for (bool frozenTime : {false, true}) {
        SCOPED_TRACE(frozenTime ? "time scale 0" : "isStopped");
        // Each round needs a fresh scene, so the engine is reset and the fixture set up again by
        // hand within the one test.
        Engine::Reset();
        SetUp();
        NavMeshAgent* agent = MakeWalker({4, 0, 4});
        ASSERT_TRUE(agent->SetDestination({20, 0, 4}));
        const Vector3 start = agent->transform()->position();
        if (frozenTime)
            Time::SetTimeScale(0);
        else
            agent->isStopped = true;
        Frames(30);
        // An exact comparison works here because the agent was held before its first frame and
        // never had any speed to lose.
        EXPECT_EQ(agent->transform()->position(), start);
        EXPECT_TRUE(agent->hasPath());
    }
}

TEST_F(NavMeshAgentTest, ADisabledAgentStandsAndEnablingPutsItWhereItsObjectWasMoved) {
    NavMeshAgent* agent = MakeWalker({4, 0, 4});
    ASSERT_TRUE(agent->SetDestination({20, 0, 4}));
    agent->SetEnabled(false);
    const Vector3 start = agent->transform()->position();
    Frames(30);
    EXPECT_EQ(agent->transform()->position(), start);
    // While disabled, the component refuses both a destination and a warp, even to points on the
    // mesh.
    EXPECT_FALSE(agent->SetDestination({20, 0, 20}));
    EXPECT_FALSE(agent->Warp({10, 0, 10}));

    // Moved by the game while the agent is off. Enabling must start from this new place and not
    // from the one the agent last knew.
    agent->transform()->SetPosition({10, 0.5f, 15});
    agent->SetEnabled(true);
    // Checked before any frame runs, so enabling itself has to put the object on the mesh.
    EXPECT_LT(Flat(agent->transform()->position(), {10, 0, 15}), 0.01f);
    EXPECT_NEAR(agent->transform()->position().y, 0, 0.2f) << "set down on the mesh";
    EXPECT_FALSE(agent->hasPath());
    Frames(30);
    EXPECT_LT(Flat(agent->transform()->position(), {10, 0, 15}), 0.01f);
}

TEST_F(NavMeshAgentTest, AnAgentThatWakesBeforeTheMeshStandsOnItWhereItsObjectIsOnceBuilt) {
    NavMeshAgent* agent = MakeWalker({18, 0, 18}, "", /*buildMesh=*/false);
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->SetDestination({4, 0, 4}));
    // Without a mesh the agent must leave its object where the level put it.
    Frames(5);
    EXPECT_EQ(agent->transform()->position(), Vector3(18, 0, 18));

    ASSERT_TRUE(level_->GetComponent<NavMeshSurface>()->BuildNavMesh());
    // The agent finds the new mesh during a frame, so one has to pass before it reports standing
    // on it.
    Frames(1);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_LT(Flat(agent->transform()->position(), {18, 0, 18}), 0.01f);
    EXPECT_TRUE(agent->SetDestination({4, 0, 18}));
}

TEST_F(NavMeshAgentTest, WarpMovesAtOnceAndAWarpOffTheMeshMovesNothing) {
    NavMeshAgent* agent = MakeWalker({4, 0, 4});
    ASSERT_TRUE(agent->SetDestination({20, 0, 4}));
    ASSERT_TRUE(agent->Warp({10, 0, 15}));
    EXPECT_LT(Flat(agent->transform()->position(), {10, 0, 15}), 0.01f);
    // A successful warp also drops the path to (20, 0, 4). Otherwise the agent would walk off
    // again.
    EXPECT_FALSE(agent->hasPath());

    EXPECT_FALSE(agent->Warp({100, 0, 100}));
    EXPECT_LT(Flat(agent->transform()->position(), {10, 0, 15}), 0.01f);
}

TEST_F(NavMeshAgentTest, AgentsMoveInTheFixedStepsBeforeTheFramesUpdates) {
    const auto frame = [] { Engine::Tick(0.02); }; // one fixed step a frame
    NavMeshAgent* agent = MakeWalker({4, 0, 4});
    frame();
    auto* steerer = agent->gameObject()->AddComponent<Steerer>();
    // Set before the next frame, so that Steerer's first Update already has the right target.
    steerer->target = {20, 0, 4};
    for (int i = 0; i < 10; ++i)
        frame();
    ASSERT_GT(agent->velocity().x, 0.5f);
    // Copied before the next frame overwrites it, to compare this frame's LateUpdate with the next
    // frame's Update.
    const Vector3 lastLate = steerer->seenInLateUpdate;
    frame();
    EXPECT_GT(steerer->seenInUpdate.x, lastLate.x) << "an Update sees the move since the last LateUpdate";
    EXPECT_EQ(steerer->seenInLateUpdate, steerer->seenInUpdate) << "nothing moves it between the two";

    const Vector3 before = agent->transform()->position();
    Engine::Tick(0.01); // a frame too short for a fixed step
    // Update and LateUpdate still run in this frame, so an unchanged position shows that the
    // movement belongs to the fixed step.
    EXPECT_EQ(agent->transform()->position(), before);
}

} // namespace
