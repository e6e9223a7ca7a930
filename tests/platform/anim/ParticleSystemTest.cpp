/*
 * Checks how a particle system emits, ages, moves and stops by building small scenes from JSON and
 * reading the system's state back after stepping it. Several tests step one system directly with
 * Simulate in sixtieths of a second, so the expected counts follow from rate, lifetime and elapsed
 * time. The tests that call Frame go through the engine's loop instead, where the time scale
 * counts and resting systems have to be picked up again. Where a test must decide itself when a
 * system starts, playOnAwake is switched off. The SimulateAll test plays the same script twice,
 * once per way of stepping, and compares the recorded positions.
 */
#include "platform/anim/ParticleSystem.h"

#include <functional>

#include "tests/platform/anim/AnimTestSupport.h"

namespace {

using animtest::json;
using engine::ParticleSystem;

class ParticleSystemTest : public animtest::AnimTest {
protected:
    // The fields are taken by value, so the type can be added here without changing the caller's
    // JSON. A field left out keeps the component's default, which some tests rely on, such as
    // playing on awake.
    ParticleSystem* Make(json fields, json children = json::array()) {
        fields["type"] = "ParticleSystem";
        engine::GameObject* g =
            Build({{"name", "Effect"}, {"components", json::array({fields})}, {"children", children}});
        return g->GetComponent<ParticleSystem>();
    }
    // Adding 0.5 rounds to the nearest whole number of steps. A product that lands just under a
    // whole number, as 1.05 * 60 can in float, would otherwise lose its last step: it must give
    // 63, not 62.
    static void Run(ParticleSystem* ps, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i)
            ps->Simulate(1.0f / 60.0f);
    }
};

TEST_F(ParticleSystemTest, EmittedParticlesLiveTheirLifetime) {
    ParticleSystem* ps = Make({{"playOnAwake", false}, {"startLifetime", 1}, {"maxParticles", 8}});
    EXPECT_FALSE(ps->isPlaying());
    ps->Emit(5);
    EXPECT_EQ(ps->particleCount(), 5) << "emitting needs no play";
    EXPECT_FALSE(ps->isPlaying());
    // A second burst of 5 would make 10; only the 3 that still fit under the limit are added.
    ps->Emit(5);
    EXPECT_EQ(ps->particleCount(), 8) << "capped at maxParticles";
    Run(ps, 0.5f);
    EXPECT_EQ(ps->particleCount(), 8);
    // The particles are now 0.5 + 0.6 = 1.1 s old, past their lifetime of 1 s.
    Run(ps, 0.6f);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, PlayEmitsAtItsRateAndStopLetsTheParticlesLiveOn) {
    // A pair of numbers is a range: each particle gets its own lifetime between 2 and 3 s.
    ParticleSystem* ps =
        Make({{"playOnAwake", false}, {"rateOverTime", 30}, {"startLifetime", json::array({2, 3})}});
    ps->Play();
    Run(ps, 1.0f);
    // 30 per second over 60 steps is half a particle a step, so the total may be one off through
    // rounding.
    EXPECT_NEAR(ps->particleCount(), 30, 1);
    for (const auto& p : ps->particles()) {
        EXPECT_GE(p.lifetime, 2.0f);
        EXPECT_LE(p.lifetime, 3.0f);
    }
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    const int before = ps->particleCount();
    // The oldest particle is about 1.5 s old after this, below the shortest lifetime of 2 s, so
    // none may disappear and any change in the count would be a new emission.
    Run(ps, 0.5f);
    EXPECT_EQ(ps->particleCount(), before) << "no new ones; the old ones live on";
    EXPECT_TRUE(ps->IsAlive());
    // Now 3 s have passed since the stop, the longest lifetime, so even the last particle emitted
    // has ended.
    Run(ps, 2.5f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
    ps->Play();
    Run(ps, 0.5f);
    // Without the second argument the particles would live on as above; this behaviour removes
    // them at once, with no step in between.
    ps->Stop(true, engine::ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, PlayAndStopReachTheSystemsBelow) {
    json child = {{"name", "Sparks"},
                  {"components", json::array({{{"type", "ParticleSystem"}, {"playOnAwake", false}}})}};
    ParticleSystem* ps = Make({{"playOnAwake", false}}, json::array({child}));
    ParticleSystem* sparks = ps->transform()->GetChild(0)->gameObject()->GetComponent<ParticleSystem>();
    ASSERT_EQ(ps->Children(), std::vector<ParticleSystem*>{sparks});
    // The argument false keeps the call to this system alone; the default passes it on to the
    // children.
    ps->Play(false);
    EXPECT_FALSE(sparks->isPlaying());
    ps->Stop();
    ps->Play();
    EXPECT_TRUE(sparks->isPlaying());
    // Only the parent stops here. Its IsAlive still answers true because it counts the systems
    // below as well.
    ps->Stop(false);
    EXPECT_TRUE(ps->IsAlive()) << "a child still plays";
    ps->Stop();
    EXPECT_FALSE(sparks->isPlaying());
    // The child is stopped, but Emit needs no play, so it has particles for the parent's Clear to
    // remove.
    sparks->Emit(3);
    ps->Clear();
    EXPECT_EQ(sparks->particleCount(), 0);
}

TEST_F(ParticleSystemTest, OneShotEndsAfterItsDurationAndParticles) {
    ParticleSystem* ps =
        Make({{"looping", false}, {"duration", 1}, {"startLifetime", 0.5}, {"rateOverTime", 20}});
    EXPECT_TRUE(ps->isPlaying()) << "plays on awake";
    // 1.05 s is past the duration of 1 s, so emission is over. Particles born near the end live
    // until about 1.5 s, and the system counts as playing as long as they do.
    Run(ps, 1.05f);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
    // At 1.65 s the last particles are gone too, and only then does the one-shot stop by itself.
    Run(ps, 0.6f);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleSystemTest, SwitchingTheObjectOffClearsAndOnPlaysAgain) {
    ParticleSystem* ps = Make({{"rateOverTime", 60}});
    Run(ps, 0.5f);
    EXPECT_GT(ps->particleCount(), 0);
    // Both effects are checked without another step, so they have to come from the switch itself.
    ps->gameObject()->SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    ps->gameObject()->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, GravityPullsAndLocalParticlesMoveWithTheirObject) {
    // With no start speed and a radius of 0 the particle begins at rest at the origin, so its
    // whole movement comes from gravity.
    ParticleSystem* world = Make({{"playOnAwake", false},
                                  {"startSpeed", 0},
                                  {"gravityModifier", 1},
                                  {"simulationSpace", "World"},
                                  {"shapeRadius", 0}});
    world->Emit(1);
    Run(world, 1.0f);
    // The exact fall is 9.81 / 2 = 4.905. Sixty discrete steps give about 4.82 or 4.99, depending
    // on whether position or velocity is advanced first, and the tolerance admits both.
    EXPECT_NEAR(world->particles()[0].position.y, -4.9f, 0.15f) << "half of g t²";
    world->transform()->SetPosition({10, 0, 0});
    EXPECT_NEAR(world->WorldPosition(world->particles()[0]).x, 0.0f, 1e-4f) << "world particles stay";

    ParticleSystem* local = Make({{"playOnAwake", false}, {"startSpeed", 0}, {"shapeRadius", 0}});
    local->Emit(1);
    // The particle's stored position is relative to the object, so moving the object by 10 moves
    // the particle's world position by 10 without a step.
    local->transform()->SetPosition({10, 0, 0});
    EXPECT_NEAR(local->WorldPosition(local->particles()[0]).x, 10.0f, 1e-4f) << "local particles follow";
}

TEST_F(ParticleSystemTest, LocalGravityFollowsEveryTurnOfTheObjectAndItsParents) {
    // Grand > Parent > Effect; each turn is followed by one step, whose pull on a resting
    // particle must be world gravity seen from the effect as it stands then.
    json effect = {{"name", "Effect"},
                   {"components", json::array({{{"type", "ParticleSystem"},
                                                {"playOnAwake", false},
                                                {"startSpeed", 0},
                                                {"startLifetime", 100},
                                                {"shapeRadius", 0},
                                                {"gravityModifier", 1}}})}};
    json parent = {{"name", "Parent"}, {"children", json::array({effect})}};
    engine::GameObject* grandObject = Build({{"name", "Grand"}, {"children", json::array({parent})}});
    engine::Transform* grand = grandObject->transform();
    engine::Transform* mid = grand->GetChild(0);
    engine::Transform* own = mid->GetChild(0);
    ParticleSystem* ps = own->gameObject()->GetComponent<ParticleSystem>();
    engine::Transform* other = Build({{"name", "Other"}})->transform();
    other->SetRotation(engine::Quat::Euler({0, 0, 90}));
    ps->Emit(1);
    // Returns the turn as a callable to be run later, when its case comes up. A case that combines
    // turns has to call the result itself.
    const auto turn = [](engine::Transform* t, engine::Vector3 euler) {
        return [t, euler] { t->SetLocalRotation(engine::Quat::Euler(euler)); };
    };
    // The cases run in this order on one hierarchy and one particle, so each starts from the
    // rotations and gravity the earlier ones left. Reordering or removing one changes what the
    // later ones test.
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"nothing turned yet", [] {}},
        {"the object turns", turn(own, {0, 0, 90})},
        {"it stays", [] {}},
        {"its parent turns", turn(mid, {90, 0, 0})},
        {"its grandparent turns", turn(grand, {0, 0, 180})},
        {"its grandparent turns again", turn(grand, {0, 0, 45})},
        {"the grandparent and then the parent turn",
         [&] {
             turn(grand, {30, 0, 0})();
             turn(mid, {0, 60, 0})();
         }},
        {"the grandparent only moves",
         [&] {
             // A move alone must leave the pull unchanged, since a direction does not depend on
             // position.
             grand->SetPosition({3, 4, 5});
         }},
        {"the parent is put under a turned object", [&] { mid->SetParent(other, false); }},
        {"the turned object turns back", turn(other, {0, 0, 0})},
        {"gravity doubles", [&] { ps->gravityModifier = 2; }},
        {"gravity is switched off", [&] { ps->gravityModifier = 0; }},
        {"gravity comes back", [&] { ps->gravityModifier = -1; }},
    };
    const float dt = 1.0f / 60.0f;
    for (const auto& c : cases) {
        c.change();
        // The particle keeps its speed from case to case, so only the difference over one step
        // shows the pull of the moment.
        const engine::Vector3 before = ps->particles()[0].velocity;
        ps->Simulate(dt);
        const engine::Vector3 gained = ps->particles()[0].velocity - before;
        // World gravity turned into the effect's own axes. With gravityModifier 1 a step adds 9.81
        // / 60 = 0.1635; after the first quarter turn about z that pull lies along the effect's
        // negative x instead of its negative y.
        const engine::Vector3 want =
            own->InverseTransformDirection({0, -9.81f * ps->gravityModifier, 0}) * dt;
        EXPECT_NEAR(gained.x, want.x, 1e-5f) << c.what;
        EXPECT_NEAR(gained.y, want.y, 1e-5f) << c.what;
        EXPECT_NEAR(gained.z, want.z, 1e-5f) << c.what;
    }
}

TEST_F(ParticleSystemTest, FramesStepParticlesOnGameTime) {
    // The lifetime of 10 s outlasts the test, so no particle dies and the count shows emission
    // alone: 60 per second over 30 frames of 1/60 s is 30.
    ParticleSystem* ps = Make({{"rateOverTime", 60}, {"startLifetime", 10}});
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_NEAR(ps->particleCount(), 30, 1);
    // At scale 0 game time stands still, so further frames must not emit anything.
    engine::Time::SetTimeScale(0);
    const int n = ps->particleCount();
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(ps->particleCount(), n);
}

TEST_F(ParticleSystemTest, SimulateAllStepsTheSystemsInTheOrderTheyBecameActive) {
    // Systems that rest, play, emit and come back on in any order: stepping them all at once must
    // draw from the particles' random source as stepping each of All() in turn does.
    using Scene = std::function<void(int frame, ParticleSystem* a, ParticleSystem* b)>;
    const struct {
        const char* what;
        Scene scene;
    } cases[] = {
        {"the later one starts first",
         [](int f, ParticleSystem* a, ParticleSystem* b) {
             // The first system is created first but starts last, so the order of playing differs
             // from the order of becoming active.
             if (f == 2) b->Play();
             if (f == 5) a->Play();
         }},
        {"the first one comes back on behind the other",
         [](int f, ParticleSystem* a, ParticleSystem* b) {
             if (f == 1) a->Play();
             if (f == 2) b->Play();
             // Off from frame 3 to 5, the first system returns in frame 6 behind the second. It
             // rests for that frame, as playOnAwake is off, and plays again from frame 7.
             if (f == 3) a->gameObject()->SetActive(false);
             if (f == 6) a->gameObject()->SetActive(true);
             if (f == 7) a->Play();
         }},
        {"one emits at once while the other plays",
         [](int f, ParticleSystem* a, ParticleSystem* b) {
             if (f == 0) a->Play();
             // The second burst comes just as the first, with a lifetime of six steps, is about to
             // end.
             if (f == 4 || f == 9) b->Emit(3);
         }},
        {"one comes to rest and emits again",
         [](int f, ParticleSystem* a, ParticleSystem* b) {
             if (f == 0) {
                 a->Emit(2);
                 b->Play();
             }
             // By frame 12 the burst of frame 0 has long ended, so this system has to leave its
             // rest again.
             if (f == 12) a->Emit(2);
         }},
    };
    const float dt = 1.0f / 60.0f;
    // Each run begins with a reset engine and two new systems, so the two runs differ only in how
    // the systems are stepped.
    auto run = [&](const Scene& scene, bool all) {
        engine::Engine::Reset();
        scene_ = engine::Engine::CreateScene("AnimTest");
        // The short lifetime lets particles end and systems come to rest within the 20 frames. The
        // random starts inside the shape make the positions show who drew first.
        json fields = {
            {"playOnAwake", false}, {"startLifetime", 0.1}, {"rateOverTime", 40}, {"shape", "Sphere"}};
        ParticleSystem* a = Make(fields);
        ParticleSystem* b = Make(fields);
        std::vector<engine::Vector3> out;
        for (int f = 0; f < 20; ++f) {
            scene(f, a, b);
            if (all) {
                ParticleSystem::SimulateAll(dt);
            } else {
                for (ParticleSystem* p : ParticleSystem::All())
                    if (p->gameObject()->activeInHierarchy()) p->Simulate(dt);
            }
            // Always the first system and then the second, whatever order they were stepped in, so
            // the two records line up entry by entry.
            for (ParticleSystem* p : {a, b})
                for (const engine::Particle& q : p->particles())
                    out.push_back(q.position);
            out.push_back(engine::Vector3(-1)); // between systems and frames
        }
        return out;
    };
    for (const auto& c : cases) {
        const std::vector<engine::Vector3> want = run(c.scene, false);
        // 20 of the entries are the frame marks, so this asks for more than 20 recorded positions
        // and keeps two nearly empty records from passing as equal.
        ASSERT_GT(want.size(), 40u) << c.what;
        EXPECT_EQ(run(c.scene, true), want) << c.what;
    }
}

TEST_F(ParticleSystemTest, FramesStepStoppedSystemsThatHoldParticles) {
    ParticleSystem* ps = Make({{"playOnAwake", false}, {"startLifetime", 0.25}});
    for (int i = 0; i < 5; ++i)
        Frame();
    ps->Emit(4);
    // Six frames make the particles 0.1 s old, still below their lifetime of 0.25 s. The ten
    // frames further down bring them to about 0.27 s.
    for (int i = 0; i < 6; ++i)
        Frame();
    ASSERT_EQ(ps->particleCount(), 4);
    EXPECT_NEAR(ps->particles()[0].age, 0.1f, 1e-4f) << "a system that was at rest moves again";
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
}

} // namespace
