// Which bodies a fixed step moves: those awake and dynamic, or with a force pending, wherever they
// stand in the world's list of bodies (past 64 and 128 of them too), after bodies before them were
// switched off (the last one then takes the place of the one that left), switched on again, put
// to sleep, woken or made kinematic. Every body falls freely (no ground), so one that moves is seen
// to drop and one that does not keeps its height to the bit.
#include <cstddef>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "platform/engine/Types.h"

namespace physics_test {
namespace {

class SteppedBodiesTest : public PhysicsTest {
protected:
    std::vector<Rigidbody*> bodies;

    void MakeBodies(int count) {
        for (int i = 0; i < count; ++i) {
            GameObject* g = Make("Body" + std::to_string(i), Vector3(static_cast<float>(i), 100, 0));
            Sphere(g, 0.2f);
            bodies.push_back(g->AddComponent<Rigidbody>());
        }
    }
    static bool Moves(const Rigidbody& rb) {
        return rb.gameObject()->activeSelf() && !rb.isKinematic() && !rb.IsSleeping();
    }
    // One step: each body that should move drops, every other keeps its height exactly.
    void StepAndCheck(const std::string& when) {
        std::vector<float> before;
        for (Rigidbody* rb : bodies)
            before.push_back(rb->transform()->position().y);
        std::vector<bool> moves;
        for (Rigidbody* rb : bodies)
            moves.push_back(Moves(*rb));
        Step();
        for (size_t i = 0; i < bodies.size(); ++i) {
            SCOPED_TRACE(when + ": body " + std::to_string(i));
            const float y = bodies[i]->transform()->position().y;
            if (moves[i])
                EXPECT_LT(y, before[i]);
            else
                EXPECT_EQ(y, before[i]);
        }
    }
};

TEST_F(SteppedBodiesTest, EveryAwakeDynamicBodyAndNoOtherMovesAcrossTheListsChanges) {
    MakeBodies(200);
    // Kinematic and asleep ones in every run of 64, the last of all among them.
    for (size_t i : {0u, 3u, 63u, 64u, 100u, 127u, 128u, 150u, 199u})
        bodies[i]->SetIsKinematic(true);
    for (size_t i : {1u, 62u, 65u, 126u, 129u, 190u})
        bodies[i]->Sleep();
    StepAndCheck("first step");
    StepAndCheck("kinematic and asleep ones passed by");

    // Each change in turn, followed by two steps (the first may still look at a body passed by,
    // the second must not forget one that moves).
    struct Change {
        const char* what;
        size_t body;
        enum { Off, On, Sleep, Push, Kinematic, Dynamic } how;
    };
    const Change changes[] = {
        // An awake body leaves: the kinematic last one takes its place.
        {"awake body leaves for the kinematic last", 10, Change::Off},
        // A kinematic one, passed by, leaves: the awake last one must go on moving in its place.
        {"kinematic body leaves for an awake last", 64, Change::Off},
        {"asleep body leaves for an awake last", 129, Change::Off},
        {"awake body past 128 leaves", 160, Change::Off},
        {"woken by a force", 1, Change::Push},
        {"woken by a force past 64", 65, Change::Push},
        {"made dynamic", 3, Change::Dynamic},
        {"made dynamic past 128", 128, Change::Dynamic},
        {"put to sleep", 70, Change::Sleep},
        {"made kinematic", 130, Change::Kinematic},
        {"back in the world at the end", 64, Change::On},
        {"back in the world past the others", 10, Change::On},
        {"pushed while kinematic", 0, Change::Push},
    };
    for (const Change& c : changes) {
        Rigidbody* rb = bodies[c.body];
        switch (c.how) {
        case Change::Off:
            rb->gameObject()->SetActive(false);
            break;
        case Change::On:
            rb->gameObject()->SetActive(true);
            break;
        case Change::Sleep:
            rb->Sleep();
            break;
        case Change::Push:
            rb->AddForce({0, -5, 0}, ForceMode::Impulse);
            break;
        case Change::Kinematic:
            rb->SetIsKinematic(true);
            break;
        case Change::Dynamic:
            rb->SetIsKinematic(false);
            break;
        }
        StepAndCheck(std::string(c.what) + ", first step");
        StepAndCheck(std::string(c.what) + ", second step");
    }
}

// Bodies leave until fewer than 64 are left, and come back: the list shrinks past its runs of 64
// and grows again, and the ones that come back move as new ones do.
TEST_F(SteppedBodiesTest, BodiesLeavingAndComingBackPastRunsOf64KeepMoving) {
    MakeBodies(130);
    for (size_t i = 0; i < bodies.size(); i += 7)
        bodies[i]->SetIsKinematic(true);
    StepAndCheck("first step");
    for (size_t i = 0; i < 80; ++i)
        bodies[i]->gameObject()->SetActive(false);
    StepAndCheck("80 left");
    StepAndCheck("80 left, again");
    for (size_t i = 0; i < 80; ++i)
        bodies[i]->gameObject()->SetActive(true);
    StepAndCheck("all back");
    StepAndCheck("all back, again");
}

} // namespace
} // namespace physics_test
