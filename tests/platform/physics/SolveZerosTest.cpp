// The contact solve keeps every bit of a body's velocities, the sign of a zero included: a -0 that
// no contact changes is still -0 after the step, whoever shares the body's solve, and the lane-wise
// max against zero is std::max's, -0 and NaN included.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "PhysicsTestSupport.h"
#include "platform/engine/Types.h"
#include "platform/physics/PhysicsWorldDetail.h"

namespace physics_test {
namespace {

TEST(SolveLanesTest, MaxZeroGivesStdMaxBitForBit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float cases[] = {-0.0f,
                           0.0f,
                           1.0f,
                           -1.0f,
                           tiny,
                           -tiny,
                           inf,
                           -inf,
                           nan,
                           -nan,
                           std::numeric_limits<float>::max(),
                           -std::numeric_limits<float>::max()};
    for (size_t i = 0; i < std::size(cases); i += 4) {
        const physics_detail::Lanes a{cases[i], cases[i + 1], cases[i + 2], cases[i + 3]};
        const physics_detail::Lanes m = physics_detail::MaxZero(a);
        for (int l = 0; l < 4; ++l) {
            const float x = cases[i + static_cast<size_t>(l)];
            SCOPED_TRACE("case " + std::to_string(i + static_cast<size_t>(l)));
            EXPECT_EQ(std::bit_cast<uint32_t>(m[l]), std::bit_cast<uint32_t>(std::max(x, 0.0f)));
        }
    }
}

class SolveZerosTest : public PhysicsTest {};

uint32_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

// A ball a few millimetres above the ground, falling slowly: its contact is gathered and solved but
// does not push within the step, so nothing the solve adds changes the ball's spin.
Rigidbody* HoveringBall(const std::string& name, float x, const Vector3& spin) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetPosition({x, 0.15f + 0.008f, 0});
    g->AddComponent<SphereCollider>()->SetRadius(0.15f);
    auto* rb = g->AddComponent<Rigidbody>();
    rb->SetAngularDrag(0);
    rb->SetAngularVelocity(spin);
    return rb;
}

TEST_F(SolveZerosTest, ASpinOfMinusZeroStaysMinusZeroThroughTheSolve) {
    struct Case {
        const char* name;
        Vector3 spin;
        int before; // balls of plain spins added before it, solved in its group
    };
    const Case cases[] = {
        {"all -0, alone", {-0.0f, -0.0f, -0.0f}, 0},
        {"all -0, last of a full group", {-0.0f, -0.0f, -0.0f}, 7},
        {"-0 beside a turn, amid others", {-0.0f, 3.0f, -0.0f}, 5},
        {"-0 on y only, amid others", {1.5f, -0.0f, 2.0f}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        GameObject* ground = GameObject::Create("Ground");
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({100, 1, 100});
        for (int k = 0; k < c.before; ++k)
            HoveringBall("Other" + std::to_string(k), 1.0f + static_cast<float>(k), {0.5f, 0, 0.25f});
        Rigidbody* ball = HoveringBall("Ball", -2.0f, c.spin);
        Step();
        // A zero of the spin keeps its sign; a turn is slowed by touching the ground (so the contact
        // was solved), and by nothing else.
        const Vector3 w = ball->angularVelocity();
        for (int a = 0; a < 3; ++a) {
            if (c.spin[a] == 0)
                EXPECT_EQ(Bits(w[a]), Bits(c.spin[a])) << "axis " << a;
            else
                EXPECT_FLOAT_EQ(w[a], c.spin[a] * (1 - 2.0f * 0.02f)) << "axis " << a;
        }
    }
}

} // namespace
} // namespace physics_test
