// The contact solve works on several touching bodies at once, side by side, and bodies wait for it
// with others like them. Whoever a body is solved beside, and wherever it waits, its landing is its
// own: bit for bit the same as when it is the only body in the yard.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "platform/engine/Types.h"

namespace physics_test {
namespace {

class ContactSolveTest : public PhysicsTest {};

// One item of the yard: its shape and how it starts.
struct Item {
    int shape; // 0 wood box, 1 ball, 2 log (a capsule), 3 wide crate
    Vector3 position;
    Vector3 euler;
    Vector3 velocity;
    Vector3 spin;
};

// The height of each shape's centre lying flat on the ground.
constexpr float kRestHeight[] = {0.075f, 0.15f, 0.1f, 0.25f};

// Items of every kind the solve groups by: resting flat (four corners down, settled at once),
// lying on an edge, rolling, tumbling onto the slab or the stone (many contacts, every
// iteration), dropping from high up (in the air for a while, then a fast impact).
std::vector<Item> YardItems() {
    std::vector<Item> items;
    Dice dice{1230};
    for (int i = 0; i < 40; ++i) {
        Item it{0, Vector3(0), Vector3(0), Vector3(0), Vector3(0)};
        it.shape = i % 4;
        const int start = (i / 4) % 5;
        const float x = dice.Range(-3, 3), z = dice.Range(-3, 3);
        switch (start) {
        case 0: // resting on the ground as it lies
            it.position = {x, kRestHeight[it.shape], z};
            it.euler = {0, dice.Range(0, 360), 0};
            break;
        case 1: // on one edge, about to fall over
            it.position = {x, 0.12f, z};
            it.euler = {45, dice.Range(0, 360), 0};
            break;
        case 2: // thrown across the ground
            it.position = {x, 0.3f, z};
            it.euler = {dice.Range(0, 360), dice.Range(0, 360), dice.Range(0, 360)};
            it.velocity = {dice.Range(-3, 3), dice.Range(0, 2), dice.Range(-3, 3)};
            it.spin = {dice.Range(-6, 6), dice.Range(-6, 6), dice.Range(-6, 6)};
            break;
        case 3: // tumbling onto the slab or the stone
            it.position = i % 8 < 4 ? Vector3(4 + dice.Range(-0.5f, 0.5f), 1.2f, dice.Range(-0.5f, 0.5f))
                                    : Vector3(-4 + dice.Range(-0.3f, 0.3f), 1.5f, dice.Range(-0.3f, 0.3f));
            it.euler = {dice.Range(0, 360), dice.Range(0, 360), 0};
            it.spin = {dice.Range(-4, 4), 0, dice.Range(-4, 4)};
            break;
        default: // dropped from high up
            it.position = {x, dice.Range(3, 6), z};
            it.euler = {dice.Range(0, 360), 0, dice.Range(0, 360)};
            it.velocity = {0, -dice.Range(0, 4), 0};
            break;
        }
        items.push_back(it);
    }
    return items;
}

// The yard's obstacles: the ground, a tilted slab and a stone.
void BuildYard() {
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({100, 1, 100});
    GameObject* slab = GameObject::Create("Slab");
    slab->transform()->SetPositionAndRotation({4, 0.3f, 0}, Quat::Euler(0, 0, 20));
    slab->AddComponent<BoxCollider>()->SetSize({2, 0.2f, 2});
    GameObject* stone = GameObject::Create("Stone");
    stone->transform()->SetPosition({-4, 0.2f, 0});
    stone->AddComponent<SphereCollider>()->SetRadius(0.6f);
}

Rigidbody* AddItem(const Item& it, int n) {
    GameObject* g = GameObject::Create("Item" + std::to_string(n));
    g->transform()->SetPositionAndRotation(it.position, Quat::Euler(it.euler.x, it.euler.y, it.euler.z));
    switch (it.shape) {
    case 0:
        g->AddComponent<BoxCollider>()->SetSize({0.4f, 0.15f, 0.15f});
        break;
    case 1:
        g->AddComponent<SphereCollider>()->SetRadius(0.15f);
        break;
    case 2: {
        auto* c = g->AddComponent<CapsuleCollider>();
        c->SetRadius(0.1f);
        c->SetHeight(0.7f);
        c->SetDirection(0);
        break;
    }
    default:
        g->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.8f});
        break;
    }
    auto* rb = g->AddComponent<Rigidbody>();
    rb->SetVelocity(it.velocity);
    rb->SetAngularVelocity(it.spin);
    return rb;
}

// The bits of each item's pose and velocities after each step.
using Path = std::vector<uint32_t>;

void Record(const Rigidbody& rb, Path& path) {
    const Vector3 x = rb.position(), v = rb.velocity(), w = rb.angularVelocity();
    const Quaternion q = rb.rotation();
    for (float f : {x.x, x.y, x.z, q.w, q.x, q.y, q.z, v.x, v.y, v.z, w.x, w.y, w.z})
        path.push_back(std::bit_cast<uint32_t>(f));
}

constexpr int kSteps = 120;

TEST_F(ContactSolveTest, AnItemLandsTheSameBitForBitWhoeverIsSolvedBesideIt) {
    const std::vector<Item> items = YardItems();

    // All together: each solve group mixes items of other shapes and starts, and items in the air
    // and at rest drop in and out of the solve.
    std::vector<Path> together(items.size());
    BuildYard();
    std::vector<Rigidbody*> bodies;
    for (size_t n = 0; n < items.size(); ++n)
        bodies.push_back(AddItem(items[n], static_cast<int>(n)));
    size_t solvedMost = 0; // items on or near something at one step, at the most
    for (int s = 0; s < kSteps; ++s) {
        Step();
        size_t low = 0;
        for (size_t n = 0; n < bodies.size(); ++n) {
            Record(*bodies[n], together[n]);
            low += !bodies[n]->IsSleeping() && bodies[n]->position().y < 1.0f ? 1 : 0;
        }
        solvedMost = std::max(solvedMost, low);
    }
    // Enough bodies touch at once to fill several groups of each kind.
    EXPECT_GT(solvedMost, 24u);

    for (size_t n = 0; n < items.size(); ++n) {
        SCOPED_TRACE("item " + std::to_string(n));
        TearDown();
        SetUp();
        BuildYard();
        Rigidbody* alone = AddItem(items[n], static_cast<int>(n));
        Path path;
        for (int s = 0; s < kSteps; ++s) {
            Step();
            Record(*alone, path);
        }
        EXPECT_TRUE(path == together[n]) << "its path differs from its path alone";
    }
}

} // namespace
} // namespace physics_test
