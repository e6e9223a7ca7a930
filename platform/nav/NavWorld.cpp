// The world's side of a build: the mesh made from the tiles of an input, a rebuild that replaces
// only the tiles whose input changed, and the tiles kept from earlier builds so that a build whose
// tile input was seen before copies the tile instead of voxelizing it again.
#include "platform/nav/NavWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>

#include "platform/nav/NavTileBuild.h"
#include "platform/nav/NavWorldImpl.h"

// Detour can be configured for 64-bit refs, which would be cut short in the agents' ids, so such a
// build stops here.
static_assert(sizeof(dtPolyRef) == sizeof(std::uint32_t), "agents keep polygon refs as 32-bit ids");

namespace nav {
namespace {

constexpr int kQueryNodes = 4096; // search nodes of the path query

} // namespace

NavWorld::Impl::~Impl() {
    Free();
}

// The query points into the mesh, so it goes first. A second call does no harm, as Detour's free
// functions accept null. Revision and stats are left to the caller.
void NavWorld::Impl::Free() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    query = nullptr;
    mesh = nullptr;
    tileHashes.clear();
    tilesX = tilesZ = 0;
}

bool NavWorld::Impl::SameGrid(const AgentSettings& a, const VoxelSettings& v, glm::vec3 bmin, glm::vec3 bmax,
                              int tx, int tz) const {
    return a == agent && v == voxels && bmin == boundsMin && bmax == boundsMax && tx == tilesX &&
           tz == tilesZ;
}

void NavWorld::Impl::KeepFor(const AgentSettings& a, const VoxelSettings& v, glm::vec3 bmin, glm::vec3 bmax,
                             int tx, int tz) {
    if (keptAgent == a && keptVoxels == v && keptMin == bmin && keptMax == bmax && keptX == tx &&
        keptZ == tz && kept.size() == static_cast<std::size_t>(tx) * tz)
        return;
    kept.assign(static_cast<std::size_t>(tx) * tz, {});
    keptAgent = a;
    keptVoxels = v;
    keptMin = bmin;
    keptMax = bmax;
    keptX = tx;
    keptZ = tz;
}

// A tile's data is a function of the grid and of the input touching it, which its sum stands for:
// a kept copy with the same sum is what voxelizing it again would make, byte for byte.
std::vector<build::TileResult> NavWorld::Impl::MakeTiles(const build::Prepared& p,
                                                         const std::vector<int>& tiles, int& reused) {
    std::vector<build::TileResult> results(tiles.size());
    std::vector<int> missing;
    std::vector<std::size_t> missingAt;
    reused = 0;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const std::uint64_t hash = p.tileHashes[tiles[i]];
        const KeptTile* hit = nullptr;
        for (const KeptTile& k : kept[tiles[i]])
            if (k.hash == hash) hit = &k;
        if (!hit) {
            missing.push_back(tiles[i]);
            missingAt.push_back(i);
            continue;
        }
        ++reused;
        if (!hit->data.empty()) {
            auto* copy = static_cast<unsigned char*>(dtAlloc(hit->data.size(), DT_ALLOC_PERM));
            if (!copy) {
                results[i].ok = false;
                continue;
            }
            std::memcpy(copy, hit->data.data(), hit->data.size());
            results[i] = {copy, static_cast<int>(hit->data.size()), true};
        }
    }
    std::vector<build::TileResult> made = build::BuildTiles(p, agent, voxels, missing);
    for (std::size_t k = 0; k < missing.size(); ++k) {
        build::TileResult& r = made[k];
        results[missingAt[k]] = r;
        if (!r.ok) continue;
        // The latest inputs of each tile are kept, the oldest dropped (a level's load builds three
        // or four inputs in turn, the first while the old level is still there, and the next load
        // goes through the same ones).
        std::array<KeptTile, kKeptInputs>& slots = kept[missing[k]];
        std::move_backward(slots.begin(), slots.end() - 1, slots.end());
        slots[0].hash = p.tileHashes[missing[k]];
        slots[0].data.assign(r.data, r.data + (r.data ? r.size : 0));
    }
    return results;
}

NavWorld::NavWorld() : impl_(std::make_unique<Impl>()) {}
NavWorld::~NavWorld() = default;

NavWorld& NavWorld::Instance() {
    static NavWorld world;
    return world;
}

bool NavWorld::Build(const BuildInput& input) {
    Impl& w = *impl_;
    build::Prepared p;
    const bool prepared = build::Prepare(input, p);
    w.Free();
    ++w.revision;
    w.stats = {};
    if (!prepared) return false;

    const build::Layout& L = p.layout;
    const int tileBits =
        std::max(1, static_cast<int>(std::ceil(std::log2(static_cast<double>(L.tilesX * L.tilesZ)))));
    dtNavMeshParams params{};
    dtVcopy(params.orig, &L.bmin.x);
    params.tileWidth = L.tileWorld;
    params.tileHeight = L.tileWorld;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << (22 - tileBits);
    w.mesh = dtAllocNavMesh();
    if (!w.mesh || dtStatusFailed(w.mesh->init(&params))) {
        w.Free();
        return false;
    }
    w.query = dtAllocNavMeshQuery();
    if (!w.query || dtStatusFailed(w.query->init(w.mesh, kQueryNodes))) {
        w.Free();
        return false;
    }
    w.agent = input.agent;
    w.voxels = input.voxels;
    w.boundsMin = L.bmin;
    w.boundsMax = L.bmax;
    w.tilesX = L.tilesX;
    w.tilesZ = L.tilesZ;
    w.tileHashes.assign(static_cast<std::size_t>(L.tilesX) * L.tilesZ, 0);
    w.KeepFor(w.agent, w.voxels, L.bmin, L.bmax, L.tilesX, L.tilesZ);

    std::vector<int> all(w.tileHashes.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    w.stats.fullBuild = true;
    std::vector<build::TileResult> results = w.MakeTiles(p, all, w.stats.tilesReused);
    // Tiles go into the fresh mesh in the order of their index, copied or made alike, so the
    // mesh (its polygon ids and links) is the same either way.
    for (std::size_t i = 0; i < all.size(); ++i) {
        build::TileResult& r = results[i];
        if (r.data && dtStatusFailed(w.mesh->addTile(r.data, r.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(r.data);
            r.ok = false;
        }
        w.tileHashes[all[i]] = r.ok ? p.tileHashes[all[i]] : 0;
    }
    w.stats.tilesTotal = static_cast<int>(all.size());
    w.stats.tilesBuilt = static_cast<int>(all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        w.stats.tilesWithMesh += results[i].data && results[i].ok;
    return true;
}

bool NavWorld::Rebuild(const BuildInput& input) {
    Impl& w = *impl_;
    if (!w.mesh) return Build(input);
    build::Prepared p;
    if (!build::Prepare(input, p)) return false; // a broken input leaves the walking mesh as it was
    const build::Layout& L = p.layout;
    if (!w.SameGrid(input.agent, input.voxels, L.bmin, L.bmax, L.tilesX, L.tilesZ)) return Build(input);

    std::vector<int> changed;
    for (std::size_t i = 0; i < p.tileHashes.size(); ++i)
        if (p.tileHashes[i] != w.tileHashes[i]) changed.push_back(static_cast<int>(i));
    w.stats.fullBuild = false;
    w.stats.tilesTotal = static_cast<int>(p.tileHashes.size());
    w.stats.tilesBuilt = static_cast<int>(changed.size());
    w.stats.tilesReused = 0;
    if (!changed.empty()) {
        std::vector<build::TileResult> results = w.MakeTiles(p, changed, w.stats.tilesReused);
        for (std::size_t i = 0; i < changed.size(); ++i) {
            const int tx = changed[i] % L.tilesX;
            const int tz = changed[i] / L.tilesX;
            build::TileResult& r = results[i];
            if (!r.ok) { // keep the old tile rather than open a hole; try again next time
                w.tileHashes[changed[i]] = 0;
                continue;
            }
            if (const dtTileRef old = w.mesh->getTileRefAt(tx, tz, 0))
                w.mesh->removeTile(old, nullptr, nullptr);
            if (r.data && dtStatusFailed(w.mesh->addTile(r.data, r.size, DT_TILE_FREE_DATA, 0, nullptr))) {
                dtFree(r.data);
                w.tileHashes[changed[i]] = 0;
                continue;
            }
            w.tileHashes[changed[i]] = p.tileHashes[changed[i]];
        }
        ++w.revision;
    }
    w.stats.tilesWithMesh = 0;
    for (int tz = 0; tz < L.tilesZ; ++tz)
        for (int tx = 0; tx < L.tilesX; ++tx)
            w.stats.tilesWithMesh += w.mesh->getTileAt(tx, tz, 0) != nullptr;
    return true;
}

void NavWorld::Clear() {
    impl_->Free();
    impl_->kept.clear();
    impl_->stats = {};
    ++impl_->revision;
}

bool NavWorld::HasMesh() const {
    return impl_->mesh != nullptr;
}
std::uint64_t NavWorld::Revision() const {
    return impl_->revision;
}
const BuildStats& NavWorld::LastBuildStats() const {
    return impl_->stats;
}
const AgentSettings& NavWorld::Agent() const {
    return impl_->agent;
}

} // namespace nav
