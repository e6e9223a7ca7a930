/*
 * Drives the pooled test cube through its life: lending gives it a random upward throw and
 * material, falling too low sends it back to the pool by itself, and the end of a level leaves it
 * alone.
 */
#include "framework/pools/TestGamePoolCube.h"

#include "framework/constants/Const.h"
#include "framework/pools/PoolEvents.h"
#include "tests/framework/pools/PoolTestSupport.h"

namespace frameworktest {
namespace {

using Orvane::GamePool;

class TestGamePoolCubeTest : public PoolTest {};

TEST_F(TestGamePoolCubeTest, LentCubeIsThrownUpWithACubeMaterial) {
    // The sideways speed and the material are drawn at random; the seed makes the draw repeatable,
    // and the checks accept the whole allowed range.
    Random::InitState(5);
    GamePool* pool = MakeGamePool();
    GameObject* cube = pool->Spawn("TestCube");
    auto* body = cube->GetComponent<Rigidbody>();
    const Vector3 v = body->velocity();
    EXPECT_FLOAT_EQ(v.y, 10);
    EXPECT_LE(std::abs(v.x), 10);
    EXPECT_LE(std::abs(v.z), 10);
    EXPECT_EQ(body->angularVelocity(), Vector3(0));
    Material* material = cube->GetComponent<MeshRenderer>()->sharedMaterial().Get();
    ASSERT_NE(material, nullptr);
    const auto& cubes = Orvane::Constants::Const::Materials()->cube;
    EXPECT_TRUE(material == cubes[0].Get() || material == cubes[1].Get());
}

TEST_F(TestGamePoolCubeTest, CubeGoesBackOnceItFallsBelowMinusTen) {
    GamePool* pool = MakeGamePool();
    GameObject* cube = pool->Spawn("TestCube");
    // One unit above the limit at 30 units a second, the cube crosses -10 in about 1/30 s. The 60
    // frames are only a cap that ends the loop if it never returns.
    cube->transform()->SetPosition({0, -9, 0});
    cube->GetComponent<Rigidbody>()->SetVelocity({0, -30, 0});
    for (int i = 0; i < 60 && cube->activeSelf(); ++i)
        Frames(1);
    EXPECT_FALSE(cube->activeSelf());
    EXPECT_TRUE(pool->POOL.at(pool->ENTRIES.at("TestCube").uniqueID).objects[0].ready);
}

TEST_F(TestGamePoolCubeTest, CubeNeverJoinsTheLevelDestroyEvent) {
    GamePool* pool = MakeGamePool();
    GameObject* level = GameObject::Create("Level");
    GameObject* cube = pool->Spawn("TestCube", Vector3(0, 5, 0), Vector3(0), level->transform());
    // Crate copies are taken back and detached by this event; the cube must stay both active and
    // under the level.
    Orvane::PoolEvents::BeforeLevelDestroy.Raise();
    EXPECT_TRUE(cube->activeSelf());
    EXPECT_EQ(cube->transform()->parent(), level->transform());
}

} // namespace
} // namespace frameworktest
