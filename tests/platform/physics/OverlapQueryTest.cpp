/*
 * Checks which colliders a sphere query finds while a scene changes around it. The tests build
 * small scenes with the shared helpers, move, disable, reshape or destroy objects, and then
 * compare the names found with the names expected. Two longer tests run tables of moves over one
 * lasting scene, so a later move starts from whatever the earlier ones left behind. They query
 * straight after moving, before the next fixed step, and look both where a collider went and where
 * it was, since a stale position can show up as a miss or as a ghost.
 */
#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"

namespace physics_test {
namespace {

class OverlapQueryTest : public PhysicsTest {
protected:
    // Turns a query into a set of names, which drops the order of the results and merges equal
    // names, so objects in one scene need names of their own. The buffer holds 64 colliders; a
    // scene with more in reach would lose some without notice.
    std::set<std::string> Found(const Vector3& c, float r, int mask = Physics::AllLayers) {
        std::array<Collider*, 64> buffer{};
        const int n = Physics::OverlapSphereNonAlloc(c, r, buffer, mask);
        std::set<std::string> names;
        for (int i = 0; i < n; ++i)
            names.insert(buffer[static_cast<size_t>(i)]->gameObject()->name);
        return names;
    }
};

// The three near objects are in reach whatever the mask, so the mask alone decides between them. A
// mask of 0 selects no layer and finds nothing. The far tree shares a layer with the near one and
// must be left out by distance.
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

// A collider can be out of play in three ways: it is disabled, its object is inactive, or a parent
// is inactive. The last leaves the child's own settings untouched, so the query result has to
// depend on the whole chain of parents.
TEST_F(OverlapQueryTest, OnlyLiveCollidersAreFound) {
    auto* off = Sphere(Make("Off", {0, 0, 0}), 0.5f);
    off->SetEnabled(false);
    Sphere(Make("Inactive", {0, 0, 0}), 0.5f)->gameObject()->SetActive(false);
    GameObject* parent = Make("Parent", {0, 0, 0});
    Sphere(Make("Child", {0, 0, 0}, 0, parent), 0.5f);
    parent->SetActive(false);
    Sphere(Make("On", {0, 0, 0}), 0.5f);
    EXPECT_EQ(Found({0, 0, 0}, 1.0f), (std::set<std::string>{"On"}));

    // Bringing back the disabled collider and the parent is enough for both to be found again. The
    // object switched off itself stays missing.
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
    // The last item stands at x = 0.39, so all 40 are within the radius of 1 and the buffer of 30
    // is what limits the count.
    for (int i = 0; i < 40; ++i)
        Sphere(Make("Item" + std::to_string(i), {0.01f * i, 0, 0}), 0.2f);
    std::array<Collider*, 30> buffer{};
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 1.0f, buffer), 30);
    // A collider stored twice, or a slot left null more than once, would make the set smaller than
    // 30.
    std::set<Collider*> distinct(buffer.begin(), buffer.end());
    EXPECT_EQ(distinct.size(), 30u);
    // An empty buffer is allowed and gives 0, although there are colliders in reach.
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
    // The radius is 0.5 * 4 = 2, so the sphere reaches x = 22 and the query reaches down to 21.9.
    // With the radius cut to 0.1 it ends at 20.4, and the same query finds nothing.
    EXPECT_EQ(Found({22.4f, 0, 0}, 0.5f), (std::set<std::string>{"Tree"}));
    c->SetRadius(0.1f);
    EXPECT_TRUE(Found({22.4f, 0, 0}, 0.5f).empty());

    // A parent's move carries the child's collider.
    GameObject* holder = Make("Holder", {0, 0, 0});
    // Passing false keeps the local position, so the tree takes (20, 0, 0) along as its offset
    // from the holder.
    tree->transform()->SetParent(holder->transform(), false);
    holder->transform()->SetPosition({-30, 0, 0});
    EXPECT_EQ(Found({-10, 0, 0}, 0.1f),
              (std::set<std::string>{"Tree"})); // local (20, 0, 0) under (-30, 0, 0)
}

// Between fixed steps the player walks and queries its surroundings. Colliders that moved lately are
// looked at on every query; a query must still see every other change the same frame made.
TEST_F(OverlapQueryTest, QueriesWhileThePlayerWalksSeeEveryOtherMoveToo) {
    GameObject* tree = Make("Tree", {5, 0, 0}, kTreesLayer);
    Sphere(tree, 0.5f);
    for (int i = 0; i < 20; ++i)
        Sphere(Make("Stone" + std::to_string(i), {-10.0f - 2 * i, 0, 10}, kStonesLayer), 0.5f);
    GameObject* camera = Make("Camera", {0, 10, -10});
    GameObject* player = Make("Player", {0, 0, 0});
    // A kinematic body is not driven by gravity or contacts, so the player stays exactly where the
    // test puts it.
    player->AddComponent<Rigidbody>()->SetIsKinematic(true);
    Sphere(player, 0.3f);
    Sphere(Make("Reach", {0, 0, 0}, kItemsLayer, player), 1.0f, /*trigger=*/true);
    std::vector<GameObject*> workers;
    for (int i = 0; i < 3; ++i) {
        workers.push_back(Make("Worker" + std::to_string(i), {0, 0, 20.0f + 2 * i}));
        workers.back()->AddComponent<Rigidbody>()->SetIsKinematic(true);
        Sphere(workers.back(), 0.3f);
    }
    // The one step of this test. The loop below moves and queries without stepping, so its queries
    // cannot lean on a fixed step to bring positions up to date.
    Step();

    struct Frame {
        GameObject* player;
        GameObject* tree;
        GameObject* camera;
        std::vector<GameObject*>& workers;
        float x;
    };
    // A plain function pointer takes lambdas without captures, so what a move needs is handed over
    // in Frame.
    struct Move {
        const char* what;
        void (*apply)(const Frame& f);
    };
    const Move moves[] = {
        {"the player and the workers",
         [](const Frame& f) {
             f.player->transform()->SetPosition({f.x, 0, 0});
             for (GameObject* w : f.workers)
                 w->transform()->Translate({0.5f, 0, 0});
         }},
        {"the player alone",
         [](const Frame& f) {
             f.player->transform()->SetPosition({f.x, 0, 0});
         }},
        {"the player turning as it walks",
         [](const Frame& f) {
             f.player->transform()->SetPositionAndRotation({f.x, 0, 0}, Quat::Euler(0, 10 * f.x, 0));
         }},
        {"the player and the camera",
         [](const Frame& f) {
             f.player->transform()->SetPosition({f.x, 0, 0});
             f.camera->transform()->SetPosition({f.x, 10, -10});
         }},
        {"the player and a tree",
         [](const Frame& f) {
             f.player->transform()->SetPosition({f.x, 0, 0});
             f.tree->transform()->SetPosition({f.x + 5, 0, 0});
         }},
    };
    float x = 0;
    for (const Move& move : moves) {
        SCOPED_TRACE(move.what);
        for (int frame = 0; frame < 3; ++frame) {
            x += 0.5f;
            move.apply({player, tree, camera, workers, x});
            EXPECT_EQ(Found({x, 0, 0}, 0.1f, LayerMask::GetMask({"Items"})),
                      (std::set<std::string>{"Reach"}));
            // The mask matters here: at x = 5 the player stands inside the tree, which is on
            // another layer and so stays out of the result.
            EXPECT_EQ(Found({x, 0, 0}, 0.1f, 1), (std::set<std::string>{"Player"})); // the default layer
            // The player's near side is at x - 0.3 and this probe reaches x - 0.4, so a hit means
            // the old position is still in use.
            EXPECT_TRUE(Found({x - 0.5f, 0, 0}, 0.1f, 1).empty()) << "no trace where the player stood";
            // Read back from the transform, because the tree stays at x = 5 until the last kind of
            // move takes it along.
            const float treeX = tree->transform()->position().x;
            EXPECT_EQ(Found({treeX, 0, 0}, 0.1f, LayerMask::GetMask({"Trees"})),
                      (std::set<std::string>{"Tree"}));
            // The workers stand 2 apart with a radius of 0.3, so a probe at the middle one cannot
            // touch its neighbours.
            const Vector3 worker = workers[1]->transform()->position();
            EXPECT_EQ(Found(worker, 0.1f, 1), (std::set<std::string>{"Worker1"}));
        }
    }
}

// Most frames move transforms that carry no collider (the camera, tweened props, animated parts):
// those moves alone leave every collider where it is, and a collider that moves among them, itself
// or through a parent without one, is still found where it went.
TEST_F(OverlapQueryTest, QueriesFollowCollidersAmongMovesOfTransformsWithoutOne) {
    GameObject* camera = Make("Camera", {0, 10, -10});
    GameObject* prop = Make("Prop", {0, 0, 30});
    Make("PropPart", {0, 1, 0}, 0, prop);
    GameObject* stone = Make("Stone", {10, 0, 0});
    Sphere(stone, 0.3f);
    GameObject* holder = Make("Holder", {-10, 0, 0});
    GameObject* carried = Make("Carried", {0, 1, 0}, 0, holder);
    Sphere(carried, 0.3f);
    GameObject* player = Make("Player", {0, 0, 10});
    player->AddComponent<Rigidbody>()->SetIsKinematic(true);
    Sphere(player, 0.3f);
    Step();

    struct Move {
        const char* what;
        // The moves capture the scene's objects by reference, which a plain function pointer could
        // not hold.
        std::function<void(float x)> apply;
    };
    const Move moves[] = {
        {"the camera and a prop alone",
         [&](float x) {
             camera->transform()->SetPosition({x, 10, -10});
             prop->transform()->SetPosition({x, 0, 30});
         }},
        {"the camera and a stone",
         [&](float x) {
             camera->transform()->SetPosition({x, 10, -10});
             stone->transform()->SetPosition({10, 0, x});
         }},
        {"a holder without a collider carrying one",
         [&](float x) {
             prop->transform()->SetPosition({x, 0, 30});
             // The holder has no collider of its own, yet its move has to reach the one on its
             // child, which keeps its offset and travels along in z.
             holder->transform()->SetPosition({-10, 0, x});
         }},
        {"a stone moved twice beside the walking player",
         [&](float x) {
             player->transform()->SetPosition({x, 0, 10});
             // The stone goes to x = 20 and then back to x = 10 before any query, with another
             // move in between. The query must go by the last place, not by the first move noted.
             stone->transform()->SetPosition({20, 0, x});
             camera->transform()->SetPosition({x, 10, -10});
             stone->transform()->SetPosition({10, 0, x});
         }},
        {"a collider put on the camera after it moved",
         [&](float x) {
             camera->transform()->SetPosition({x, 10, -10});
             // The collider is added in the first frame of this move and the check keeps later
             // frames from adding a second. It must be found at the place the camera had already
             // moved to.
             if (!camera->GetComponent<Collider>()) Sphere(camera, 0.3f);
         }},
    };
    const GameObject* const watched[] = {stone, carried, player, camera};
    std::map<std::string, Vector3> was;
    float x = 0;
    for (const Move& move : moves) {
        SCOPED_TRACE(move.what);
        for (int frame = 0; frame < 4; ++frame) {
            x += 0.5f;
            move.apply(x);
            for (const GameObject* g : watched) {
                // Passes over the camera until the last kind of move gives it a collider.
                if (!g->GetComponent<Collider>()) continue;
                const std::string& name = g->name;
                const Vector3 at = g->transform()->position();
                EXPECT_EQ(Found(at, 0.1f), (std::set<std::string>{name})) << "frame " << frame;
                // Movers go 0.5 a frame, so this runs when an object leaps at the start of its
                // turn, as the stone does from z = 0 to 2.5. The limit of 1 is well over the 0.4
                // that stone and probe reach together, so a hit is a leftover.
                if (was.count(name) && glm::length(was[name] - at) > 1.0f) {
                    EXPECT_TRUE(Found(was[name], 0.1f).empty()) << name << " left a trace, frame " << frame;
                }
                was[name] = at;
            }
            // Steps after every second frame, so queries run both on the first moves after a step
            // and on moves of two frames piled up.
            if (frame % 2 == 1) Step();
        }
    }
}

TEST_F(OverlapQueryTest, BoxesAndCapsulesAreTestedByTheirShapeNotTheirBounds) {
    GameObject* wall = Make("Wall", {0, 0, 0});
    Box(wall, {4, 1, 0.2f});
    wall->transform()->SetRotation(Quat::Euler(0, 45, 0));
    GameObject* post = Make("Post", {10, 0, 0});
    auto* capsule = post->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.3f);
    capsule->SetHeight(3);
    // The centre lifts the capsule to stand from y = 0 to 3. Its round top is centred at 2.7, so
    // the point beside it is 0.47 away, more than the 0.35 of both radii, though it touches the
    // bounds.
    capsule->SetCenter({0, 1.5f, 0});

    // (1.2, 0, 1.2) lies inside the turned wall's bounds but off the wall itself.
    // The wall runs along (1, 0, -1).
    EXPECT_TRUE(Found({1.2f, 0, 1.2f}, 0.2f).empty());
    EXPECT_EQ(Found({1.2f, 0, -1.2f}, 0.2f), (std::set<std::string>{"Wall"}));
    EXPECT_EQ(Found({10, 2.9f, 0}, 0.05f), (std::set<std::string>{"Post"}));
    EXPECT_TRUE(Found({10.3f, 2.9f, 0.3f}, 0.05f).empty()); // beside the round top
}

// The points are far from the slab's centre, so a search that went by the centre would miss it.
// The first sphere dips to y = -0.1, below the top face at 0; the second stops at 0.3.
TEST_F(OverlapQueryTest, AGroundSlabIsFoundEverywhereOnIt) {
    Ground(200);
    EXPECT_EQ(Found({-150, 0.1f, 170}, 0.2f), (std::set<std::string>{"Ground"}));
    EXPECT_TRUE(Found({-150, 0.5f, 170}, 0.2f).empty());
}

} // namespace
} // namespace physics_test
