// The game's shared tree and stone templates (data/templates/Tree.json and Stone.json): their
// wiring, their layers, and a whole life of each without a game manager.
#include <set>

#include "HarvestTestSupport.h"

namespace harvesttest {
namespace {

// Runs the harvest helpers over the game's own data root. No test here calls StartGame, so nodes
// are placed by Respawn alone and are given no level tier.
class SharedTemplatesTest : public HarvestTest {
protected:
    std::filesystem::path DataRoot() const override { return SourceDir() / "data"; }

    // Waits out the 1.3 s pop-in, so the returned tree stands at full size.
    static Tree* Pine(Vector3 at) {
        Tree* tree = Engine::Instantiate(*Resources::LoadTemplate("templates/Tree")->GetComponent<Tree>());
        tree->Respawn(MakeSlot(at));
        Seconds(1.35); // the pop-in
        return tree;
    }
    // Returns while the pop-in is still to run, so that a test can look at the stone before it may
    // be hit.
    static Stone* Rock(Vector3 at) {
        Stone* stone =
            Engine::Instantiate(*Resources::LoadTemplate("templates/Stone")->GetComponent<Stone>());
        stone->Respawn(MakeSlot(at));
        return stone;
    }
    // The colliders of the node's subtree on a layer.
    static std::vector<Collider*> CollidersOn(GameObject* root, int layer) {
        // The search takes in inactive objects and disabled colliders, so it checks wiring and not
        // what a swing can reach now; NodesInReach answers that. The layer compared is that of the
        // collider's own object, not of the root.
        std::vector<Collider*> out;
        for (Collider* c : root->GetComponentsInChildren<Collider>(true))
            if (c->gameObject()->layer == layer) out.push_back(c);
        return out;
    }
};

TEST_F(SharedTemplatesTest, TheHarvestLayersAreNamedTreesAndStones) {
    EXPECT_EQ(LayerMask::NameToLayer("Trees"), Orvane::TREES_LAYER);
    EXPECT_EQ(LayerMask::NameToLayer("Stones"), Orvane::STONES_LAYER);
    // A repeated registration must leave both names on their numbers. CollidersOn compares numbers
    // while GetMask looks up names, so the two would disagree if either moved.
    Orvane::RegisterHarvestTypes();
    EXPECT_EQ(LayerMask::NameToLayer("Trees"), 8);
    EXPECT_EQ(LayerMask::NameToLayer("Stones"), 9);
}

TEST_F(SharedTemplatesTest, ThePineIsWiredPieceByPiece) {
    Tree* tree = Pine(Vector3(0));
    ASSERT_TRUE(tree->treeFracture.Get());
    ASSERT_TRUE(tree->shakeTransform.Get());
    ASSERT_FALSE(tree->woods.empty());
    std::set<Wood*> all;
    for (auto& piece : tree->woods) {
        ASSERT_TRUE(piece.Get());
        all.insert(piece.Get());
        EXPECT_EQ(piece->transform()->parent(), tree->shakeTransform.Get());
        ExpectVec(piece->transform()->localScale(), Vector3(100));
        ASSERT_TRUE(piece->rb.Get()) << piece->gameObject()->name;
        // A kinematic body is not pulled down by gravity, so the pieces hold their place while the
        // tree stands.
        EXPECT_TRUE(piece->rb->isKinematic());
        EXPECT_TRUE(piece->meshRenderer.Get()) << piece->gameObject()->name;
    }
    // Every piece goes with exactly one hit list; foliage is a subset of the pieces.
    TreeFracture* f = tree->treeFracture.Get();
    // A multiset keeps repeats. With pieces A, B and C and B in two lists, the set comparison
    // below still passes, but the size is 4 against 3 and the second check fails.
    std::multiset<Wood*> listed;
    for (auto* list : {&f->FirstPhaseLeaves, &f->SecondPhaseLeaves, &f->ThirdPhaseLeaves, &f->OptionalLeaves,
                       &f->OptionalLeaves2})
        for (auto& piece : *list)
            listed.insert(piece.Get());
    EXPECT_EQ(std::set<Wood*>(listed.begin(), listed.end()), all);
    EXPECT_EQ(listed.size(), all.size());
    for (auto* phase : {&f->FirstPhaseLeaves, &f->SecondPhaseLeaves, &f->ThirdPhaseLeaves})
        EXPECT_FALSE(phase->empty());
    for (auto& piece : tree->greenWoods)
        EXPECT_TRUE(all.count(piece.Get()));
    // The link back must lead to this copy, not to the template it was made from.
    EXPECT_EQ(f->tree.Get(), tree);
    ASSERT_TRUE(f->Stump.Get());
    EXPECT_TRUE(tree->goldenPS.Get());
    EXPECT_FALSE(tree->goldenPS->isPlaying());
}

TEST_F(SharedTemplatesTest, ThePineIsFoundOnTheTreesLayerAndFallsOnItsThirdHit) {
    Tree* tree = Pine(Vector3(3, 0, 0));
    auto attack = CollidersOn(tree->gameObject(), Orvane::TREES_LAYER);
    // NodesInReach adds a node once for each collider it finds, so a second collider on this layer
    // would list the same tree twice.
    ASSERT_EQ(attack.size(), 1u) << "one swing must hit the tree once";
    EXPECT_EQ(attack[0], tree->playerAttackCollider.Get());
    EXPECT_TRUE(attack[0]->isTrigger());
    EXPECT_TRUE(CollidersOn(tree->gameObject(), Orvane::STONES_LAYER).empty());
    // The sphere spans x from 3 to 6, so it reaches the tree at x = 3 from the side, as a swing
    // would.
    auto found = NodesInReach(Vector3(4.5f, 1, 0), 1.5f, LayerMask::GetMask({"Trees"}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], static_cast<Orvane::HarvestTarget*>(tree));

    // The three hits come without a frame between them, so death, the hidden pieces and the lost
    // collider must all take effect within the last call.
    for (int i = 0; i < 3; ++i)
        tree->treeFracture->Damage(nullptr);
    EXPECT_TRUE(tree->IsDead());
    for (auto& piece : tree->woods)
        EXPECT_FALSE(piece->gameObject()->activeSelf()) << piece->gameObject()->name;
    EXPECT_TRUE(tree->treeFracture->Stump->activeInHierarchy());
    EXPECT_TRUE(NodesInReach(Vector3(4.5f, 1, 0), 1.5f, LayerMask::GetMask({"Trees"})).empty());

    // The same tree is used again on a new slot: Respawn has to undo the fall, and 1.4 s outlasts
    // the pop-in that brings it back to defaultScale.
    tree->Respawn(MakeSlot(Vector3(-3, 0, 0)));
    Seconds(1.4);
    for (auto& piece : tree->woods)
        EXPECT_TRUE(piece->gameObject()->activeInHierarchy()) << piece->gameObject()->name;
    ExpectVec(tree->transform()->localScale(), tree->defaultScale);
}

TEST_F(SharedTemplatesTest, TheStoneIsHittableOnTheStonesLayerOnlyAfterItsPopInAndBreaksOnTheFifthHit) {
    Stone* stone = Rock(Vector3(0, 0, 4));
    ASSERT_GE(stone->models.size(), 2u);
    ASSERT_TRUE(stone->scaleWrapper.Get());
    // Every renderer of every model takes the golden material.
    std::set<MeshRenderer*> renderers;
    for (auto& m : stone->models)
        for (MeshRenderer* r : m->GetComponentsInChildren<MeshRenderer>(true))
            renderers.insert(r);
    std::set<MeshRenderer*> golden;
    for (auto& r : stone->mrs)
        golden.insert(r.Get());
    // Comparing sets catches both a renderer missing from mrs and one that belongs to no model.
    EXPECT_EQ(golden, renderers);

    auto attack = CollidersOn(stone->gameObject(), Orvane::STONES_LAYER);
    // The collider is found here although the pop-in has not run, while the physics query below
    // must still miss it.
    ASSERT_EQ(attack.size(), 1u);
    EXPECT_EQ(attack[0], stone->playerAttackCollider.Get());
    EXPECT_TRUE(CollidersOn(stone->gameObject(), Orvane::TREES_LAYER).empty());
    const int mask = LayerMask::GetMask({"Stones"});
    EXPECT_TRUE(NodesInReach(Vector3(0, 0.5f, 4), 1.5f, mask).empty()) << "not before the pop-in ends";
    Seconds(0.85);
    ASSERT_EQ(NodesInReach(Vector3(0, 0.5f, 4), 1.5f, mask).size(), 1u);

    // Each hit takes one point, so the fifth uses up the stone's five.
    for (int i = 0; i < 5; ++i)
        stone->Damage(1);
    EXPECT_TRUE(stone->IsDead());
    // No frame has run since the last hit, so the particles must be there as soon as the stone
    // breaks.
    EXPECT_GE(stone->destroyPS->particleCount(), 6);
    EXPECT_TRUE(NodesInReach(Vector3(0, 0.5f, 4), 1.5f, mask).empty());
}

} // namespace
} // namespace harvesttest
