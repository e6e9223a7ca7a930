/*
 * Turns scene objects into the plain triangles and obstacles of a nav::BuildInput and hands that
 * to the NavWorld. CollectBuildInput sets the agent and grid values, then a Collector walks the
 * hierarchy from the surface's object or from the scene's roots. At each object the walk decides
 * between ground, obstacle and skipping, and passes the modifier in force down to the children.
 * Nothing is kept between calls: each build or update gathers the whole input again.
 */
#include "platform/nav/NavMeshSurface.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Types.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/Collider.h"

namespace engine {

namespace {

// A capsule between a and b: an upright cylinder when it stands (within about 10 degrees), else the
// oriented box around it.
nav::Obstacle CapsuleObstacle(const Vector3& a, const Vector3& b, float radius) {
    const Vector3 mid = (a + b) * 0.5f;
    const Vector3 axis = b - a;
    const float length = glm::length(axis);
    // A length near zero has no direction, and testing it first also keeps the division below away
    // from zero. The cylinder covers the round caps: ends 1 m apart with radius 0.5 give a height
    // of 2.
    if (length < 1e-5f || std::abs(axis.y) >= 0.985f * length)
        return nav::Obstacle::Cylinder(mid, radius, length + 2.0f * radius);
    // The box is laid out with its long side on local x, so the turn takes the x axis onto the
    // capsule's axis. The radius is added to the half length to take in the caps.
    const Quaternion turn = glm::rotation(Vec3::right, axis / length);
    return nav::Obstacle::Box(mid, Vector3(length * 0.5f + radius, radius, radius), turn);
}

nav::Obstacle ShapeObstacle(const geom::WorldShape& s) {
    switch (s.kind) {
    case geom::ShapeKind::Box:
        return nav::Obstacle::Box(s.center, s.halfExtents, glm::normalize(glm::quat_cast(s.axes)));
    case geom::ShapeKind::Sphere:
        // The upright cylinder encloses the sphere, so it also blocks the corners above and below
        // the round surface.
        return nav::Obstacle::Cylinder(s.center, s.radius, 2.0f * s.radius);
    case geom::ShapeKind::Capsule:
        break;
    }
    return CapsuleObstacle(s.a, s.b, s.radius);
}

// The top face of the box of size `size` centred on `center` in the local space of `toWorld`.
void AddBoxTop(nav::BuildInput& input, const Vector3& center, const Vector3& size, const Matrix4x4& toWorld,
               int area) {
    // The absolute value keeps the top face on top when a size is negative. A height of 0 puts the
    // face at the centre's own height, which is how the plane mesh uses this.
    const Vector3 h = glm::abs(size) * 0.5f;
    const std::array<Vector3, 4> corners = {center + Vector3(-h.x, h.y, -h.z),
                                            center + Vector3(h.x, h.y, -h.z), center + Vector3(h.x, h.y, h.z),
                                            center + Vector3(-h.x, h.y, h.z)};
    // Both triangles wind so that their normals point up in local space.
    static constexpr std::array<int, 6> kQuad = {0, 2, 1, 0, 3, 2};
    input.AddTriangles(corners, kQuad, toWorld, area);
}

class Collector {
public:
    Collector(const NavMeshSurface& s, nav::BuildInput& in) : surface_(s), input_(in) {}

    // Depth-first walk; a return here drops the whole subtree, not just this object. The object's
    // own modifier replaces the inherited one entirely, so its fields are not merged with those of
    // the parent's modifier.
    void Walk(const GameObject& g, const NavMeshModifier* inherited) {
        if (!g.activeInHierarchy()) return;
        if (g.GetComponent<NavMeshAgent>()) return; // agents and what they carry move
        const NavMeshModifier* own = g.GetComponent<NavMeshModifier>();
        const NavMeshModifier* mod = own ? own : inherited;
        if (mod && mod->ignoreFromBuild) return;
        // A modifier overrides the layer mask in both directions. Without one, an object on layer
        // 3 is ground when bit 3 (value 8) is set in walkableLayers.
        const bool walkable = mod ? mod->walkable : (surface_.walkableLayers & (1 << g.layer)) != 0;
        // Ground and obstacle exclude each other: a walkable object adds no blocking volume of its
        // own, while its children are still judged separately.
        if (walkable)
            AddGround(g, mod ? std::clamp(mod->area, 0, nav::MaxAreas - 1) : 0);
        else
            AddObstacles(g);
        for (Transform* child : g.transform()->children())
            Walk(*child->gameObject(), mod);
    }

private:
    void AddGround(const GameObject& g, int area) {
        const Matrix4x4& toWorld = g.transform()->localToWorldMatrix();
        // An enabled box collider decides the ground alone, trigger or not; the renderer is read
        // only when there is no such collider. Meshes other than Box and Plane add no ground.
        if (auto* box = g.GetComponent<BoxCollider>(); box && box->enabled()) {
            AddBoxTop(input_, box->center(), box->size(), toWorld, area);
            return;
        }
        auto* mesh = g.GetComponent<MeshRenderer>();
        if (!mesh || !mesh->enabled()) return;
        if (mesh->mesh == PrimitiveMesh::Box) AddBoxTop(input_, Vec3::zero, Vec3::one, toWorld, area);
        if (mesh->mesh == PrimitiveMesh::Plane)
            AddBoxTop(input_, Vec3::zero, Vector3(1, 0, 1), toWorld, area);
    }

    // The components in their order; the casts are those GetComponent makes (known per type).
    void AddObstacles(const GameObject& g) {
        for (auto& c : g.components()) {
            if (const Collider* col = ComponentCast<Collider>::From(c.get())) {
                // The body may sit on another object than the collider, so the collider is asked
                // for the one it is attached to.
                if (col->enabled() && !col->isTrigger() && !col->attachedRigidbody())
                    input_.AddObstacle(ShapeObstacle(col->WorldShape()));
            } else if (const NavMeshObstacle* ob = ComponentCast<NavMeshObstacle>::From(c.get());
                       ob && ob->enabled()) {
                input_.AddObstacle(ob->WorldObstacle());
            }
        }
    }

    const NavMeshSurface& surface_;
    nav::BuildInput& input_;
};

} // namespace

nav::Obstacle NavMeshObstacle::WorldObstacle() const {
    const Transform* t = transform();
    // Mirrored objects have negative scale; the absolute value keeps the extents positive.
    const Vector3 scale = glm::abs(t->lossyScale());
    if (shape == NavMeshObstacleShape::Box)
        return nav::Obstacle::Box(t->TransformPoint(center), glm::abs(size) * scale * 0.5f, t->rotation());
    // A capsule has one radius, so under uneven scale it takes the larger of the two sideways
    // factors and errs towards blocking more.
    const float r = std::abs(radius) * std::max(scale.x, scale.z);
    // Half the distance between the cap centres. Height 2 and radius 0.5 at scale 1 give 0.5, and
    // CapsuleObstacle adds the caps back to reach 2. A height below twice the radius clamps to 0
    // and leaves a sphere's extent.
    const float half = std::max(std::abs(height) * scale.y * 0.5f - r, 0.0f);
    const Vector3 up = t->up();
    const Vector3 mid = t->TransformPoint(center);
    return CapsuleObstacle(mid - up * half, mid + up * half, r);
}

nav::BuildInput NavMeshSurface::CollectBuildInput() const {
    nav::BuildInput input;
    input.agent = {agentRadius, agentHeight, agentClimb, agentSlope};
    input.voxels.cellSize = voxelSize;
    // Cells are half as high as they are wide, so heights are sampled more finely: 0.2 m voxels
    // give 0.1 m steps.
    input.voxels.cellHeight = voxelSize * 0.5f;
    input.voxels.tileSize = tileSize;
    // Only x and z have to be positive. The box follows the surface's position but not its
    // rotation or scale.
    if (boundsSize.x > 0 && boundsSize.z > 0) {
        const Vector3 c = transform()->position() + boundsCenter;
        input.boundsMin = c - glm::abs(boundsSize) * 0.5f;
        input.boundsMax = c + glm::abs(boundsSize) * 0.5f;
    }
    Collector collector(*this, input);
    if (collectObjects == CollectObjects::Children) {
        collector.Walk(*gameObject(), nullptr);
    } else if (Scene* scene = gameObject()->scene()) {
        for (GameObject* root : scene->roots())
            if (root->IsAlive()) collector.Walk(*root, nullptr);
    }
    return input;
}

bool NavMeshSurface::BuildNavMesh() {
    return nav::NavWorld::Instance().Build(CollectBuildInput());
}

bool NavMeshSurface::UpdateNavMesh() {
    return nav::NavWorld::Instance().Rebuild(CollectBuildInput());
}

void NavMeshModifier::Describe(TypeBuilder<NavMeshModifier>& t) {
    t.Field("ignoreFromBuild", &NavMeshModifier::ignoreFromBuild)
        .Field("walkable", &NavMeshModifier::walkable)
        .Field("area", &NavMeshModifier::area);
}

void NavMeshObstacle::Describe(TypeBuilder<NavMeshObstacle>& t) {
    t.Field("shape", &NavMeshObstacle::shape)
        .Field("center", &NavMeshObstacle::center)
        .Field("size", &NavMeshObstacle::size)
        .Field("radius", &NavMeshObstacle::radius)
        .Field("height", &NavMeshObstacle::height);
}

void NavMeshSurface::Describe(TypeBuilder<NavMeshSurface>& t) {
    t.Field("collectObjects", &NavMeshSurface::collectObjects)
        .Field("walkableLayers", &NavMeshSurface::walkableLayers)
        .Field("agentRadius", &NavMeshSurface::agentRadius)
        .Field("agentHeight", &NavMeshSurface::agentHeight)
        .Field("agentClimb", &NavMeshSurface::agentClimb)
        .Field("agentSlope", &NavMeshSurface::agentSlope)
        .Field("voxelSize", &NavMeshSurface::voxelSize)
        .Field("tileSize", &NavMeshSurface::tileSize)
        .Field("boundsCenter", &NavMeshSurface::boundsCenter)
        .Field("boundsSize", &NavMeshSurface::boundsSize);
}

void RegisterNavTypes() {
    // Repeated calls return early; without this the types would be registered twice and the
    // agent's reset listener added again.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterType<NavMeshSurface, Behaviour>("NavMeshSurface");
    RegisterType<NavMeshModifier, Behaviour>("NavMeshModifier");
    RegisterType<NavMeshObstacle, Behaviour>("NavMeshObstacle");
    RegisterNavMeshAgent();
}

} // namespace engine
