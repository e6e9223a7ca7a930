/*
 * Loads a small tree of objects from JSON text and checks that its collider and body settings take
 * effect, survive copying, and are named in the error when a value does not parse. Each test goes
 * through Build, which creates the objects in the active scene and then activates them. Settings
 * are read back through getters and through overlap queries, whose probe points are chosen so that
 * one collider at most is found.
 */
#include <array>
#include <string>

#include "PhysicsTestSupport.h"
#include "platform/engine/Types.h"

namespace physics_test {
namespace {

// A tree as level data authors it: its hit collider on the trees layer, a trigger zone on a child,
// and a kinematic body.
const char* kTree = R"({
  "name": "Tree", "layer": "Trees", "transform": {"position": [3, 0, 0]},
  "components": [
    {"type": "CapsuleCollider", "radius": 0.4, "height": 3, "direction": 1, "center": [0, 1.5, 0]},
    {"type": "Rigidbody", "mass": 2.5, "isKinematic": true, "useGravity": false, "constraints": "FreezeRotation"}
  ],
  "children": [
    {"name": "Zone", "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 2}]},
    {"name": "Crate", "transform": {"position": [0, 5, 0]}, "components": [{"type": "BoxCollider", "size": [1, 2, 3]}]}
  ]
})";

class ColliderAuthoringTest : public PhysicsTest {
protected:
    // Needs an active scene, since its pointer is dereferenced. The last argument is the source
    // name that a load error quotes.
    GameObject* Build(const std::string& text) {
        GameObject* g = Resources::BuildFromJson(json::parse(text), *Engine::ActiveScene(), "templates/Tree");
        Engine::ActivateTree(*g);
        return g;
    }
};

TEST_F(ColliderAuthoringTest, AuthoredFieldsShapeTheCollidersAndTheBody) {
    GameObject* tree = Build(kTree);
    auto* capsule = tree->GetComponent<CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_FLOAT_EQ(capsule->radius(), 0.4f);
    EXPECT_FLOAT_EQ(capsule->height(), 3);
    auto* rb = tree->GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(rb->mass(), 2.5f);
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezeRotation);
    // Holds although the body is listed after the capsule in the JSON.
    EXPECT_EQ(capsule->attachedRigidbody(), rb);

    std::array<Collider*, 8> found{};
    // The capsule spans y 0 to 3 (centre 1.5, half height 1.5), so a probe at 2.8 meets it;
    // without the authored centre it would end at 1.5. The zone's radius of 2 about y 0 does not
    // reach.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({3, 2.8f, 0}, 0.1f, found, LayerMask::GetMask({"Trees"})), 1);
    EXPECT_EQ(found[0], capsule);
    // 1.5 m from the tree's axis is inside the zone's radius of 2 but well outside the capsule's
    // 0.4.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({4.5f, 0, 0}, 0.1f, found), 1);
    EXPECT_TRUE(found[0]->isTrigger());
    // The crate sits 5 m up with its own size.
    Bounds crate = tree->transform()->Find("Crate")->gameObject()->GetComponent<BoxCollider>()->bounds();
    EXPECT_NEAR(crate.center.y, 5, 1e-5f);
    EXPECT_NEAR(crate.size().z, 3, 1e-5f);
}

TEST_F(ColliderAuthoringTest, AnInstantiatedCopyKeepsEveryColliderSetting) {
    GameObject* original = Build(kTree);
    // Switched off before copying, so the copy has a non-default state to carry over.
    original->transform()->Find("Zone")->gameObject()->GetComponent<Collider>()->SetEnabled(false);
    GameObject* copy = Instantiate(*original);
    copy->transform()->SetPosition({-20, 0, 0});
    auto* zone = copy->transform()->Find("Zone")->gameObject()->GetComponent<SphereCollider>();
    EXPECT_FALSE(zone->enabled());
    EXPECT_TRUE(zone->isTrigger());
    EXPECT_FLOAT_EQ(zone->radius(), 2);
    std::array<Collider*, 8> found{};
    // The probe lies within the copied zone's radius, so finding nothing shows that the disabled
    // state holds in queries too.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({-20, 0, 1.5f}, 0.1f, found), 0);
    zone->SetEnabled(true);
    // The copy's zone must belong to the copy's own body, not the original's.
    EXPECT_EQ(zone->attachedRigidbody(), copy->GetComponent<Rigidbody>());
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({-20, 0, 1.5f}, 0.1f, found), 1);
    EXPECT_EQ(found[0], zone);
}

TEST_F(ColliderAuthoringTest, AFieldThatDoesNotParseNamesTheFileObjectAndField) {
    const char* bad = R"({"name": "Tree", "children": [{"name": "Zone",
        "components": [{"type": "SphereCollider", "radius": "big"}]}]})";
    try {
        Build(bad);
        FAIL() << "loading should fail";
    } catch (const LoadError& e) {
        const std::string what = e.what();
        // The full path is sought because "Tree" alone is also the root object's name.
        EXPECT_NE(what.find("templates/Tree"), std::string::npos) << what;
        EXPECT_NE(what.find("Zone"), std::string::npos) << what;
        EXPECT_NE(what.find("radius"), std::string::npos) << what;
    }
}

} // namespace
} // namespace physics_test
