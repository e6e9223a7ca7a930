/*
 * Checks how a scene of game objects becomes the renderer's draw list, without drawing anything.
 * Each test builds a camera and a few objects from JSON, gathers once through the fixture, and
 * reads the resulting batches, shadow blobs, particles or counters. The camera has to be built
 * before gathering, because the view is taken from Camera::main(). Nothing advances a frame
 * between building, destroying and gathering, so the list must reflect the scene exactly as it
 * stands at that moment. Expected orders follow from distances to the shared camera at (0, 10,
 * -10), which looks at the origin about 14.1 units away.
 */
#include "platform/render/SceneGather.h"

#include "RenderTestSupport.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/engine/Types.h"
#include "platform/render/Primitives.h"

using engine::PrimitiveMesh;
using engine::Vector3;
using engine::render::GatherScene;
using engine::render::Lighting;
using engine::render::MeshBatch;
using engine::render::SceneDrawList;

namespace {

using engine::json;

// Adds gathering and lookup to the shared set-up, which gives each test a fresh engine and scene,
// so objects and counts never carry over from one test to the next.
class SceneGatherTest : public rendertest::RenderTest {
protected:
    // Uses default lighting, since these tests look only at what is gathered and in which order.
    // The list is returned by value and stays valid after the scene changes hands.
    SceneDrawList Gather() {
        engine::Camera* cam = engine::Camera::main();
        EXPECT_NE(cam, nullptr);
        SceneDrawList out;
        GatherScene(engine::render::CameraView(*cam), Lighting{}, out);
        return out;
    }
    // Returns the first batch that matches, or null, and ignores the coarse and fine flags. Where
    // a primitive may be split by those flags, the tests walk the batches themselves. The pointer
    // leads into the list's own vector, so the list must be kept in a variable that outlives it.
    static const MeshBatch* Find(const SceneDrawList& d, PrimitiveMesh mesh, bool transparent = false,
                                 bool mirrored = false) {
        for (const MeshBatch& b : d.batches)
            if (b.mesh == mesh && b.transparent == transparent && b.mirrored == mirrored) return &b;
        return nullptr;
    }
    // Sums over all batches, so it tells how many objects are drawn however they were grouped.
    static size_t Instances(const SceneDrawList& d) {
        size_t n = 0;
        for (const MeshBatch& b : d.batches)
            n += b.instances.size();
        return n;
    }
};

// Colour travels with each instance and so must not split a batch: five objects in three
// materials, one of them with no material at all, give two batches, one of three boxes and one of
// two spheres.
TEST_F(SceneGatherTest, BatchesByPrimitiveWhateverTheColours) {
    BuildCamera();
    Build(Placed("A", {0, 0, 0}, json::array({MeshOf("Box", "red")})));
    Build(Placed("B", {1, 0, 0}, json::array({MeshOf("Box", "blue")})));
    Build(Placed("C", {2, 0, 0}, json::array({MeshOf("Box", "red")})));
    Build(Placed("D", {0, 0, 2}, json::array({MeshOf("Sphere", "green")})));
    Build(Placed("E", {1, 0, 2}, json::array({MeshOf("Sphere")})));
    const SceneDrawList d = Gather();
    // An ASSERT stops the test here, while an EXPECT would let it run on into pointers and indices
    // that rely on this result.
    ASSERT_EQ(d.batches.size(), 2u);
    const MeshBatch* boxes = Find(d, PrimitiveMesh::Box);
    const MeshBatch* spheres = Find(d, PrimitiveMesh::Sphere);
    ASSERT_TRUE(boxes && spheres);
    EXPECT_EQ(boxes->instances.size(), 3u);
    EXPECT_EQ(spheres->instances.size(), 2u);
    // Two of the three boxes use the red material. Counting matches keeps the check independent of
    // the order of instances within the batch.
    int red = 0;
    for (const auto& i : boxes->instances)
        red += i.color == engine::Assets::GetMaterial("red")->color;
    EXPECT_EQ(red, 2);
    // A renderer without a material draws white.
    bool white = false;
    for (const auto& i : spheres->instances)
        white |= i.color == engine::Color::White();
    EXPECT_TRUE(white);
}

// Each object but the first has one reason not to be drawn, so a total above one means that some
// reason was overlooked.
TEST_F(SceneGatherTest, SkipsWhatIsNotThereToSee) {
    BuildCamera();
    Build(Placed("Shown", {0, 0, 0}, json::array({MeshOf("Box")})));
    Build(Placed("Inactive", {0, 0, 0}, json::array({MeshOf("Box")}), {{"active", false}}));
    // The child is active in its own right and has a valid mesh; only its parent's state hides it.
    Build(Placed("Parent", {0, 0, 0}, json::array(),
                 {{"active", false},
                  {"children", json::array({Placed("Child", {0, 0, 0}, json::array({MeshOf("Box")}))})}}));
    json disabled = MeshOf("Box");
    disabled["enabled"] = false;
    Build(Placed("Disabled", {0, 0, 0}, json::array({disabled})));
    Build(Placed("NoMesh", {0, 0, 0}, json::array({MeshOf("None")})));
    // A zero scale on y leaves the box without height and its matrix without an inverse. The extra
    // transform replaces the whole one made by Placed, so only the scale is given.
    Build(Placed("Flat", {0, 0, 0}, json::array({MeshOf("Box")}), {{"transform", {{"scale", {1, 0, 1}}}}}));
    engine::GameObject* leaving = Build(Placed("Leaving", {0, 0, 0}, json::array({MeshOf("Box")})));
    // The kid is a sphere and the lost renderer below a cone, so either of them slipping through
    // would show up as a second batch and not just as a higher count.
    engine::GameObject* leavingParent = Build(
        Placed("LeavingParent", {0, 0, 0}, json::array(),
               {{"children", json::array({Placed("Kid", {0, 0, 0}, json::array({MeshOf("Sphere")}))})}}));
    engine::GameObject* lostRenderer =
        Build(Placed("LostRenderer", {0, 0, 0}, json::array({MeshOf("Cone")})));
    // Three ways of leaving: the object itself, a parent taking its child along, and a renderer
    // alone while its object stays. All must be gone from the very next gather.
    engine::Destroy(leaving);
    engine::Destroy(leavingParent);
    engine::Destroy(lostRenderer->GetComponent<engine::MeshRenderer>());
    const SceneDrawList d = Gather();
    EXPECT_EQ(Instances(d), 1u);
    ASSERT_EQ(d.batches.size(), 1u);
    EXPECT_EQ(d.batches[0].mesh, PrimitiveMesh::Box);
}

// The camera looks along (0, -0.71, 0.71). Behind is offset from it by (0, 0, -20), which gives a
// depth of about -14; FarLeft is about 14 deep but 200 to the side.
TEST_F(SceneGatherTest, CullsWhatLiesOutsideTheView) {
    BuildCamera();
    Build(Placed("InFront", {0, 0, 0}, json::array({MeshOf("Box")})));
    Build(Placed("Behind", {0, 10, -30}, json::array({MeshOf("Box")})));
    Build(Placed("FarLeft", {-200, 0, 0}, json::array({MeshOf("Box")})));
    const SceneDrawList d = Gather();
    // Culled renderers are still included in the total, so the figures must add up: 3 counted - 2
    // culled = 1 drawn.
    EXPECT_EQ(d.rendererCount, 3u);
    EXPECT_EQ(d.culledCount, 2u);
    EXPECT_EQ(Instances(d), 1u);
}

// Near and far are measured from the camera: the opaque boxes at z -2 and 6 lie about 12.7 and
// 18.4 deep, the glass ones about 12.7 and 17. Opaque instances go near to far, see-through ones
// far to near so that they blend over what lies behind them.
TEST_F(SceneGatherTest, SeparatesMirroredAndSeeThroughInstancesAndSortsThem) {
    BuildCamera();
    Build(Placed("Near", {0, 0, -2}, json::array({MeshOf("Box")})));
    Build(Placed("Far", {0, 0, 6}, json::array({MeshOf("Box")})));
    // A negative scale on one axis reverses the winding of the triangles, so such instances need a
    // batch of their own. The position is repeated because this transform replaces the one from
    // Placed.
    Build(Placed("Mirror", {1, 0, 0}, json::array({MeshOf("Box")}),
                 {{"transform", {{"position", {1, 0, 0}}, {"scale", {-1, 1, 1}}}}}));
    Build(Placed("GlassNear", {0, 1, -1}, json::array({MeshOf("Box", "glass")})));
    Build(Placed("GlassFar", {0, 1, 5}, json::array({MeshOf("Box", "glass")})));
    const SceneDrawList d = Gather();
    ASSERT_EQ(d.batches.size(), 3u);
    EXPECT_FALSE(d.batches[0].transparent);
    EXPECT_FALSE(d.batches[1].transparent);
    EXPECT_TRUE(d.batches[2].transparent); // see-through ones come after every opaque one
    const MeshBatch* plain = Find(d, PrimitiveMesh::Box);
    ASSERT_TRUE(plain && Find(d, PrimitiveMesh::Box, false, true));
    ASSERT_EQ(plain->instances.size(), 2u);
    EXPECT_LT(plain->instances[0].depth, plain->instances[1].depth); // near first
    const MeshBatch& glass = d.batches[2];
    ASSERT_EQ(glass.instances.size(), 2u);
    EXPECT_GT(glass.instances[0].depth, glass.instances[1].depth); // far first
}

// The far sphere lies on the camera's line of sight, about 297 units away against 14 for the near
// one, so it is small but not culled. The box at the same spot shows that distance alone does not
// select the coarse form.
TEST_F(SceneGatherTest, RoundObjectsSmallOnTheScreenUseTheCoarseForm) {
    BuildCamera();
    Build(Placed("Near", {0, 0, 0}, json::array({MeshOf("Sphere")})));
    Build(Placed("Far", {0, -200, 200}, json::array({MeshOf("Sphere")})));
    Build(Placed("FarBox", {0, -200, 200}, json::array({MeshOf("Box")})));
    const SceneDrawList d = Gather();
    const MeshBatch* fine = nullptr;
    const MeshBatch* coarse = nullptr;
    for (const MeshBatch& b : d.batches)
        if (b.mesh == PrimitiveMesh::Sphere) (b.coarse ? coarse : fine) = &b;
    ASSERT_TRUE(fine && coarse);
    EXPECT_EQ(fine->instances.size(), 1u);
    EXPECT_EQ(coarse->instances.size(), 1u);
    ASSERT_NE(Find(d, PrimitiveMesh::Box), nullptr);
    EXPECT_FALSE(Find(d, PrimitiveMesh::Box)->coarse); // boxes have no coarse form
}

// The light is worked out per vertex, so boxes, planes and quads many units across come in
// their finely cut form; small ones and round ones keep theirs.
TEST_F(SceneGatherTest, LargeFlatObjectsUseTheFineForm) {
    BuildCamera();
    // Stretches x and z only and leaves the height at 1, so it is the flat extent that grows.
    auto scaled = [](float s) { return json{{"transform", {{"scale", {s, 1, s}}}}}; };
    Build(Placed("Ground", {0, 0, 0}, json::array({MeshOf("Plane")}), scaled(40)));
    Build(Placed("Mat", {0, 0, 0}, json::array({MeshOf("Plane")}), scaled(2)));
    Build(Placed("Wall", {0, 0, 2}, json::array({MeshOf("Box")}), scaled(12)));
    Build(Placed("Crate", {1, 0, 0}, json::array({MeshOf("Box")})));
    Build(Placed("Hill", {0, 0, 5}, json::array({MeshOf("Sphere")}), scaled(20)));
    const SceneDrawList d = Gather();
    size_t fine = 0, plain = 0;
    for (const MeshBatch& b : d.batches) {
        // The two forms exclude each other: a batch is drawn coarse, fine or plain.
        EXPECT_FALSE(b.fine && b.coarse);
        // The hill is 20 times its normal size, so size alone must not give a round mesh the fine
        // form.
        if (b.mesh == PrimitiveMesh::Sphere) {
            EXPECT_FALSE(b.fine);
        }
        (b.fine ? fine : plain) += b.instances.size();
    }
    EXPECT_EQ(fine, 2u);  // the ground and the wall
    EXPECT_EQ(plain, 3u); // the mat, the crate and the hill
}

// A fine form is cut as its object's sides need, each cut its own batch: they follow the
// primitive's plain batch, nearest first, so surfaces lying in one plane (a slab along the
// ground's edge) keep the order they are drawn in.
TEST_F(SceneGatherTest, FineFormsAreCutToTheirSidesAndFollowThePlainOnes) {
    BuildCamera();
    // Gives position and size together, since an extra transform replaces the one Placed builds;
    // that is why the vectors passed to Placed below are empty.
    auto placed = [](Vector3 p, Vector3 size) {
        return json{{"transform", {{"position", {p.x, p.y, p.z}}, {"scale", {size.x, size.y, size.z}}}}};
    };
    Build(Placed("Ground", {}, json::array({MeshOf("Box")}), placed({0, -1, 10}, {44, 1, 40})));
    Build(Placed("Rail", {}, json::array({MeshOf("Box")}), placed({-3, 0, 5}, {0.1f, 0.1f, 40})));
    Build(Placed("Edge", {}, json::array({MeshOf("Box")}), placed({0, -0.6f, 30}, {44, 0.2f, 1.4f})));
    Build(Placed("Crate", {1, 0, 3}, json::array({MeshOf("Box")})));
    // As far from the camera as the crate, yet expected after every box batch: the primitive
    // decides the order before the distance does.
    Build(Placed("Post", {-1, 0, 3}, json::array({MeshOf("Cylinder")})));
    const SceneDrawList d = Gather();
    // A side is either left whole, 1, or cut into this many cells. The rail is long only in z,
    // giving {1, 1, n}; the ground is wide in x and z, giving {n, 1, n}.
    const int n = engine::render::kFineCells;
    struct Expected {
        PrimitiveMesh mesh;
        bool fine;
        engine::render::FineCells cells;
    };
    // The crate, then the fine boxes by their nearest object (the rail is nearer than the
    // ground, the ground than the edge), then the post.
    const Expected order[] = {{PrimitiveMesh::Box, false, {1, 1, 1}},
                              {PrimitiveMesh::Box, true, {1, 1, n}},
                              {PrimitiveMesh::Box, true, {n, 1, n}},
                              {PrimitiveMesh::Cylinder, false, {1, 1, 1}}};
    ASSERT_GE(d.batches.size(), 4u);
    std::vector<const MeshBatch*> fineBoxes;
    for (const MeshBatch& b : d.batches)
        if (b.fine) fineBoxes.push_back(&b);
    ASSERT_EQ(fineBoxes.size(), 2u); // the rail's cuts, and the ground's shared with the edge
    EXPECT_EQ(fineBoxes[1]->instances.size(), 2u);
    // Sharing a batch must not lose the order: the ground's centre is about 22 deep and the edge's
    // about 36, so the ground comes first.
    EXPECT_LT(fineBoxes[1]->instances[0].depth, fineBoxes[1]->instances[1].depth);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(d.batches[i].mesh, order[i].mesh) << i;
        EXPECT_EQ(d.batches[i].fine, order[i].fine) << i;
        // Cells are compared for fine batches only; for the others the table's {1, 1, 1} is just a
        // filler.
        if (order[i].fine) {
            EXPECT_EQ(d.batches[i].cells, order[i].cells) << i;
        }
    }
}

TEST_F(SceneGatherTest, NormalsFollowNonUniformScale) {
    BuildCamera();
    // A box stretched along x, turned 45 degrees about y: its +x face normal must stay
    // perpendicular to the stretched face, not lean with the scale.
    Build(Placed("Plank", {0, 0, 0}, json::array({MeshOf("Box")}),
                 {{"transform", {{"rotation", {0, 45, 0}}, {"scale", {4, 1, 1}}}}}));
    const SceneDrawList d = Gather();
    ASSERT_EQ(Instances(d), 1u);
    const auto& inst = d.batches[0].instances[0];
    const glm::mat3 nm(inst.normalMatrix[0], inst.normalMatrix[1], inst.normalMatrix[2]);
    const Vector3 n = glm::normalize(nm * Vector3(1, 0, 0));
    // A direction within the face goes through the model matrix, while the normal goes through the
    // normal matrix. Both are brought to unit length, so their dot product is the cosine of the
    // angle between them and has to be 0.
    const Vector3 faceEdge = glm::mat3(inst.model) * Vector3(0, 0, 1); // lies in the +x face
    EXPECT_NEAR(glm::dot(n, glm::normalize(faceEdge)), 0, 1e-4f);
}

// Three of the objects get a blob. The ground and the deck receive shadows, NoShadow opts out, and
// OffTheEdge has no surface below it.
TEST_F(SceneGatherTest, PutsBlobShadowsOnTheGroundUnderCasters) {
    BuildCamera();
    Build(Placed("Ground", {0, 0, 0}, json::array({MeshOf("Plane", "ground")}),
                 {{"transform", {{"scale", {20, 1, 20}}}}}));
    Build(Placed("Deck", {5, 0.5f, 0}, json::array({MeshOf("Box", "wood")}),
                 {{"transform", {{"position", {5, 0.5f, 0}}, {"scale", {3, 0.2f, 3}}}}}));
    Build(Placed("Standing", {0, 0.5f, 0}, json::array({MeshOf("Box")})));
    Build(Placed("OnDeck", {5, 1.1f, 0}, json::array({MeshOf("Sphere")})));
    Build(Placed("Floating", {-3, 4, 0}, json::array({MeshOf("Box")})));
    json noShadow = MeshOf("Box");
    noShadow["castShadows"] = false;
    Build(Placed("NoShadow", {-5, 0.5f, 2}, json::array({noShadow})));
    Build(Placed("OffTheEdge", {40, 0.5f, 0}, json::array({MeshOf("Box")})));
    const SceneDrawList d = Gather();
    ASSERT_EQ(d.blobs.size(), 3u);
    // Finds a blob by x alone. The windows around 0, 5 and -3 reach 1.5 to each side and do not
    // overlap, so the first hit is the only candidate.
    auto blobNear = [&](float x) -> const engine::render::ShadowBlob* {
        for (const auto& b : d.blobs)
            if (std::fabs(b.centre.x - x) < 1.5f) return &b;
        return nullptr;
    };
    const auto* standing = blobNear(0);
    const auto* onDeck = blobNear(5);
    const auto* floating = blobNear(-3);
    ASSERT_TRUE(standing && onDeck && floating);
    EXPECT_NEAR(standing->centre.y, 0, 0.05f);
    // The deck is centred at 0.5 and 0.2 thick, so its top is at 0.5 + 0.1 = 0.6.
    EXPECT_NEAR(onDeck->centre.y, 0.6f, 0.05f); // on the deck's top, not the ground below it
    EXPECT_NEAR(standing->strength, 1, 1e-4f);
    // With height above the ground a shadow grows fainter and wider; the standing box touches the
    // ground and has full strength.
    EXPECT_LT(floating->strength, standing->strength);
    EXPECT_GT(floating->radius, standing->radius);
}

// Neither system plays on its own, so the only particles are the emitted ones: 5 + 5, less the 5
// of the destroyed system. Equal depths are allowed, because the order between such particles does
// not matter.
TEST_F(SceneGatherTest, GathersLiveParticlesFarToNear) {
    BuildCamera();
    engine::GameObject* fx =
        Build(Placed("Fx", {0, 1, 0},
                     json::array({{{"type", "ParticleSystem"}, {"playOnAwake", false}, {"startSpeed", 0}}})));
    engine::GameObject* gone =
        Build(Placed("Gone", {0, 1, 3}, json::array({{{"type", "ParticleSystem"}, {"playOnAwake", false}}})));
    fx->GetComponent<engine::ParticleSystem>()->Emit(5);
    gone->GetComponent<engine::ParticleSystem>()->Emit(5);
    engine::Destroy(gone);
    const SceneDrawList d = Gather();
    ASSERT_EQ(d.particles.size(), 5u);
    for (size_t i = 1; i < d.particles.size(); ++i)
        EXPECT_GE(d.particles[i - 1].depth, d.particles[i].depth);
}

} // namespace
