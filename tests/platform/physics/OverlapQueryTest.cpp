#include <array>
#include <set>
#include <string>

#include "PhysicsTestSupport.h"

namespace physics_test {
namespace {

class OverlapQueryTest : public PhysicsTest {
protected:
    std::set<std::string> Found(const Vector3& c, float r, int mask = Physics::AllLayers) {
        std::array<Collider*, 64> buffer{};
        const int n = Physics::OverlapSphereNonAlloc(c, r, buffer, mask);
        std::set<std::string> names;
        for (int i = 0; i < n; ++i)
            names.insert(buffer[static_cast<size_t>(i)]->gameObject()->name);
        return names;
    }
};

TEST_F(OverlapQueryTest, LayerMaskSelectsTreesAndStonesAndTriggersAreFound) {
    Sphere(Make("Tree", {1, 0, 0}, kTreesLayer), 0.5f);
    Sphere(Make("Stone", {-1, 0, 0}, kStonesLayer), 0.5f);
    Sphere(Make("Pickup", {0, 0, 1}, kItemsLayer), 0.3f, /*trigger=*/true);
    Sphere(Make("FarTree", {10, 0, 0}, kTreesLayer), 0.5f);

    EXPECT_EQ(Found({0, 0, 0}, 1.0f, LayerMask::GetMask({"Trees"})), (std::set<std::string>{"Tree"}));
    EXPECT_EQ(Found({0, 0, 0}, 1.0f, LayerMask::GetMask({"Trees", "Stones"})),
              (std::set<std::string>{"Tree", "Stone"}));
    EXPECT_EQ(Found({0, 0, 0}, 1.0f, LayerMask::GetMask({"Items"})), (std::set<std::string>{"Pickup"}));
    EXPECT_EQ(Found({0, 0, 0}, 1.0f), (std::set<std::string>{"Tree", "Stone", "Pickup"}));
    EXPECT_TRUE(Found({0, 0, 0}, 1.0f, 0).empty());
}

TEST_F(OverlapQueryTest, OnlyLiveCollidersAreFound) {
    auto* off = Sphere(Make("Off", {0, 0, 0}), 0.5f);
    off->SetEnabled(false);
    Sphere(Make("Inactive", {0, 0, 0}), 0.5f)->gameObject()->SetActive(false);
    GameObject* parent = Make("Parent", {0, 0, 0});
    Sphere(Make("Child", {0, 0, 0}, 0, parent), 0.5f);
    parent->SetActive(false);
    Sphere(Make("On", {0, 0, 0}), 0.5f);
    EXPECT_EQ(Found({0, 0, 0}, 1.0f), (std::set<std::string>{"On"}));

    off->SetEnabled(true);
    parent->SetActive(true);
    EXPECT_EQ(Found({0, 0, 0}, 1.0f), (std::set<std::string>{"On", "Off", "Child"}));
}

TEST_F(OverlapQueryTest, DestroyedCollidersDisappearAtTheEndOfTheFrame) {
    GameObject* g = Make("Doomed", {0, 0, 0});
    Sphere(g, 0.5f);
    Destroy(g);
    EXPECT_EQ(Found({0, 0, 0}, 1.0f), (std::set<std::string>{"Doomed"})); // alive until the frame ends
    Step();
    EXPECT_TRUE(Found({0, 0, 0}, 1.0f).empty());
}

TEST_F(OverlapQueryTest, FillsAtMostTheBufferAndCountsWhatItStored) {
    for (int i = 0; i < 40; ++i)
        Sphere(Make("Item" + std::to_string(i), {0.01f * i, 0, 0}), 0.2f);
    std::array<Collider*, 30> buffer{};
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 1.0f, buffer), 30);
    std::set<Collider*> distinct(buffer.begin(), buffer.end());
    EXPECT_EQ(distinct.size(), 30u);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 1.0f, std::span<Collider*>{}), 0);
}

TEST_F(OverlapQueryTest, QueriesFollowMovedScaledAndReshapedColliders) {
    GameObject* tree = Make("Tree", {0, 0, 0}, kTreesLayer);
    auto* c = Sphere(tree, 0.5f);
    tree->transform()->SetPosition({20, 0, 0});
    EXPECT_TRUE(Found({0, 0, 0}, 1.0f).empty());
    EXPECT_EQ(Found({20, 0, 0}, 0.1f), (std::set<std::string>{"Tree"}));

    // World radius grows with the largest axis of the object's scale.
    tree->transform()->SetLocalScale({1, 4, 1});
    EXPECT_EQ(Found({22.4f, 0, 0}, 0.5f), (std::set<std::string>{"Tree"}));
    c->SetRadius(0.1f);
    EXPECT_TRUE(Found({22.4f, 0, 0}, 0.5f).empty());

    // A parent's move carries the child's collider.
    GameObject* holder = Make("Holder", {0, 0, 0});
    tree->transform()->SetParent(holder->transform(), false);
    holder->transform()->SetPosition({-30, 0, 0});
    EXPECT_EQ(Found({-10, 0, 0}, 0.1f),
              (std::set<std::string>{"Tree"})); // local (20, 0, 0) under (-30, 0, 0)
}

TEST_F(OverlapQueryTest, BoxesAndCapsulesAreTestedByTheirShapeNotTheirBounds) {
    GameObject* wall = Make("Wall", {0, 0, 0});
    Box(wall, {4, 1, 0.2f});
    wall->transform()->SetRotation(Quat::Euler(0, 45, 0));
    GameObject* post = Make("Post", {10, 0, 0});
    auto* capsule = post->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.3f);
    capsule->SetHeight(3);
    capsule->SetCenter({0, 1.5f, 0});

    // (1.2, 0, 1.2) lies inside the turned wall's bounds but off the wall itself.
    // The wall runs along (1, 0, -1).
    EXPECT_TRUE(Found({1.2f, 0, 1.2f}, 0.2f).empty());
    EXPECT_EQ(Found({1.2f, 0, -1.2f}, 0.2f), (std::set<std::string>{"Wall"}));
    EXPECT_EQ(Found({10, 2.9f, 0}, 0.05f), (std::set<std::string>{"Post"}));
    EXPECT_TRUE(Found({10.3f, 2.9f, 0.3f}, 0.05f).empty()); // beside the round top
}

TEST_F(OverlapQueryTest, AGroundSlabIsFoundEverywhereOnIt) {
    Ground(200);
    EXPECT_EQ(Found({-150, 0.1f, 170}, 0.2f), (std::set<std::string>{"Ground"}));
    EXPECT_TRUE(Found({-150, 0.5f, 170}, 0.2f).empty());
}

} // namespace
} // namespace physics_test
