/*
 * Checks ray casts through a scene: the nearest hit wins, and layer mask, length, start point and
 * direction limit what can be hit. Objects are placed through the fixture's helpers and the rays
 * are cast without a step between, so new colliders must be hittable at once.
 */
#include "PhysicsTestSupport.h"

namespace physics_test {
namespace {

class RaycastTest : public PhysicsTest {};

TEST_F(RaycastTest, FindsTheNearestColliderAlongTheRay) {
    Ground(100);
    // Trees stand at x = 4 to 80 on the ray's line, so the order of creation agrees with the
    // nearest hit from one end and contradicts it from the other.
    for (int i = 0; i < 20; ++i)
        Sphere(Make("Tree" + std::to_string(i), {4.0f * i + 4, 1, 0}, kTreesLayer), 0.5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Tree0");
    EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);
    EXPECT_NEAR(hit.point.x, 3.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1, 1e-4f);

    // From the far end, backwards.
    ASSERT_TRUE(Physics::Raycast({200, 1, 0}, {-1, 0, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Tree19");
}

TEST_F(RaycastTest, CameraRayDownHitsTheGroundThroughEmptyCells) {
    Ground(100);
    Sphere(Make("Tree", {30, 1, 30}, kTreesLayer), 0.5f);
    RaycastHit hit;
    // The direction is not of unit length. Falling 20 m it moves 6 along x and 4 along z, landing
    // at (-4, 0, -6), far from the tree.
    ASSERT_TRUE(Physics::Raycast(Ray{{-10, 20, -10}, {0.3f, -1, 0.2f}}, hit, 100));
    EXPECT_EQ(hit.collider->gameObject()->name, "Ground");
    EXPECT_NEAR(hit.point.y, 0, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
    EXPECT_EQ(hit.transform(), hit.collider->transform());
}

TEST_F(RaycastTest, MaskDistanceAndStartingInsideLimitTheHits) {
    Sphere(Make("Tree", {5, 0, 0}, kTreesLayer), 1);
    Sphere(Make("Stone", {10, 0, 0}, kStonesLayer), 1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 100, LayerMask::GetMask({"Stones"})));
    EXPECT_EQ(hit.collider->gameObject()->name, "Stone");
    // The tree's near surface is at x = 4, just past the ray's end at 3.9.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 3.9f));
    EXPECT_FALSE(Physics::Raycast({5, 0, 0}, {0, 1, 0}, hit)) << "starts inside the tree";
    // The tree around the start is passed over, and the stone behind it is reported.
    ASSERT_TRUE(Physics::Raycast({5, 0, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Stone");
    // A zero direction gives no hit instead of an error.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit));
}

} // namespace
} // namespace physics_test
