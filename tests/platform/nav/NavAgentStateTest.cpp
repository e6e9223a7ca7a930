/*
 * Walks agents over small levels in fixed time steps and checks where they stand, how fast they
 * move and what path they hold. Each agent is constructed on a world that must be built first; it
 * is then placed with Warp, given a destination and moved by Step. The world is shared state: a
 * rebuild or a clear reaches an agent already walking on it, which takes notice in its next step
 * or its next request for a destination. Several tests compare an agent with a fresh one, or with
 * a fresh world, to show that nothing left from earlier plans changes the result.
 */
#include "platform/nav/NavAgentState.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/platform/nav/NavTestLevels.h"

namespace {

using navtest::DistanceOutside;
using navtest::FlatGround;

constexpr float kDt = 1.0f / 60.0f;

// Height is left out because the mesh surface may lie slightly off the true ground, which would
// add to a distance meant for the plane.
float Flat(glm::vec3 a, glm::vec3 b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance, const char* what) {
    EXPECT_LT(glm::distance(actual, expected), tolerance) << what;
}

// Yaw in degrees of the direction the rotation faces (+z is 0, +x is 90).
float Yaw(glm::quat q) {
    const glm::vec3 f = q * glm::vec3(0.0f, 0.0f, 1.0f);
    return glm::degrees(std::atan2(f.x, f.z));
}

// Steps until the agent stands still with its path done, or the time runs out.
void WalkUntilArrived(nav::NavAgentState& agent, float maxSeconds) {
    // Running out of time is not reported, so the callers check afterwards where the agent stands.
    // With 20 s this is about 1200 steps.
    for (int i = 0; i < static_cast<int>(maxSeconds / kDt); ++i) {
        agent.Step(kDt);
        // Both conditions are needed: an agent can be within its stopping distance and still be
        // moving, or stand still with its way not yet done.
        if (agent.RemainingDistance() <= agent.stoppingDistance + 1e-3f &&
            glm::length(agent.Velocity()) == 0.0f)
            return;
    }
}

class NavAgentStateTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on a
    // world that was not built.
    void SetUp() override { ASSERT_TRUE(world.Build(FlatGround())); }
    // Agents follow later changes to the world they were made on, so it must outlive them. As a
    // member it does, since the tests create theirs as locals.
    nav::NavWorld world;
};

TEST_F(NavAgentStateTest, WarpPlacesTheAgentOnTheMeshAndDropsItsPath) {
    nav::NavAgentState agent(world);
    ASSERT_TRUE(agent.Warp({10.0f, 0.3f, 12.0f}));
    EXPECT_NEAR(agent.Position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(agent.Position().z, 12.0f, 1e-4f);
    EXPECT_NEAR(agent.Position().y, 0.0f, 0.12f) << "snapped down to the ground";
    EXPECT_TRUE(agent.IsOnNavMesh());

    // The agent gets a path and takes one step first, so that the next warp has both a path and a
    // speed to drop.
    ASSERT_TRUE(agent.SetDestination({20.0f, 0.0f, 12.0f}));
    agent.Step(kDt);
    ASSERT_TRUE(agent.Warp({5.0f, 0.0f, 5.0f}));
    EXPECT_FALSE(agent.HasPath());
    EXPECT_EQ(agent.Velocity(), glm::vec3(0.0f));

    // A warp that finds no mesh near its target fails and leaves the agent at (5, 5), where the
    // last good one put it.
    EXPECT_FALSE(agent.Warp({100.0f, 0.0f, 100.0f})) << "far off the mesh";
    EXPECT_NEAR(agent.Position().x, 5.0f, 1e-4f);
    EXPECT_NEAR(agent.Position().z, 5.0f, 1e-4f);
}

TEST_F(NavAgentStateTest, AgentSpeedsUpAtItsAccelerationToItsSpeedAndArrives) {
    nav::NavAgentState agent(world);
    agent.speed = 4.0f;
    agent.acceleration = 10.0f;
    ASSERT_TRUE(agent.Warp({3.0f, 0.0f, 15.0f}));
    ASSERT_TRUE(agent.SetDestination({27.0f, 0.0f, 15.0f}));
    EXPECT_FALSE(agent.PathPending());
    EXPECT_NEAR(agent.RemainingDistance(), 24.0f, 0.05f);
    float topSpeed = 0.0f;
    glm::vec3 previous(0.0f);
    // Ten seconds are ample: reaching 4 m/s takes 0.4 s and 0.8 m, and the other 23.2 m take 5.8
    // s, about 6.2 s in all.
    for (int i = 0; i < 10 * 60 && agent.RemainingDistance() > 0.0f; ++i) {
        agent.Step(kDt);
        const glm::vec3 v = agent.Velocity();
        // The last metre is left out: the agent comes to rest at once on its destination.
        if (agent.RemainingDistance() > 1.0f) {
            // One step may change the velocity by at most 10 / 60, about 0.17 m/s. The difference
            // is taken between vectors, so a change of direction is held to the same limit as a
            // change of speed.
            EXPECT_LE(glm::length(v - previous), agent.acceleration * kDt + 1e-3f) << "step " << i;
        }
        EXPECT_LE(glm::length(v), agent.speed + 1e-3f);
        topSpeed = std::max(topSpeed, glm::length(v));
        previous = v;
    }
    // The check in the loop alone would also pass for an agent that crawls, so the full speed must
    // really have been reached.
    EXPECT_NEAR(topSpeed, 4.0f, 1e-3f);
    EXPECT_LT(Flat(agent.Position(), {27.0f, 0.0f, 15.0f}), 0.01f);
    EXPECT_EQ(agent.Velocity(), glm::vec3(0.0f));
    EXPECT_TRUE(agent.HasPath()) << "arriving keeps the path";
}

TEST_F(NavAgentStateTest, AgentHaltsAtItsStoppingDistance) {
    for (const float stopping : {0.0f, 1.5f, 3.0f}) {
        nav::NavAgentState agent(world);
        agent.stoppingDistance = stopping;
        ASSERT_TRUE(agent.Warp({5.0f, 0.0f, 5.0f}));
        ASSERT_TRUE(agent.SetDestination({20.0f, 0.0f, 15.0f}));
        WalkUntilArrived(agent, 20.0f);
        const float left = Flat(agent.Position(), {20.0f, 0.0f, 15.0f});
        EXPECT_LE(left, stopping + 0.01f) << "stopping distance " << stopping;
        // Together with the line above this pins the halt to a narrow band: for 1.5 m the agent
        // must end between 1.45 m and 1.51 m from its destination.
        EXPECT_GE(left, stopping - 0.05f) << "stopped too late, stopping distance " << stopping;
        EXPECT_EQ(agent.Velocity(), glm::vec3(0.0f));
        // Half a second more of stepping shows that an agent at rest does not creep on toward the
        // destination it still holds.
        for (int i = 0; i < 30; ++i)
            agent.Step(kDt);
        EXPECT_NEAR(Flat(agent.Position(), {20.0f, 0.0f, 15.0f}), left, 1e-4f) << "it stays put";
    }
}

TEST_F(NavAgentStateTest, DisabledAgentDoesNotMove) {
    nav::NavAgentState agent(world);
    ASSERT_TRUE(agent.Warp({5.0f, 0.0f, 5.0f}));
    ASSERT_TRUE(agent.SetDestination({25.0f, 0.0f, 25.0f}));
    for (int i = 0; i < 10; ++i)
        agent.Step(kDt);
    agent.SetEnabled(false);
    // Taken right after disabling, so coasting by even a little in the steps below would show: the
    // agent holds its place at once instead of braking.
    const glm::vec3 held = agent.Position();
    for (int i = 0; i < 120; ++i)
        agent.Step(kDt);
    ExpectNear(agent.Position(), held, 1e-5f, "disabled");
    EXPECT_EQ(agent.Velocity(), glm::vec3(0.0f));
    // A disabled agent refuses destinations, so after enabling it the caller has to ask again.
    EXPECT_FALSE(agent.SetDestination({25.0f, 0.0f, 5.0f}));

    agent.SetEnabled(true);
    EXPECT_FALSE(agent.HasPath()) << "disabling drops the path";
    for (int i = 0; i < 30; ++i)
        agent.Step(kDt);
    ExpectNear(agent.Position(), held, 1e-3f, "enabled without a path");
    ASSERT_TRUE(agent.SetDestination({25.0f, 0.0f, 5.0f}));
    agent.Step(kDt);
    EXPECT_GT(glm::distance(agent.Position(), held), 1e-3f);
}

TEST_F(NavAgentStateTest, StoppedAgentBrakesKeepsItsPathAndGoesOnWhenReleased) {
    nav::NavAgentState agent(world);
    agent.speed = 3.0f;
    agent.acceleration = 6.0f;
    ASSERT_TRUE(agent.Warp({3.0f, 0.0f, 15.0f}));
    ASSERT_TRUE(agent.SetDestination({27.0f, 0.0f, 15.0f}));
    // One second is twice the 0.5 s the agent needs to reach 3 m/s at 6 m/s^2, so braking starts
    // from full speed.
    for (int i = 0; i < 60; ++i)
        agent.Step(kDt);
    ASSERT_NEAR(glm::length(agent.Velocity()), 3.0f, 1e-3f);
    agent.isStopped = true;
    // Braking from 3 m/s at 6 m/s^2 takes half a second.
    for (int i = 0; i < 29; ++i)
        agent.Step(kDt);
    // Each step takes off 6 / 60 = 0.1 m/s, so after 29 steps about 0.1 m/s is left. Step 30
    // should end it, and the three steps below leave room for rounding.
    EXPECT_GT(glm::length(agent.Velocity()), 0.0f);
    for (int i = 0; i < 3; ++i)
        agent.Step(kDt);
    EXPECT_EQ(agent.Velocity(), glm::vec3(0.0f));
    EXPECT_TRUE(agent.HasPath());
    agent.isStopped = false;
    WalkUntilArrived(agent, 20.0f);
    EXPECT_LT(Flat(agent.Position(), {27.0f, 0.0f, 15.0f}), 0.01f);
}

TEST_F(NavAgentStateTest, DestinationAtItsOwnPositionStopsTheAgentAtOnce) {
    nav::NavAgentState agent(world);
    ASSERT_TRUE(agent.Warp({3.0f, 0.0f, 15.0f}));
    ASSERT_TRUE(agent.SetDestination({27.0f, 0.0f, 15.0f}));
    for (int i = 0; i < 60; ++i)
        agent.Step(kDt);
    // Asked for while the agent walks at speed: it must stop within one step and not brake past
    // the point, as setting isStopped would make it do.
    ASSERT_TRUE(agent.SetDestination(agent.Position()));
    const glm::vec3 here = agent.Position();
    agent.Step(kDt);
    EXPECT_EQ(agent.Velocity(), glm::vec3(0.0f));
    EXPECT_LT(Flat(agent.Position(), here), 1e-4f);
}

TEST_F(NavAgentStateTest, UnreachableOrNonFiniteDestinationKeepsTheOldPath) {
    nav::NavAgentState agent(world);
    ASSERT_TRUE(agent.Warp({3.0f, 0.0f, 15.0f}));
    ASSERT_TRUE(agent.SetDestination({27.0f, 0.0f, 15.0f}));
    const float inf = std::numeric_limits<float>::infinity();
    // A refused destination must change nothing, so the walk already planned toward x = 27 goes
    // on. Callers can therefore ignore a failed request without losing the agent's way.
    EXPECT_FALSE(agent.SetDestination({100.0f, 0.0f, 100.0f}));
    EXPECT_FALSE(agent.SetDestination({inf, inf, inf})) << "a missed sample's position";
    EXPECT_TRUE(agent.HasPath());
    EXPECT_NEAR(agent.Destination().x, 27.0f, 1e-3f);
}

TEST_F(NavAgentStateTest, EachNewDestinationGivesAPathOfItsOwn) {
    // Long and short paths planned one after another by one agent: each time the distance left
    // is that of the corners a world asked nothing before finds from the agent's position.
    nav::BuildInput input = FlatGround();
    input.AddObstacle(nav::Obstacle::Box({15.0f, 1.0f, 15.0f}, {1.0f, 1.0f, 6.0f}));
    ASSERT_TRUE(world.Build(input));
    // Long and short ways alternate, so corners left over from a longer path would show up in the
    // distance of the shorter one that follows.
    const glm::vec3 destinations[] = {
        {25.0f, 0.0f, 15.0f}, // around the wall
        {8.0f, 0.0f, 15.0f},  // a few steps back
        {25.0f, 0.0f, 12.0f}, // around the wall again
        {5.0f, 0.0f, 14.0f},
    };
    nav::NavAgentState agent(world);
    ASSERT_TRUE(agent.Warp({5.0f, 0.0f, 15.0f}));
    for (const glm::vec3& to : destinations) {
        // A new world for every request has no earlier query whose state could affect its answer,
        // which makes it a fair reference.
        nav::NavWorld fresh;
        ASSERT_TRUE(fresh.Build(input));
        std::vector<glm::vec3> corners;
        ASSERT_EQ(fresh.FindPath(agent.Position(), to, corners), nav::PathStatus::Complete);
        float length = 0.0f;
        for (std::size_t i = 1; i < corners.size(); ++i)
            length += glm::distance(corners[i - 1], corners[i]);
        ASSERT_TRUE(agent.SetDestination(to));
        EXPECT_NEAR(agent.RemainingDistance(), length, 1e-3f) << to.x << " " << to.z;
        // The step moves the agent off its last starting point, so the next plan begins from a
        // position it has not planned from before.
        agent.Step(kDt);
    }
}

// The player's controller asks for its destination every frame, often twice between two steps.
// Asking again must leave the agent on exactly the walk a single ask gives, and an ask after the
// agent moved, with other areas or on a rebuilt mesh must plan anew.
TEST_F(NavAgentStateTest, DestinationAskedAgainWalksExactlyAsOneAskAndPlansAnewWhenThingsChanged) {
    nav::BuildInput input;
    input.AddGroundRect({0.0f, 0.0f}, {20.0f, 30.0f}, 0.0f);
    input.AddGroundRect({20.0f, 0.0f}, {30.0f, 30.0f}, 0.0f, 1); // the far side is of area 1
    input.AddObstacle(nav::Obstacle::Box({15.0f, 1.0f, 15.0f}, {1.0f, 1.0f, 6.0f}));
    ASSERT_TRUE(world.Build(input));
    const glm::vec3 start{5.0f, 0.0f, 15.0f};
    const glm::vec3 goal{25.0f, 0.0f, 15.0f};

    struct Case {
        const char* name;
        int askAgainEvery; // steps between asks again; 0 asks again before each step
    };
    for (const Case& c : {Case{"asked again before every step", 0}, Case{"asked again every 7 steps", 7}}) {
        SCOPED_TRACE(c.name);
        nav::NavAgentState once(world);
        nav::NavAgentState again(world);
        ASSERT_TRUE(once.Warp(start));
        ASSERT_TRUE(again.Warp(start));
        ASSERT_TRUE(once.SetDestination(goal));
        ASSERT_TRUE(again.SetDestination(goal));
        for (int i = 0; i < 10 * 60; ++i) {
            // Zero is tested first because i % 0 is undefined. With 7 the agent asks again before
            // steps 0, 7, 14 and so on.
            if (c.askAgainEvery == 0 || i % c.askAgainEvery == 0) {
                ASSERT_TRUE(again.SetDestination(goal));
                ASSERT_TRUE(again.SetDestination(goal));
            }
            // The comparison is exact on purpose: a plan made again from a slightly different
            // start could shift a corner by a rounding error, and a tolerance would hide it.
            ASSERT_EQ(again.RemainingDistance(), once.RemainingDistance()) << "step " << i;
            once.Step(kDt);
            again.Step(kDt);
            ASSERT_EQ(again.Position(), once.Position()) << "step " << i;
        }
        EXPECT_LT(Flat(once.Position(), goal), 0.01f);
    }

    // Carried on past the wall's middle by its speed, the agent asked again for the same
    // destination goes round the wall's other end, as a fresh plan from where it stands does.
    {
        // The wall spans z = 9 to 21, so its middle is z = 15. With 2 m/s^2 against a speed of 6
        // m/s the agent cannot turn back quickly, so it is carried down along the wall.
        nav::NavAgentState sliding(world);
        sliding.speed = 6.0f;
        sliding.acceleration = 2.0f;
        ASSERT_TRUE(sliding.Warp({12.0f, 0.0f, 24.0f}));
        ASSERT_TRUE(sliding.SetDestination({12.0f, 0.0f, 1.0f}));
        for (int i = 0; i < 4 * 60 && sliding.Position().z > 17.0f; ++i)
            sliding.Step(kDt);
        const glm::vec3 round{18.0f, 0.0f, 15.0f};
        // Asked for at about z = 17, where the end of the wall at z = 21 is the nearer one. By z =
        // 11 the end at z = 9 is nearer, which the held path does not know.
        ASSERT_TRUE(sliding.SetDestination(round));
        for (int i = 0; i < 3 * 60 && sliding.Position().z > 11.0f; ++i)
            sliding.Step(kDt);
        // Read before asking again, since the new plan replaces the distance that the last check
        // compares with.
        const float heldRemaining = sliding.RemainingDistance();
        ASSERT_TRUE(sliding.SetDestination(round));
        nav::NavAgentState fresh(world);
        ASSERT_TRUE(fresh.Warp(sliding.Position()));
        ASSERT_TRUE(fresh.SetDestination(round));
        EXPECT_EQ(sliding.RemainingDistance(), fresh.RemainingDistance());
        EXPECT_LT(sliding.RemainingDistance(), heldRemaining - 1.0f) << "the held way was the long one";
    }

    // Each change below must give what a fresh agent standing there plans, not the path held.
    const auto planFresh = [&](int areaMask) {
        // What comes back is the point the plan really leads to, which can differ from the goal
        // asked for when that goal cannot be reached.
        nav::NavAgentState fresh(world);
        fresh.areaMask = areaMask;
        EXPECT_TRUE(fresh.Warp(start));
        EXPECT_TRUE(fresh.SetDestination(goal));
        return fresh.Destination();
    };
    nav::NavAgentState agent(world);
    ASSERT_TRUE(agent.Warp(start));
    ASSERT_TRUE(agent.SetDestination(goal));
    const glm::vec3 overAll = agent.Destination();
    EXPECT_NEAR(overAll.x, goal.x, 1e-3f);

    // Kept off area 1, the same destination is off its ground: it heads for what it may walk on.
    agent.areaMask = 1 << 0;
    // The goal and the position are unchanged and only the mask differs, so an agent that compared
    // just those two would wrongly keep its old path. Area 1 starts at x = 20, which puts the goal
    // at x = 25 off limits.
    ASSERT_TRUE(agent.SetDestination(goal));
    EXPECT_EQ(agent.Destination(), planFresh(1 << 0));
    EXPECT_LT(agent.Destination().x, overAll.x - 0.5f) << "planned again over the areas it may walk on";
    agent.areaMask = nav::AllAreas;
    ASSERT_TRUE(agent.SetDestination(goal));
    EXPECT_EQ(agent.Destination(), overAll);

    // A rebuild that walls the far side off: the same destination asked again is not reached any more.
    nav::BuildInput walled = input;
    // A half length of 20 around z = 15 reaches from -5 to 35, beyond both edges of the ground, so
    // no way round is left.
    walled.AddObstacle(nav::Obstacle::Box({15.0f, 1.0f, 15.0f}, {1.0f, 1.0f, 20.0f}));
    ASSERT_TRUE(world.Rebuild(walled));
    // The request still succeeds: the agent plans to the nearest point it can reach, which lies
    // before the wall's near face at x = 14.
    ASSERT_TRUE(agent.SetDestination(goal));
    EXPECT_EQ(agent.Destination(), planFresh(nav::AllAreas));
    EXPECT_LT(agent.Destination().x, 14.0f);
}

TEST_F(NavAgentStateTest, AgentTurnsTowardItsTravelAtItsAngularSpeed) {
    nav::NavAgentState agent(world);
    agent.angularSpeed = 90.0f;
    agent.acceleration = 1000.0f;
    ASSERT_TRUE(agent.Warp({5.0f, 0.0f, 15.0f}));
    ASSERT_TRUE(agent.SetDestination({25.0f, 0.0f, 15.0f})); // along +x: yaw 90
    // Half a second at 90 degrees a second is 45 degrees. The huge acceleration gives the agent
    // its travel direction at once, so the turn is not held up by a slow start.
    agent.Step(0.5f);
    EXPECT_NEAR(Yaw(agent.Rotation()), 45.0f, 0.5f);
    agent.Step(kDt);
    // The turns add up to a little over one second, enough for about 91.5 degrees, so this also
    // shows that the agent stops at 90 and does not turn past it.
    agent.Step(0.5f);
    EXPECT_NEAR(Yaw(agent.Rotation()), 90.0f, 0.5f);

    nav::NavAgentState fixed(world);
    fixed.updateRotation = false;
    ASSERT_TRUE(fixed.Warp({5.0f, 0.0f, 10.0f}));
    ASSERT_TRUE(fixed.SetDestination({25.0f, 0.0f, 10.0f}));
    for (int i = 0; i < 60; ++i)
        fixed.Step(kDt);
    EXPECT_NEAR(Yaw(fixed.Rotation()), 0.0f, 1e-3f);
}

TEST_F(NavAgentStateTest, AgentWalksAroundAnObstacleWithoutEnteringIt) {
    nav::BuildInput input = FlatGround();
    const nav::Obstacle wall = nav::Obstacle::Box({15.0f, 1.0f, 15.0f}, {1.0f, 1.0f, 6.0f});
    input.AddObstacle(wall);
    ASSERT_TRUE(world.Build(input));
    nav::NavAgentState agent(world);
    agent.speed = 6.0f;
    agent.acceleration = 12.0f;
    ASSERT_TRUE(agent.Warp({5.0f, 0.0f, 15.0f}));
    ASSERT_TRUE(agent.SetDestination({25.0f, 0.0f, 15.0f}));
    for (int i = 0; i < 20 * 60 && agent.RemainingDistance() > 0.0f; ++i) {
        agent.Step(kDt);
        // Tested after every step and not only at the end, because an agent with speed could cut a
        // corner of the wall and still arrive.
        ASSERT_GT(DistanceOutside(wall, agent.Position()), 0.05f) << "step " << i;
    }
    EXPECT_LT(Flat(agent.Position(), {25.0f, 0.0f, 15.0f}), 0.01f);
}

// A build site unlocks while the agent walks: its building lands on the agent's way.
TEST_F(NavAgentStateTest, RebuildOnTheWayMakesTheAgentRouteAroundWhileStayingOnTheMesh) {
    nav::BuildInput input = FlatGround();
    nav::NavAgentState agent(world);
    ASSERT_TRUE(agent.Warp({3.0f, 0.0f, 15.0f}));
    ASSERT_TRUE(agent.SetDestination({27.0f, 0.0f, 15.0f}));
    // The agent is stopped short of the building, which will cover x = 12 to 18, so the rebuild
    // blocks the way ahead and not the ground under it.
    for (int i = 0; i < 5 * 60 && agent.Position().x < 8.0f; ++i)
        agent.Step(kDt);
    ASSERT_GE(agent.Position().x, 8.0f);

    const nav::Obstacle building = nav::Obstacle::Box({15.0f, 3.0f, 15.0f}, {3.0f, 3.0f, 3.0f});
    input.AddObstacle(building);
    ASSERT_TRUE(world.Rebuild(input));
    // A partial rebuild is the case wanted here: the agent has to cope with a mesh of which only
    // some parts were replaced.
    ASSERT_FALSE(world.LastBuildStats().fullBuild);

    float widest = 0.0f;
    int steps = 0;
    // The test for step 0 lets at least one step run even if the distance left reads 0 right after
    // the rebuild.
    for (; steps < 20 * 60 && (agent.RemainingDistance() > 0.0f || steps == 0); ++steps) {
        agent.Step(kDt);
        ASSERT_TRUE(agent.IsOnNavMesh()) << "step " << steps;
        ASSERT_GT(DistanceOutside(building, agent.Position()), 0.05f) << "step " << steps;
        nav::NavMeshHit hit;
        // Asks the world itself whether there is mesh within 5 cm, so the result does not rest on
        // the agent's own report alone.
        ASSERT_TRUE(world.SamplePosition(agent.Position(), 0.05f, nav::AllAreas, hit)) << "step " << steps;
        widest = std::max(widest, std::abs(agent.Position().z - 15.0f));
    }
    // The building reaches 3 m to either side of the straight line at z = 15, so a route around it
    // has to swing wider than that.
    EXPECT_GT(widest, 3.0f) << "went around the building";
    EXPECT_LT(Flat(agent.Position(), {27.0f, 0.0f, 15.0f}), 0.01f);
}

TEST_F(NavAgentStateTest, ObstacleDroppedOnTheAgentPushesItToTheNearestFreeGround) {
    nav::BuildInput input = FlatGround();
    nav::NavAgentState agent(world);
    ASSERT_TRUE(agent.Warp({15.0f, 0.0f, 15.5f}));
    // The box covers z = 14 to 16 and x = 13 to 17. From z = 15.5 the face at 16 is only 0.5 m
    // away, the others 1.5 m or more, so the push must go toward +z and leave x alone.
    input.AddObstacle(nav::Obstacle::Box({15.0f, 1.0f, 15.0f}, {2.0f, 1.0f, 1.0f}));
    ASSERT_TRUE(world.Rebuild(input));
    agent.Step(kDt);
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_NEAR(agent.Position().x, 15.0f, 0.05f);
    // The agent ends clear of the face at z = 16, not on it, because the mesh keeps a margin
    // around obstacles. The upper bound shows that it was pushed no further than needed.
    EXPECT_GT(agent.Position().z, 16.3f);
    EXPECT_LT(agent.Position().z, 16.8f);
}

TEST_F(NavAgentStateTest, AgentWalksAsCloseAsItCanToAnEnclosedDestination) {
    // A walled yard whose west wall (outer face at x = 11.5) is the nearest to its middle.
    nav::BuildInput input = FlatGround();
    input.AddObstacle(nav::Obstacle::Box({15.0f, 1.0f, 10.0f}, {5.0f, 1.0f, 0.5f}));
    input.AddObstacle(nav::Obstacle::Box({15.0f, 1.0f, 20.0f}, {5.0f, 1.0f, 0.5f}));
    input.AddObstacle(nav::Obstacle::Box({12.0f, 1.0f, 15.0f}, {0.5f, 1.0f, 5.0f}));
    input.AddObstacle(nav::Obstacle::Box({20.0f, 1.0f, 15.0f}, {0.5f, 1.0f, 5.0f}));
    ASSERT_TRUE(world.Build(input));
    nav::NavAgentState agent(world);
    ASSERT_TRUE(agent.Warp({3.0f, 0.0f, 15.0f}));
    // The middle of the yard has ground, but no way leads in. The request still succeeds and is
    // planned to the nearest reachable point: 3.5 m to the west wall's outer face against 5.5 m to
    // the other three.
    ASSERT_TRUE(agent.SetDestination({15.0f, 0.0f, 15.0f}));
    WalkUntilArrived(agent, 20.0f);
    EXPECT_EQ(agent.Velocity(), glm::vec3(0.0f));
    EXPECT_LT(agent.Position().x, 11.2f) << "stopped outside the west wall";
    EXPECT_GT(agent.Position().x, 10.5f);
    EXPECT_NEAR(agent.Position().z, 15.0f, 0.3f);
}

TEST_F(NavAgentStateTest, AgentLosesTheMeshWhenItIsClearedAndFindsItAgainAfterABuild) {
    nav::NavAgentState agent(world);
    ASSERT_TRUE(agent.Warp({5.0f, 0.0f, 5.0f}));
    ASSERT_TRUE(agent.SetDestination({25.0f, 0.0f, 5.0f}));
    world.Clear();
    // The agent learns of the cleared mesh in this step, which drops its path and its speed.
    // Building again does not bring the path back, so the destination has to be asked for anew.
    agent.Step(kDt);
    EXPECT_FALSE(agent.IsOnNavMesh());
    EXPECT_FALSE(agent.HasPath());
    EXPECT_EQ(agent.Velocity(), glm::vec3(0.0f));
    ASSERT_TRUE(world.Build(FlatGround()));
    ASSERT_TRUE(agent.SetDestination({25.0f, 0.0f, 5.0f}));
    agent.Step(kDt);
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_GT(agent.Position().x, 5.0f);
}

} // namespace
