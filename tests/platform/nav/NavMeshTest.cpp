#include "platform/nav/NavMesh.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/platform/nav/NavTestLevels.h"

namespace {

// The game's static entry answers from the process-wide mesh.
TEST(NavMeshTest, SamplePositionAsksTheGamesMesh) {
    nav::NavWorld::Instance().Clear();
    nav::NavMeshHit hit;
    EXPECT_FALSE(nav::NavMesh::SamplePosition({10.0f, 0.0f, 10.0f}, hit, 1.0f, nav::NavMesh::AllAreas));

    ASSERT_TRUE(nav::NavWorld::Instance().Build(navtest::FlatGround()));
    EXPECT_TRUE(nav::NavMesh::SamplePosition({10.0f, 0.4f, 10.0f}, hit, 1.0f, nav::NavMesh::AllAreas));
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.position.x, 10.0f, 1e-3f);
    EXPECT_NEAR(hit.position.z, 10.0f, 1e-3f);

    // A miss reports a point at infinity, which no agent takes as a destination.
    EXPECT_FALSE(nav::NavMesh::SamplePosition({10.0f, 5.0f, 10.0f}, hit, 1.0f, nav::NavMesh::AllAreas));
    EXPECT_FALSE(hit.hit);
    EXPECT_TRUE(std::isinf(hit.position.x));
    nav::NavWorld::Instance().Clear();
}

} // namespace
