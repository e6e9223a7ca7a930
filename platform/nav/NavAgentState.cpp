#include "platform/nav/NavAgentState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <type_traits>

#include "platform/nav/NavWorldImpl.h"

static_assert(std::is_same_v<dtPolyRef, std::uint32_t>, "agents keep polygon refs as 32-bit ids");

namespace nav {
namespace {

constexpr float kArriveEpsilon = 1e-3f; // m: closer than this to the stopping point counts as arrived
constexpr float kCornerEpsilon = 1e-3f; // m: a corner this close is already passed
constexpr float kMinMove = 1e-6f;       // m: shorter steps are not worth a surface query
constexpr int kMaxVisited = 16;         // polygons one step may cross

bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

NavAgentState::NavAgentState(NavWorld& world) : world_(&world), revision_(world.Revision()) {}

void NavAgentState::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    velocity_ = glm::vec3(0.0f);
    ResetPath();
    if (!enabled) return;
    // Put the agent back on the mesh where it stands; the mesh may have changed meanwhile.
    NavWorld::Impl& w = *world_->impl_;
    revision_ = w.revision;
    glm::vec3 nearest;
    if (w.FindNearest(position_, w.QueryHalfExtents(), MakeFilter(areaMask), poly_, nearest))
        position_ = nearest;
}

bool NavAgentState::Warp(glm::vec3 position) {
    if (!Finite(position)) return false;
    SyncWithMesh();
    NavWorld::Impl& w = *world_->impl_;
    dtPolyRef ref = 0;
    glm::vec3 nearest;
    if (!w.FindNearest(position, w.QueryHalfExtents(), MakeFilter(areaMask), ref, nearest)) return false;
    position_ = nearest;
    poly_ = ref;
    velocity_ = glm::vec3(0.0f);
    ResetPath();
    return true;
}

bool NavAgentState::SetDestination(glm::vec3 target) {
    if (!enabled_ || !Finite(target)) return false;
    if (!SyncWithMesh()) return false;
    // The same destination asked again before the agent moved, on the same mesh and areas: the
    // plan would find the same end, corridor and corners from the same spot, so the held path is it.
    if (planFresh_ && areaMask == planMask_ && std::memcmp(&target, &planTarget_, sizeof target) == 0)
        return true;
    if (!Plan(target)) return false;
    requested_ = target;
    return true;
}

void NavAgentState::ResetPath() {
    hasPath_ = false;
    planFresh_ = false;
    corridor_.clear();
    corners_.clear();
    remaining_ = 0.0f;
}

glm::vec3 NavAgentState::Destination() const {
    return hasPath_ ? target_ : position_;
}

float NavAgentState::RemainingDistance() const {
    return hasPath_ ? remaining_ : 0.0f;
}

bool NavAgentState::IsOnNavMesh() const {
    const NavWorld::Impl& w = *world_->impl_;
    return poly_ != 0 && w.mesh && w.mesh->isValidPolyRef(poly_);
}

// After tiles were replaced the agent's polygon and corridor refer to gone polygons: find the
// polygon under the agent again (the nearest one if a new obstacle now covers it) and plan anew.
bool NavAgentState::SyncWithMesh() {
    NavWorld::Impl& w = *world_->impl_;
    if (revision_ == w.revision) return poly_ != 0;
    revision_ = w.revision;
    poly_ = 0;
    glm::vec3 nearest;
    if (w.FindNearest(position_, w.QueryHalfExtents(), MakeFilter(areaMask), poly_, nearest))
        position_ = nearest;
    if (hasPath_ && (!poly_ || !Plan(requested_))) ResetPath();
    return poly_ != 0;
}

bool NavAgentState::Plan(glm::vec3 target) {
    NavWorld::Impl& w = *world_->impl_;
    if (!poly_) return false;
    const dtQueryFilter filter = MakeFilter(areaMask);
    dtPolyRef endRef = 0;
    glm::vec3 end;
    if (!w.FindNearest(target, w.QueryHalfExtents(), filter, endRef, end)) return false;
    // On failure the corridor and its end are left as they were: the old path is kept.
    if (w.PlanCorridor(poly_, position_, endRef, end, filter, corridor_, target_) == PathStatus::Invalid)
        return false;
    hasPath_ = true;
    UpdateCorners();
    planFresh_ = true;
    planTarget_ = target;
    planMask_ = areaMask;
    return true;
}

void NavAgentState::UpdateCorners() {
    remaining_ = 0.0f;
    if (!hasPath_ || corridor_.empty() ||
        !world_->impl_->StraightPath(position_, target_, corridor_, corners_)) {
        corners_.assign({position_, target_});
    }
    for (std::size_t i = 1; i < corners_.size(); ++i)
        remaining_ += glm::distance(corners_[i - 1], corners_[i]);
}

// Keeps the corridor starting at the agent's polygon after a move: the polygons walked off the
// corridor are put in front, the corridor polygons already passed are dropped.
bool NavAgentState::MergeVisited(const std::uint32_t* visited, int count) {
    int furthestPath = -1;
    int furthestVisited = -1;
    for (int i = static_cast<int>(corridor_.size()) - 1; i >= 0 && furthestPath < 0; --i) {
        for (int j = count - 1; j >= 0; --j) {
            if (corridor_[i] == visited[j]) {
                furthestPath = i;
                furthestVisited = j;
            }
        }
    }
    if (furthestPath < 0) return false;
    // In place: most steps only drop passed polygons from the front, so the list is not made anew.
    corridor_.erase(corridor_.begin(), corridor_.begin() + furthestPath);
    const std::reverse_iterator<const std::uint32_t*> walkedOff(visited + count);
    corridor_.insert(corridor_.begin(), walkedOff, walkedOff + (count - 1 - furthestVisited));
    return true;
}

void NavAgentState::TurnToward(glm::vec3 direction, float dt) {
    const glm::vec2 flat(direction.x, direction.z);
    if (glm::length(flat) < 1e-4f) return;
    const glm::quat target = glm::angleAxis(std::atan2(flat.x, flat.y), glm::vec3(0.0f, 1.0f, 0.0f));
    const float maxAngle = glm::radians(angularSpeed) * dt;
    const float angle = 2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(rotation_, target))));
    rotation_ = angle <= maxAngle ? target : glm::slerp(rotation_, target, maxAngle / angle);
}

void NavAgentState::Step(float dt) {
    if (!enabled_ || !(dt > 0.0f)) return;
    if (!SyncWithMesh()) {
        velocity_ = glm::vec3(0.0f);
        return;
    }
    NavWorld::Impl& w = *world_->impl_;

    // What the agent wants: full speed toward the next corner, braking (at acceleration) so that it
    // comes to rest at the stopping distance.
    glm::vec3 desired(0.0f);
    float travelLeft = std::numeric_limits<float>::infinity();
    if (hasPath_) {
        if (remaining_ <= stoppingDistance + kArriveEpsilon) {
            velocity_ = glm::vec3(0.0f);
            return;
        }
        travelLeft = remaining_ - stoppingDistance;
        if (!isStopped) {
            glm::vec3 steer = target_;
            for (const glm::vec3& c : corners_) {
                if (glm::length(glm::vec2(c.x - position_.x, c.z - position_.z)) > kCornerEpsilon) {
                    steer = c;
                    break;
                }
            }
            glm::vec3 dir(steer.x - position_.x, 0.0f, steer.z - position_.z);
            const float len = glm::length(dir);
            if (len > kMinMove) dir /= len;
            const float want = std::min(speed, std::sqrt(2.0f * std::max(acceleration, 0.0f) * travelLeft));
            desired = dir * want;
        }
    }

    // The horizontal velocity turns toward the wanted one by at most acceleration * dt.
    glm::vec3 vel(velocity_.x, 0.0f, velocity_.z);
    glm::vec3 dv = desired - vel;
    const float dvLen = glm::length(dv);
    const float maxDv = std::max(acceleration, 0.0f) * dt;
    if (dvLen > maxDv) dv *= maxDv / dvLen;
    vel += dv;

    glm::vec3 move = vel * dt;
    const float moveLen = glm::length(move);
    if (moveLen < kMinMove) {
        velocity_ = glm::vec3(0.0f);
        return;
    }
    const bool arriving = moveLen >= travelLeft;
    if (arriving) move *= travelLeft / moveLen;

    // The surface query slides the move along walls, so the agent never leaves the mesh.
    const glm::vec3 from = position_;
    const glm::vec3 goal = position_ + move;
    const dtQueryFilter filter = MakeFilter(areaMask);
    dtPolyRef visited[kMaxVisited];
    int visitedCount = 0;
    glm::vec3 result;
    if (dtStatusFailed(w.query->moveAlongSurface(poly_, &from.x, &goal.x, &filter, &result.x, visited,
                                                 &visitedCount, kMaxVisited)) ||
        visitedCount == 0) {
        velocity_ = glm::vec3(0.0f);
        return;
    }
    float height = result.y;
    if (dtStatusSucceed(w.query->getPolyHeight(visited[visitedCount - 1], &result.x, &height)))
        result.y = height;
    position_ = result;
    poly_ = visited[visitedCount - 1];
    planFresh_ = false;
    if (hasPath_) {
        if (!MergeVisited(visited, visitedCount) && !Plan(requested_)) ResetPath();
        UpdateCorners();
    }
    velocity_ = arriving ? glm::vec3(0.0f) : (position_ - from) / dt;
    if (updateRotation) TurnToward(vel, dt);
}

} // namespace nav
