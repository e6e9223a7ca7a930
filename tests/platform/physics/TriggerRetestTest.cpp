// A trigger pass against the plain rule it stands for: after every fixed step the kept contacts are
// exactly the pairs whose placed shapes overlap (one of the two a trigger, one carrying a body, not
// parts of one body), whether many colliders moved or few. And the shortcuts the pass takes on the
// way: the grid's candidates of a small box gathered in one run, and a ball against a box along the
// world axes.
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "PhysicsTestSupport.h"
#include "platform/engine/Types.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/SpatialGrid.h"

namespace physics_test {
namespace {

using geom::Aabb;
using geom::SpatialGrid;
using geom::WorldShape;

std::vector<uint32_t> Listed(const SpatialGrid& g, const Aabb& box) {
    std::vector<uint32_t> out;
    g.ForEachList(box, [&](std::span<const uint32_t> ids) { out.insert(out.end(), ids.begin(), ids.end()); });
    return out;
}

Aabb Around(const Vector3& c, const Vector3& half) {
    return {c - half, c + half};
}

TEST(TriggerGatherTest, ASmallBoxsCandidatesComeInOneRunInTheGridsOrder) {
    SpatialGrid g(2.0f);
    Dice dice{777};
    // Scattered entries of one to four cells, a crowded cell whose list outgrows its own place, and
    // two entries in the large list.
    uint32_t next = 0;
    for (int i = 0; i < 300; ++i) {
        const Vector3 c{dice.Range(-20, 20), 0, dice.Range(-20, 20)};
        g.Insert(next++, g.RangeOf(Around(c, Vector3(dice.Range(0.05f, 1.2f)))));
    }
    for (uint32_t i = 0; i < 3 * geom::IdList::kInline; ++i)
        g.Insert(next++, g.RangeOf(Around({5.5f, 0, 5.5f}, Vector3(0.2f))));
    g.Insert(next++, g.RangeOf({{-200, -1, -200}, {200, 0, 200}}));
    g.Insert(next++, g.RangeOf({{-100, 0, 3}, {100, 4, 3.5f}}));
    ASSERT_EQ(g.Large().size(), 2u);
    uint32_t run[SpatialGrid::kGatherRoom];
    int gathered = 0;
    for (int i = 0; i < 2000; ++i) {
        const float half = i % 2 ? dice.Range(0.05f, 1.0f) : dice.Range(0.05f, 3.0f);
        const Vector3 c{dice.Range(-26, 26), 0, dice.Range(-26, 26)};
        const Aabb box = Around(c, Vector3(half, 0.5f, half));
        const SpatialGrid::Range r = g.RangeOf(box);
        const int n = g.Gather(box, run);
        if (r.x1 - r.x0 <= 1 && r.z1 - r.z0 <= 1) {
            ASSERT_GE(n, 0) << "a box of four cells at most";
        }
        if (n < 0) continue;
        ++gathered;
        ASSERT_EQ(std::vector<uint32_t>(run, run + n), Listed(g, box)) << "box at " << c.x << ", " << c.z;
    }
    EXPECT_GT(gathered, 1000);
    // The crowded cell's list, on the heap, is gathered too.
    const Aabb crowded = Around({5.5f, 0, 5.5f}, Vector3(0.1f));
    ASSERT_GE(g.Gather(crowded, run), 3 * static_cast<int>(geom::IdList::kInline));
    EXPECT_EQ(std::vector<uint32_t>(run, run + g.Gather(crowded, run)), Listed(g, crowded));
}

TEST(TriggerGatherTest, BoxesBeyondThePopulatedCellsAndEmptyGridsGatherTheLargeListAlone) {
    SpatialGrid g(2.0f);
    uint32_t run[SpatialGrid::kGatherRoom];
    // Nothing in any cell yet: the grid's walk is left to ForEachList.
    g.Insert(9, g.RangeOf({{-200, -1, -200}, {200, 0, 200}}));
    EXPECT_EQ(Listed(g, Around({0, 0, 0}, Vector3(0.3f))), (std::vector<uint32_t>{9}));
    const int before = g.Gather(Around({0, 0, 0}, Vector3(0.3f)), run);
    EXPECT_TRUE(before == -1 || (before == 1 && run[0] == 9));
    g.Insert(1, g.RangeOf(Around({1, 0, 1}, Vector3(0.3f))));
    struct Case {
        const char* name;
        Aabb box;
        std::vector<uint32_t> listed;
    };
    const Case cases[] = {
        {"far off the populated cells", Around({40, 0, 40}, Vector3(0.3f)), {9}},
        {"in the populated cell", Around({1.2f, 0, 0.8f}, Vector3(0.3f)), {9, 1}},
        {"NaN bounds", Around({std::nanf(""), 0, 0}, Vector3(0.3f)), {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Listed(g, c.box), c.listed);
        const int n = g.Gather(c.box, run);
        ASSERT_GE(n, 0);
        EXPECT_EQ(std::vector<uint32_t>(run, run + n), c.listed);
    }
}

TEST(TriggerOverlapTest, ABallAgainstABoxAlongTheWorldAxesAgreesWithTheGeneralTest) {
    const WorldShape box = WorldShape::Box({1, -0.5f, 2}, glm::mat3(1.0f), {3, 0.5f, 1});
    // The axes as a placement may leave them: noughts of either sign count as the world's axes.
    glm::mat3 signed0(1.0f);
    signed0[0][1] = -0.0f;
    signed0[2][0] = -0.0f;
    const WorldShape box2 = WorldShape::Box({-4, 1, 0}, signed0, {0.5f, 0.5f, 0.5f});
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    struct Case {
        Vector3 center;
        float radius;
    };
    const Case cases[] = {{{1, 0.2f, 2}, 0.3f},      {{1, 0.3f, 2}, 0.3f},   {{1, 0.30001f, 2}, 0.3f},
                          {{4.2f, 0, 3.2f}, 0.3f},   {{-2, -0.5f, 2}, 0.0f}, {{-2.000001f, -0.5f, 2}, 0},
                          {{1, -0.5f, 2}, 0.0f},     {{0, inf, 0}, 0.3f},    {{0, inf, 0}, inf},
                          {{inf, 0, 0}, inf},        {{nan, 0, 0}, 1.0f},    {{0, 0, 0}, nan},
                          {{-1e30f, 0, 1e30f}, inf}, {{0, 0, 0}, -0.0f},     {{1e-39f, 0, 2}, 0.3f},
                          {{-4.5f, 1.5f, 0.5f}, 0}};
    for (const WorldShape* b : {&box, &box2})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.center.x << " " << c.center.y << " " << c.center.z << " r " << c.radius);
            EXPECT_EQ(geom::OverlapsSphereAligned(*b, c.center, c.radius),
                      geom::OverlapsSphere(*b, c.center, c.radius));
        }
    Dice dice{777};
    int met = 0;
    for (int i = 0; i < 20000; ++i) {
        const Vector3 c{dice.Range(-4, 6), dice.Range(-2, 1.5f), dice.Range(-1, 5)};
        const float r = dice.Range(0, 1);
        const bool general = geom::OverlapsSphere(box, c, r);
        ASSERT_EQ(geom::OverlapsSphereAligned(box, c, r), general) << i;
        met += general;
    }
    EXPECT_GT(met, 2000);
    EXPECT_LT(met, 18000);
}

// Pads, posts and balls of every kind (some on bodies, some turned), items that carry a pickup ball
// on a child, moved at random each step: many of them in some steps, so that the pass looks round
// every trigger, and a few in others, so that it looks round the moved colliders.
class TriggerRetestTest : public PhysicsTest {
protected:
    Dice dice{777};
    std::vector<GameObject*> movers;
    std::vector<Collider*> colliders;
    // One step's callbacks by kind (0 enter, 1 stay, 2 exit): the collider told and the other one.
    using Told = std::set<std::pair<Collider*, Collider*>>;
    Told told[3];

    class Listener : public Behaviour {
    public:
        TriggerRetestTest* test = nullptr;
        Collider* own = nullptr;

    protected:
        void OnTriggerEnter(Collider& other) override { test->Tell(0, own, &other); }
        void OnTriggerStay(Collider& other) override { test->Tell(1, own, &other); }
        void OnTriggerExit(Collider& other) override { test->Tell(2, own, &other); }
    };

    void SetUp() override {
        PhysicsTest::SetUp();
        RegisterType<Listener, Behaviour>("TriggerRetestListener");
    }

    void Tell(int kind, Collider* own, Collider* other) {
        EXPECT_TRUE(told[kind].insert({own, other}).second) << "told twice in one step";
    }

    Vector3 Anywhere() { return {dice.Range(-6, 6), dice.Range(-0.4f, 1.5f), dice.Range(-6, 6)}; }

    Collider* AddShape(GameObject* g, bool trigger) {
        Collider* c = nullptr;
        switch (dice.Below(3)) {
        case 0:
            c = Sphere(g, dice.Range(0.1f, 0.8f), trigger);
            break;
        case 1:
            c = Box(g, {dice.Range(0.2f, 2.5f), dice.Range(0.2f, 1.5f), dice.Range(0.2f, 2.5f)}, trigger);
            break;
        default: {
            auto* cap = g->AddComponent<CapsuleCollider>();
            cap->SetRadius(dice.Range(0.1f, 0.5f));
            cap->SetHeight(dice.Range(0.5f, 2.5f));
            cap->SetIsTrigger(trigger);
            c = cap;
        }
        }
        colliders.push_back(c);
        // Half of them listen, so that loud and quiet contacts are both kept.
        if (dice.Below(2)) {
            auto* l = g->AddComponent<Listener>();
            l->test = this;
            l->own = c;
        }
        return c;
    }

    void Turn(GameObject* g) {
        if (dice.Below(2))
            g->transform()->SetRotation(Quat::Euler(0, dice.Range(0, 360), dice.Range(-30, 30)));
    }

    void Build() {
        GameObject* ground = Ground(8);
        colliders.push_back(ground->GetComponent<Collider>());
        for (int i = 0; i < 30; ++i) { // still pads and posts, triggers or solid
            GameObject* g = Make("Still" + std::to_string(i), Anywhere());
            AddShape(g, dice.Below(3) != 0);
            Turn(g);
        }
        for (int i = 0; i < 40; ++i) { // items: a solid box and a pickup ball on a child
            GameObject* item = Make("Item" + std::to_string(i), Anywhere());
            item->AddComponent<Rigidbody>()->SetIsKinematic(true);
            colliders.push_back(Box(item, {0.4f, 0.15f, 0.15f}));
            GameObject* pickup = Make("Pickup" + std::to_string(i), Vector3(0), kItemsLayer, item);
            pickup->transform()->SetLocalPosition(Vector3(0));
            colliders.push_back(Sphere(pickup, dice.Range(0.2f, 0.6f), /*trigger=*/true));
            if (dice.Below(2)) {
                auto* l = pickup->AddComponent<Listener>();
                l->test = this;
                l->own = colliders.back();
            }
            Turn(item);
            movers.push_back(item);
        }
        for (int i = 0; i < 30; ++i) { // bodies of one shape, trigger or solid
            GameObject* g = Make("Body" + std::to_string(i), Anywhere());
            g->AddComponent<Rigidbody>()->SetIsKinematic(true);
            AddShape(g, dice.Below(2) != 0);
            Turn(g);
            movers.push_back(g);
        }
    }

    // The contacts the rule gives for the shapes as placed now.
    std::set<std::pair<Collider*, Collider*>> Expected() {
        PhysicsWorld& world = PhysicsWorld::Instance();
        std::set<std::pair<Collider*, Collider*>> out;
        for (size_t i = 0; i < colliders.size(); ++i)
            for (size_t j = i + 1; j < colliders.size(); ++j) {
                Collider* a = colliders[i];
                Collider* b = colliders[j];
                if (!a->isTrigger() && !b->isTrigger()) continue;
                Rigidbody* ra = world.AttachedBody(*a);
                Rigidbody* rb = world.AttachedBody(*b);
                if ((!ra && !rb) || ra == rb) continue;
                // The trigger first (of two, either way round: they agree away from the very edge).
                const bool aFirst = a->isTrigger();
                if (!geom::Overlaps(*world.PlacedShape(aFirst ? *a : *b),
                                    *world.PlacedShape(aFirst ? *b : *a)))
                    continue;
                auto key = std::minmax(a, b);
                out.insert({key.first, key.second});
            }
        return out;
    }
    // The callbacks a change of contacts from `before` to `now` sends: to each side that listens.
    Told Telling(const std::set<std::pair<Collider*, Collider*>>& pairs) const {
        Told out;
        for (const auto& [a, b] : pairs) {
            if (Listens(a)) out.insert({a, b});
            if (Listens(b)) out.insert({b, a});
        }
        return out;
    }
    bool Listens(Collider* c) const { return c->gameObject()->GetComponent<Listener>() != nullptr; }
};

TEST_F(TriggerRetestTest, KeptContactsAreThePairsThatOverlapAfterEveryStepOfManyOrFewMoves) {
    Build();
    Step();
    auto before = Expected();
    size_t most = 0;
    for (int step = 0; step < 120; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        // Bursts of many moves and stretches of few.
        const int moved = (step / 10) % 2 ? static_cast<int>(movers.size()) : 1 + dice.Below(4);
        for (int k = 0; k < moved; ++k) {
            GameObject* g = movers[static_cast<size_t>(dice.Below(static_cast<int>(movers.size())))];
            Transform* t = g->transform();
            t->SetPosition(t->position() + Vector3(dice.Range(-0.5f, 0.5f), dice.Range(-0.2f, 0.2f),
                                                   dice.Range(-0.5f, 0.5f)));
            if (dice.Below(4) == 0) Turn(g);
        }
        for (Told& t : told)
            t.clear();
        Step();
        const auto expected = Expected();
        ASSERT_EQ(PhysicsWorld::Instance().TriggerContactCount(), expected.size());
        std::set<std::pair<Collider*, Collider*>> began, stayed, ended;
        for (const auto& pair : expected)
            (before.count(pair) ? stayed : began).insert(pair);
        for (const auto& pair : before)
            if (!expected.count(pair)) ended.insert(pair);
        ASSERT_EQ(told[0], Telling(began));
        ASSERT_EQ(told[1], Telling(stayed));
        ASSERT_EQ(told[2], Telling(ended));
        before = expected;
        most = std::max(most, expected.size());
    }
    EXPECT_GT(most, 40u); // a busy scene, not an empty one
}

} // namespace
} // namespace physics_test
