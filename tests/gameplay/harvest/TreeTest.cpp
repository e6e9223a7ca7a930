// A tree's look and life: tier and golden materials, the fall, the respawn that rebuilds every
// piece, and the pop-in.
#include <algorithm>
#include <tuple>

#include "HarvestTestSupport.h"
#include "gameplay/player/Character.h"

namespace harvesttest {
namespace {

// These tests follow a tree from its paint, set by SetLevel and SetGolden, through felling to its
// return by Respawn on a new slot. The respawn checks compare against the state right after
// creation, which therefore has to be recorded before the first hit pulls pieces out of the shake
// wrapper. A piece at rest has a local scale of 100, so a lower value means that a despawn has
// begun to shrink it. Despawn and pop-in advance only while Seconds runs the clock.
class TreeTest : public HarvestTest {
protected:
    // The pointer is tested before the name is read, so a piece without a material does not crash
    // the test.
    static std::string MaterialOf(const Ref<Wood>& piece) {
        Material* m = piece->meshRenderer->sharedMaterial().Get();
        return m ? m->name : "";
    }
    // One hit per phase, with no frame in between, so the whole fall happens at a single moment.
    static void Fell(Tree* tree) {
        for (int i = 0; i < 3; ++i)
            tree->treeFracture->Damage(nullptr);
    }
};

TEST_F(TreeTest, SetLevelPaintsTheFoliageWithTheTierMaterialOfItsKind) {
    StartGame(1);
    // {level, worker's tree, material}: entry level % 3 of the forest or worker-tree list.
    const std::tuple<int, bool, std::string> cases[] = {
        {0, false, "pine_0"},  {1, false, "pine_1"},  {2, false, "pine_2"},  {4, false, "pine_1"},
        {0, true, "worker_0"}, {2, true, "worker_2"}, {3, true, "worker_0"},
    };
    for (const auto& [level, worker, material] : cases) {
        Tree* tree = MakeTree();
        // Has to be set before SetLevel, which chooses between the forest and worker lists by it.
        // Level 3 with a worker then gives 3 % 3 = 0, hence worker_0.
        if (worker) tree->lumberman = Ref<Behaviour>(tree->treeFracture.Get()); // any live worker stands in
        tree->SetLevel(level);
        // The level is kept as given; only the material lookup wraps, so 4 stays 4 while painting
        // pine_1.
        EXPECT_EQ(tree->Level(), level);
        for (auto& piece : tree->greenWoods)
            EXPECT_EQ(MaterialOf(piece), material) << "level " << level << (worker ? " worker" : "");
        // The trunk is not foliage.
        EXPECT_EQ(MaterialOf(tree->woods[2]), "authored");
    }
}

TEST_F(TreeTest, GoldenGlittersAndGildsTheFoliagePlainOnlyStopsTheGlitter) {
    StartGame(1);
    Tree* tree = MakeTree();
    tree->SetGolden(true);
    EXPECT_TRUE(tree->IsGolden());
    EXPECT_TRUE(tree->goldenPS->isPlaying());
    for (auto& piece : tree->greenWoods)
        EXPECT_EQ(MaterialOf(piece), "golden");
    EXPECT_EQ(MaterialOf(tree->woods[2]), "authored");
    // Clears the flag and the glitter but leaves the foliage gilded, so IsGolden is the value to
    // ask, not the material.
    tree->SetGolden(false);
    EXPECT_FALSE(tree->IsGolden());
    EXPECT_FALSE(tree->goldenPS->isPlaying());
    for (auto& piece : tree->greenWoods)
        EXPECT_EQ(MaterialOf(piece), "golden");
}

TEST_F(TreeTest, AGoldenTreeStopsGlitteringWhenItFallsAndGlittersAgainWhenItReturns) {
    StartGame(1);
    Tree* tree = MakeTree();
    tree->SetGolden(true);
    Fell(tree);
    EXPECT_FALSE(tree->goldenPS->isPlaying());
    // No second SetGolden is needed: the flag survives the fall and Respawn restarts the glitter
    // from it.
    tree->Respawn(MakeSlot(Vector3(8, 0, 0)));
    EXPECT_TRUE(tree->goldenPS->isPlaying());
    EXPECT_TRUE(tree->IsGolden());
}

TEST_F(TreeTest, RespawnStandsEveryPieceBackAtItsCreationPose) {
    StartGame(1);
    Tree* tree = MakeTree();
    // Poses are kept in local space, because the tree returns at another slot where its world
    // poses would differ.
    struct Pose {
        Vector3 position;
        Quaternion rotation;
    };
    std::vector<Pose> created;
    for (auto& piece : tree->woods) {
        EXPECT_EQ(piece->transform()->parent(), tree->shakeTransform.Get());
        ExpectVec(piece->transform()->localScale(), Vector3(100));
        created.push_back({piece->transform()->localPosition(), piece->transform()->localRotation()});
    }
    Fell(tree);
    // By now the broken pieces are hidden, hang under the tree's root and have free bodies, so
    // each check after the respawn has something to undo.
    Seconds(1);

    TreeWaypoint* other = MakeSlot(Vector3(10, 0, -4));
    tree->Respawn(other);
    EXPECT_FALSE(tree->IsDead());
    EXPECT_EQ(tree->Waypoint.Get(), other);
    EXPECT_TRUE(other->IsOccupied());
    ExpectVec(tree->transform()->position(), Vector3(10, 0, -4));
    EXPECT_EQ(tree->treeFracture->Index(), 0);
    EXPECT_TRUE(tree->playerAttackCollider->enabled());
    EXPECT_TRUE(tree->treeFracture->Stump->activeSelf());
    for (size_t i = 0; i < tree->woods.size(); ++i) {
        Wood* w = tree->woods[i].Get();
        EXPECT_TRUE(w->gameObject()->activeSelf());
        EXPECT_EQ(w->transform()->parent(), tree->shakeTransform.Get());
        // With the body still free, physics could pull the piece out of the pose just restored.
        EXPECT_TRUE(w->rb->isKinematic());
        ExpectVec(w->transform()->localPosition(), created[i].position);
        EXPECT_LT(Quat::Angle(w->transform()->localRotation(), created[i].rotation), 0.01f);
        ExpectVec(w->transform()->localScale(), Vector3(100));
    }
    // Longer than a full despawn of 1.2 s, so one left over from the fall would have shrunk the
    // piece by now.
    Seconds(2);
    ExpectVec(tree->woods[0]->transform()->localScale(), Vector3(100));
    // Hittable at once: the collider is back while the tree still pops in.
    EXPECT_EQ(NodesInReach(Vector3(10, 1, -4), 1.5f, LayerMask::GetMask({"Trees"})).size(), 1u);
}

TEST_F(TreeTest, RespawnStopsAPiecesDespawnWaitingOrShrinking) {
    // The despawn waits 0.7 s, then shrinks the piece over 0.5 s.
    for (double after : {0.3, 0.9}) {
        SCOPED_TRACE("respawn " + std::to_string(after) + " s into the despawn");
        StartGame(1);
        Tree* tree = MakeTree();
        Wood* piece = tree->woods[2].Get();
        // Started on a standing tree without any hit, which isolates the despawn from the
        // fracture.
        piece->StartDespawn();
        Seconds(after);
        // Confirms the intended stage before the respawn: at 0.3 s the piece still waits at full
        // size, at 0.9 s it is 0.2 s into shrinking.
        EXPECT_EQ(piece->transform()->localScale().x<99.0f, after> 0.7);
        tree->Respawn(MakeSlot(Vector3(4, 0, 0)));
        // Outlasts what remains of the despawn in both cases, so a timer or tween that survived
        // the respawn would show in the scale.
        Seconds(1.5);
        ExpectVec(piece->transform()->localScale(), Vector3(100));
        // Resetting at the end of each pass leaves a fresh fixture for the framework's own closing
        // TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(TreeTest, AnUnstoppedDespawnShrinksThePieceAway) {
    StartGame(1);
    Tree* tree = MakeTree();
    Wood* piece = tree->woods[2].Get();
    piece->StartDespawn();
    // Stops just short of the 0.7 s wait; the next step ends at 1.25 s, just past the end of the
    // shrink. This is the counterpart to the respawn test: with nothing to stop it, the piece does
    // vanish.
    Seconds(0.65);
    ExpectVec(piece->transform()->localScale(), Vector3(100));
    Seconds(0.6);
    ExpectVec(piece->transform()->localScale(), Vector3(0));
}

TEST_F(TreeTest, ThePopInOvershootsAndSettlesOnTheCreationScaleAfterOnePointThreeSeconds) {
    StartGame(1);
    GameObject* tmpl = Resources::LoadTemplate("templates/TestTree");
    // Changed before the tree is made, because the tree takes its default scale from the template.
    // A value other than 1 shows that the pop-in aims at that scale and not at a fixed one.
    tmpl->transform()->SetLocalScale(Vector3(1.2f));
    Tree* tree = MakeTree(Vector3(0), false);
    ExpectVec(tree->defaultScale, Vector3(1.2f));
    ExpectVec(tree->transform()->localScale(), Vector3(0));
    Seconds(0.75);
    // A steady rise would have reached only about 0.69 at this point, so exceeding 1.2 proves the
    // overshoot.
    EXPECT_GT(tree->transform()->localScale().x, 1.2f) << "out-back overshoots past the middle";
    Seconds(0.6);
    ExpectVec(tree->transform()->localScale(), Vector3(1.2f));
}

TEST_F(TreeTest, CreationAndInitializeTurnTheTreeToARandomYaw) {
    StartGame(1);
    std::vector<float> yaws;
    for (int i = 0; i < 8; ++i) {
        Tree* tree = MakeTree(Vector3(0), false);
        const Vector3 e = tree->transform()->eulerAngles();
        EXPECT_NEAR(e.x, 0, 0.01f);
        EXPECT_NEAR(e.z, 0, 0.01f);
        yaws.push_back(e.y);
        const float before = e.y;
        tree->Initialize();
        // Initialize draws again on a tree that already has a yaw; hitting the same float twice is
        // practically impossible.
        EXPECT_NE(tree->transform()->eulerAngles().y, before);
    }
    std::sort(yaws.begin(), yaws.end());
    // If yaws are spread evenly over the circle, eight of them fall within 90 degrees in fewer
    // than one run in two thousand.
    EXPECT_GT(yaws.back() - yaws.front(), 90.0f);
}

TEST_F(TreeTest, TheAvatarFindsAStandingTreeByItsLayerAndHitsItsFracture) {
    StartGame(1);
    Tree* tree = MakeTree(Vector3(0, 0, 6));
    auto found = NodesInReach(Vector3(0, 1, 6), 1.5f, LayerMask::GetMask({"Trees"}));
    ASSERT_EQ(found.size(), 1u);
    // The search returns the HarvestTarget base, so the tree is cast to it before the pointers are
    // compared.
    EXPECT_EQ(found[0], static_cast<Orvane::HarvestTarget*>(tree));
    // The same spot under the other mask finds nothing, so the layer and not just the distance
    // decides.
    EXPECT_TRUE(NodesInReach(Vector3(0, 1, 6), 1.5f, LayerMask::GetMask({"Stones"})).empty());
    auto* avatar = GameObject::Create("Avatar")->AddComponent<Orvane::Character>();
    // Goes the way an avatar's hit does, through the base type, and must reach the fracture as
    // exactly one hit.
    found[0]->OnAvatarHit(*avatar);
    EXPECT_EQ(tree->treeFracture->Index(), 1);
}

} // namespace
} // namespace harvesttest
