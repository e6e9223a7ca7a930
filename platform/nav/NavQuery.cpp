// The queries of the navigation mesh: nearest points, corridors and straight paths.
#include <algorithm>
#include <limits>

#include <DetourCommon.h>

#include "platform/nav/NavTileBuild.h"
#include "platform/nav/NavWorldImpl.h"

namespace nav {
namespace {

// Serves as the starting distance of the nearest search, so a first finite candidate wins, and as
// the distance and position reported on a miss.
constexpr float kInf = std::numeric_limits<float>::infinity();
using build::Finite;

} // namespace

// Builds the filter from the mask's low 16 bits. BuildTileIn gives area a the flag 1 << a, so a
// mask of 5 (bits 0 and 2) admits polygons of areas 0 and 2, and -1 admits all 16. With no exclude
// flags, one shared bit is enough to pass.
dtQueryFilter MakeFilter(int areaMask) {
    dtQueryFilter filter;
    filter.setIncludeFlags(static_cast<unsigned short>(static_cast<unsigned>(areaMask) & 0xffffu));
    filter.setExcludeFlags(0);
    return filter;
}

glm::vec3 NavWorld::Impl::QueryHalfExtents() const {
    const float horizontal = std::max(2.0f, 5.0f * agent.radius);
    return {horizontal, agent.height, horizontal};
}

namespace {

// Keeps the polygon whose closest point lies nearest to the query point.
class NearestCollector final : public dtPolyQuery {
public:
    NearestCollector(const dtNavMeshQuery& query, const float* point) : query_(query), point_(point) {}
    // Detour may hand over the polygons in several batches, so the best one is kept in members
    // across calls. The strict comparison leaves the first of two equally near polygons in place.
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            float closest[3];
            bool over = false;
            if (dtStatusFailed(query_.closestPointOnPoly(refs[i], point_, closest, &over))) continue;
            const float d = dtVdistSqr(closest, point_);
            if (d < bestDistSq) {
                bestDistSq = d;
                best = refs[i];
                dtVcopy(bestPoint, closest);
            }
        }
    }
    dtPolyRef best = 0;
    float bestDistSq = kInf;
    float bestPoint[3] = {0, 0, 0};

private:
    const dtNavMeshQuery& query_;
    const float* point_;
};

} // namespace

// On failure ref is 0 and nearest is left unwritten, so callers must test the result before
// reading the point.
bool NavWorld::Impl::FindNearest(glm::vec3 point, glm::vec3 halfExtents, const dtQueryFilter& filter,
                                 dtPolyRef& ref, glm::vec3& nearest) const {
    ref = 0;
    if (!mesh || !Finite(point)) return false;
    // Clip the search box to the tiles so a huge distance does not walk an endless tile range.
    const glm::vec3 lo = glm::max(point - halfExtents, boundsMin);
    const glm::vec3 hi = glm::min(point + halfExtents, boundsMax);
    // A box wholly outside the bounds turns inside out: with bounds 0 to 10, a point at 15 and a
    // half extent of 2, lo is 13 and hi is 10.
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return false;
    const glm::vec3 center = (lo + hi) * 0.5f;
    const glm::vec3 extents = (hi - lo) * 0.5f;
    // Distances are measured from the original point, not from the clipped box's centre, which
    // moves when a side is cut off.
    NearestCollector collector(*query, &point.x);
    if (dtStatusFailed(query->queryPolygons(&center.x, &extents.x, &filter, &collector)) || !collector.best)
        return false;
    ref = collector.best;
    nearest = {collector.bestPoint[0], collector.bestPoint[1], collector.bestPoint[2]};
    return true;
}

// Finds the polygons leading from one snapped end to the other. Detour also succeeds with a
// corridor that stops short of the goal, so the last polygon decides between Complete and Partial.
PathStatus NavWorld::Impl::PlanCorridor(dtPolyRef startRef, glm::vec3 start, dtPolyRef endRef, glm::vec3 end,
                                        const dtQueryFilter& filter, std::vector<dtPolyRef>& polys,
                                        glm::vec3& reachedEnd) const {
    if (pathRoom.size() < kMaxPathPolys) pathRoom.resize(kMaxPathPolys);
    int count = 0;
    const dtStatus status =
        query->findPath(startRef, endRef, &start.x, &end.x, &filter, pathRoom.data(), &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) {
        polys.clear();
        return PathStatus::Invalid;
    }
    polys.assign(pathRoom.begin(), pathRoom.begin() + count);
    reachedEnd = end;
    if (polys.back() == endRef) return PathStatus::Complete;
    bool over = false;
    // The goal lies outside a partial corridor, so the end moves to the closest point on its last
    // polygon, where StraightPath can finish.
    query->closestPointOnPoly(polys.back(), &end.x, &reachedEnd.x, &over);
    return PathStatus::Partial;
}

bool NavWorld::Impl::StraightPath(glm::vec3 start, glm::vec3 end, const std::vector<dtPolyRef>& polys,
                                  std::vector<glm::vec3>& corners) const {
    if (cornerRoom.size() < kMaxCorners) cornerRoom.resize(kMaxCorners);
    int count = 0;
    // The corner vectors are filled as packed floats, three per corner. The null arguments skip
    // the flags and polygon refs of the corners.
    const dtStatus status =
        query->findStraightPath(&start.x, &end.x, polys.data(), static_cast<int>(polys.size()),
                                &cornerRoom[0].x, nullptr, nullptr, &count, kMaxCorners);
    if (dtStatusFailed(status) || count == 0) {
        corners.clear();
        return false;
    }
    corners.assign(cornerRoom.begin(), cornerRoom.begin() + count);
    return true;
}

bool NavWorld::SamplePosition(glm::vec3 point, float maxDistance, int areaMask, NavMeshHit& hit) const {
    hit.position = glm::vec3(kInf);
    hit.distance = kInf;
    hit.hit = false;
    // Written as a negated comparison so that NaN is refused along with negative distances.
    if (!impl_->mesh || !(maxDistance >= 0.0f)) return false;
    const dtQueryFilter filter = MakeFilter(areaMask);
    dtPolyRef ref = 0;
    glm::vec3 nearest;
    const float reach = std::min(maxDistance, 1.0e7f);
    if (!impl_->FindNearest(point, glm::vec3(reach), filter, ref, nearest)) return false;
    const float distance = glm::distance(point, nearest);
    // With maxDistance 1, an offset of (0.9, 0, 0.9) fits the box but is about 1.27 away. The
    // nearest candidate was taken, so if it fails no other could pass.
    if (distance > maxDistance) return false; // the box corner is farther than the sphere
    hit.position = nearest;
    hit.distance = distance;
    hit.hit = true;
    return true;
}

// Snaps both ends to the mesh, plans the corridor and pulls it straight. The corners therefore
// start at the snapped point, and they stay empty when the result is Invalid.
PathStatus NavWorld::FindPath(glm::vec3 start, glm::vec3 end, std::vector<glm::vec3>& corners,
                              int areaMask) const {
    corners.clear();
    const Impl& w = *impl_;
    if (!w.mesh) return PathStatus::Invalid;
    const dtQueryFilter filter = MakeFilter(areaMask);
    dtPolyRef startRef = 0;
    dtPolyRef endRef = 0;
    glm::vec3 s, e;
    if (!w.FindNearest(start, w.QueryHalfExtents(), filter, startRef, s) ||
        !w.FindNearest(end, w.QueryHalfExtents(), filter, endRef, e))
        return PathStatus::Invalid;
    std::vector<dtPolyRef> polys;
    glm::vec3 reached;
    const PathStatus status = w.PlanCorridor(startRef, s, endRef, e, filter, polys, reached);
    if (status == PathStatus::Invalid || !w.StraightPath(s, reached, polys, corners))
        return PathStatus::Invalid;
    return status;
}

} // namespace nav
