// Trigger contacts: kept from step to step, re-tested where a collider moved, and the enter, stay
// and exit callbacks of each pass in their order.
#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/engine/Engine.h"
#include "platform/engine/Fault.h"
#include "platform/engine/Types.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldDetail.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

using namespace physics_detail;

bool PhysicsWorld::Valid(uint32_t id, uint32_t gen) const {
    return id < proxies_.size() && proxies_[id].collider && proxies_[id].generation == gen;
}

namespace {

// A trigger's contacts re-tested from its side that it keeps on hand (see RetestFromTriggers).
constexpr size_t kFew = 8;

// The place of `id` among a trigger's partners on hand (kFew of them, the unused ones the trigger's
// own slot), or -1.
int FindPartner(const uint32_t* partners, uint32_t id) {
#if defined(__SSE2__)
    static_assert(kFew % 4 == 0);
    const __m128i probe = _mm_set1_epi32(static_cast<int>(id));
    for (size_t i = 0; i < kFew; i += 4) {
        const __m128i four = _mm_load_si128(reinterpret_cast<const __m128i*>(partners + i));
        const int hits = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, probe)));
        if (hits) return static_cast<int>(i) + __builtin_ctz(static_cast<unsigned>(hits));
    }
    return -1;
#else
    for (size_t i = 0; i < kFew; ++i)
        if (partners[i] == id) return static_cast<int>(i);
    return -1;
#endif
}

// Whether two placed shapes meet, as geom::Overlaps(a, b) says; `aAligned` and `bAligned` tell boxes
// along the world axes. The commonest pairs of a re-test, an item's pickup ball against another ball,
// the ground or a pad, are worked out here without the general walk.
[[gnu::always_inline]] inline bool Meets(const geom::WorldShape& a, bool aAligned, const geom::WorldShape& b,
                                         bool bAligned) {
    using geom::ShapeKind;
    if (b.kind == ShapeKind::Sphere) {
        if (a.kind == ShapeKind::Sphere) {
            const float rr = a.radius + b.radius;
            return SqrMagnitude(a.center - b.center) <= rr * rr;
        }
        if (aAligned) return geom::OverlapsSphereAligned(a, b.center, b.radius);
    } else if (a.kind == ShapeKind::Sphere && bAligned) {
        return geom::OverlapsSphereAligned(b, a.center, a.radius);
    }
    return geom::Overlaps(a, b);
}

// A loud entry whose contact ended: dropped when the stays are next listed.
constexpr uint32_t kEnded = ~0u;

// A component that trigger callbacks go to: a behaviour whose class may do something in its trigger
// hooks (as one of a class the type registry does not know may).
bool TakesCallbacks(const Component& c) {
    return EngineAccess::IsBehaviour(c) && (!c.Type() || c.Type()->triggerHooks);
}

} // namespace

PhysicsWorld::Pair PhysicsWorld::KeyOf(const Touch& t) const {
    return {t.a, proxies_[t.a].generation, t.b, proxies_[t.b].generation};
}

uint32_t PhysicsWorld::AddTouch(uint32_t a, uint32_t b) {
    uint32_t t;
    if (!freeTouches_.empty()) {
        t = freeTouches_.back();
        freeTouches_.pop_back();
    } else {
        t = static_cast<uint32_t>(touches_.size());
        touches_.emplace_back();
    }
    Links& la = links_[a];
    Links& lb = links_[b];
    // A collider's flag is kept up to date only while it has contacts: its first one reads it anew.
    if (la.touches.empty()) la.loudHooks = TakesTriggers(a);
    if (lb.touches.empty()) lb.loudHooks = TakesTriggers(b);
    Touch& r = touches_[t];
    r = {a,
         b,
         static_cast<uint32_t>(la.touches.size()),
         static_cast<uint32_t>(lb.touches.size()),
         pass_,
         true,
         la.loudHooks || lb.loudHooks};
    la.touches.push_back(t);
    lb.touches.push_back(t);
    if (r.loud) {
        enters_.push_back(KeyOf(r));
        ListLoud(t);
    } else {
        quietEnters_.push_back(KeyOf(r));
    }
    return t;
}

void PhysicsWorld::RemoveTouch(uint32_t t) {
    const Touch r = touches_[t];
    if (r.loud) UnlistLoud(t);
    auto unlink = [&](uint32_t id, uint32_t at) {
        std::vector<uint32_t>& list = links_[id].touches;
        const uint32_t moved = list.back();
        list[at] = moved;
        Touch& m = touches_[moved];
        (m.a == id ? m.ia : m.ib) = at;
        list.pop_back();
    };
    unlink(r.a, r.ia);
    unlink(r.b, r.ib);
    freeTouches_.push_back(t);
}

void PhysicsWorld::DropTouches(uint32_t id) {
    std::vector<uint32_t>& list = links_[id].touches;
    while (!list.empty())
        RemoveTouch(list.back());
}

void PhysicsWorld::ListLoud(uint32_t t) {
    loudNew_.push_back({KeyOf(touches_[t]), t});
}

void PhysicsWorld::UnlistLoud(uint32_t t) {
    const Loud probe{KeyOf(touches_[t]), t};
    const auto [lo, hi] = std::equal_range(loud_.begin(), loud_.end(), probe);
    for (auto it = lo; it != hi; ++it)
        if (it->touch == t) {
            it->touch = kEnded;
            return;
        }
    for (Loud& e : loudNew_)
        if (e.touch == t) e.touch = kEnded;
}

void PhysicsWorld::FoldLoud() {
    if (loudNew_.empty()) return;
    std::sort(loudNew_.begin(), loudNew_.end());
    loudScratch_.resize(loud_.size() + loudNew_.size());
    std::merge(loud_.begin(), loud_.end(), loudNew_.begin(), loudNew_.end(), loudScratch_.begin());
    loud_.swap(loudScratch_);
    loudNew_.clear();
}

bool PhysicsWorld::TakesTriggers(uint32_t id) {
    Links& l = links_[id];
    const uint64_t stamp = GameObject::ComponentsStamp();
    if (l.hooksStamp == stamp) return l.hooks;
    l.hooksStamp = stamp;
    const auto& comps = proxies_[id].collider->gameObject()->components();
    const int lastId = comps.empty() ? 0 : comps.back()->GetInstanceID();
    if (comps.size() != l.componentCount || lastId != l.lastComponentId) {
        l.componentCount = comps.size();
        l.lastComponentId = lastId;
        l.hooks = std::any_of(comps.begin(), comps.end(), [](const auto& c) { return TakesCallbacks(*c); });
    }
    return l.hooks;
}

void PhysicsWorld::RefreshHooks() {
    hooksStamp_ = GameObject::ComponentsStamp();
    changedHooks_.clear();
    for (uint32_t id = 0; id < links_.size(); ++id) {
        Links& l = links_[id];
        if (l.touches.empty()) continue;
        const bool now = TakesTriggers(id);
        if (now == l.loudHooks) continue;
        l.loudHooks = now;
        changedHooks_.push_back(id);
    }
    for (uint32_t id : changedHooks_)
        for (uint32_t t : links_[id].touches) {
            Touch& r = touches_[t];
            const bool loud = links_[r.a].loudHooks || links_[r.b].loudHooks;
            if (loud == r.loud) continue;
            r.loud = loud;
            if (loud)
                ListLoud(t);
            else
                UnlistLoud(t);
        }
    FoldLoud();
}

void PhysicsWorld::UpdateTriggers() {
    if (++pass_ == 0) {
        // Kept contacts must not pass for ones found in this pass.
        for (Touch& t : touches_)
            t.born = 0;
        pass_ = 1;
    }
    enters_.clear();
    exits_.clear();
    quietEnters_.clear();
    quietExits_.clear();
    if (GameObject::ComponentsStamp() != hooksStamp_) RefreshHooks();
    RetestTriggers();
    DispatchPass();
}

// The grid's candidates whose bounds meet `box`, other than the parts of `body` and those that
// `admit(id)` turns away, in the grid's order. `body` is the body of the collider looking round (null
// without one), so the collider itself, whose carrier that is, is turned away with its body's parts. Most
// candidates lie clear, and which ones do is not predictable: each list is first sifted a few dozen at a time
// without a branch per candidate, each box test one pair of SIMD compares, and only the candidates left are
// handed on. (`admit` reads only small arrays by slot, never a proxy, and is joined without a branch too.)
template <typename Admit, typename F>
void PhysicsWorld::ForEachNear(const geom::Aabb& box, const Rigidbody* body, Admit&& admit, F&& fn) {
    ForEachNear(box, grid_.RangeOf(box), body, admit, fn);
}

template <typename Admit, typename F>
void PhysicsWorld::ForEachNear(const geom::Aabb& box, const geom::SpatialGrid::Range& cells,
                               const Rigidbody* body, Admit&& admit, F&& fn) {
    constexpr size_t kSift = 32;
    const BoxTest test(box);
    const Sift* const sift = sift_.data();
    auto sifted = [&](const uint32_t* ids, size_t count, uint32_t* near) {
        size_t found = 0;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t id = ids[i];
            near[found] = id;
            const bool meets = test.Meets(sift[id].box);
            found += static_cast<size_t>(admit(id)) & static_cast<size_t>(sift[id].carrier != body) &
                     static_cast<size_t>(meets);
        }
        return found;
    };
    // A box of a few cells (an item's pickup ball, a pad) has its candidates in one run.
    uint32_t run[geom::SpatialGrid::kGatherRoom];
    if (const int count = grid_.Gather(cells, run); count >= 0) {
        uint32_t near[geom::SpatialGrid::kGatherRoom];
        const size_t found = sifted(run, static_cast<size_t>(count), near);
        for (size_t i = 0; i < found; ++i)
            fn(near[i]);
        return;
    }
    grid_.ForEachList(box, [&](std::span<const uint32_t> list) {
        uint32_t near[kSift];
        for (size_t at = 0; at < list.size(); at += kSift) {
            const size_t found = sifted(list.data() + at, std::min(list.size() - at, kSift), near);
            for (size_t i = 0; i < found; ++i)
                fn(near[i]);
        }
    });
}

// A contact can only begin or end where one of its two colliders was placed, registered or given
// another body since the last pass: only those colliders are looked at. Each one's contacts are
// first marked unseen, the grid then finds what overlaps it, and the contacts still unseen have
// ended. A contact between two such colliders is settled by whichever comes first.
void PhysicsWorld::RetestTriggers() {
    if (dirty_.size() > triggers_.size()) {
        RetestFromTriggers();
        return;
    }
    for (uint32_t m : dirty_) {
        retest_[m] = 0;
        const Proxy& mp = proxies_[m];
        if (!mp.collider) continue; // left the world (its contacts went with it)
        const uint32_t visit = NextVisit();
        for (uint32_t t : links_[m].touches) {
            Touch& r = touches_[t];
            Links& lo = links_[r.a == m ? r.b : r.a];
            if (lo.done) continue;
            lo.visit = visit;
            lo.touch = t;
            r.seen = false;
        }
        const uint32_t mark = NextMark();
        const geom::Aabb reach = mp.aabb;
        // One of the two must carry a rigid body, and parts of one body do not touch each other:
        // the sift turns away candidates with the collider's own body (or, without one, none).
        auto meet = [&](uint32_t id) {
            Proxy& o = proxies_[id];
            if (o.mark == mark) return;
            o.mark = mark;
            if (!mp.isTrigger && !o.isTrigger) return; // two solid colliders make no trigger contact
            const Links& lo = links_[id];
            if (lo.done) return;
            // The trigger first; of two triggers the lower slot.
            const bool first = mp.isTrigger && (!o.isTrigger || m < id);
            if (!geom::Overlaps(first ? mp.shape : o.shape, first ? o.shape : mp.shape)) return;
            if (lo.visit == visit)
                touches_[lo.touch].seen = true;
            else
                AddTouch(first ? m : id, first ? id : m);
        };
        // (Two copies of the walk: a trigger's, which takes both kinds, reads no kind at all.)
        const uint8_t* const trigger = triggerSlot_.data();
        if (mp.isTrigger)
            ForEachNear(
                reach, mp.cells, mp.body, [](uint32_t) { return true; }, meet);
        else
            ForEachNear(
                reach, mp.cells, mp.body, [trigger](uint32_t id) { return trigger[id] != 0; }, meet);
        std::vector<uint32_t>& list = links_[m].touches;
        // Backwards, so that a removal moves a contact already looked at into the gap.
        for (size_t i = list.size(); i-- > 0;) {
            const uint32_t t = list[i];
            const Touch& r = touches_[t];
            if (r.seen) continue;
            (r.loud ? exits_ : quietExits_).push_back(KeyOf(r));
            RemoveTouch(t);
        }
        links_[m].done = true;
    }
    for (uint32_t id : dirty_)
        links_[id].done = false;
    dirty_.clear();
    FoldLoud();
}

// Many colliders moved (a burst of thrown items): every trigger looks round itself instead, and each
// contact is settled from its trigger's side (of two triggers, from the lower slot's), where one of
// its two colliders is marked.
//
// A trigger's contacts to re-test are most often one or two (an item's pickup ball on the ground):
// up to kFew are kept on hand, their partners side by side, and a partner found again is looked up
// among them with one SIMD compare of each four. Only a trigger with more contacts marks its
// partners' links instead. The sift turns away what this side does not settle without loading a
// proxy: the triggers of lower slots, and when the trigger did not move, the candidates that did not.
void PhysicsWorld::RetestFromTriggers() {
    unseen_.clear();
    const uint8_t* const trigger = triggerSlot_.data();
    const uint8_t* const marked = retest_.data();
    for (uint32_t t : triggers_) {
        const Proxy& tp = proxies_[t];
        const bool moved = retest_[t];
        const std::vector<uint32_t>& own = links_[t].touches;
        const bool few = own.size() <= kFew;
        const uint32_t visit = few ? 0 : NextVisit();
        alignas(16) uint32_t partners[kFew];
        uint32_t held[kFew];
        std::fill_n(partners, kFew, t); // (no candidate is the trigger itself)
        size_t kept = 0;
        for (uint32_t k : own) {
            Touch& r = touches_[k];
            if (r.a != t) continue;
            if (!moved && !marked[r.b]) continue;
            r.seen = false;
            unseen_.push_back(k);
            if (few) {
                partners[kept] = r.b;
                held[kept++] = k;
            } else {
                Links& lo = links_[r.b];
                lo.visit = visit;
                lo.touch = k;
            }
        }
        const uint32_t mark = NextMark();
        const geom::Aabb reach = tp.aabb;
        // (The sift turns away the trigger's own body's parts, and without a body, others without.)
        auto meet = [&](uint32_t id) {
            Proxy& o = proxies_[id];
            if (o.mark == mark) return;
            o.mark = mark;
            if (!Meets(tp.shape, tp.aligned, o.shape, o.aligned)) return;
            if (few) {
                const int at = FindPartner(partners, id);
                if (at >= 0)
                    touches_[held[at]].seen = true;
                else
                    AddTouch(t, id);
            } else if (links_[id].visit == visit) {
                touches_[links_[id].touch].seen = true;
            } else {
                AddTouch(t, id);
            }
        };
        if (moved)
            ForEachNear(
                reach, tp.cells, tp.body, [=](uint32_t id) { return (trigger[id] == 0) | (id > t); }, meet);
        else
            ForEachNear(
                reach, tp.cells, tp.body,
                [=](uint32_t id) { return ((trigger[id] == 0) | (id > t)) & (marked[id] != 0); }, meet);
    }
    // The contacts re-tested and not found again have ended (each was listed once, by its trigger).
    for (uint32_t k : unseen_) {
        const Touch& r = touches_[k];
        if (r.seen) continue;
        (r.loud ? exits_ : quietExits_).push_back(KeyOf(r));
        RemoveTouch(k);
    }
    unseen_.clear();
    for (uint32_t id : dirty_)
        retest_[id] = 0;
    dirty_.clear();
    FoldLoud();
}

void PhysicsWorld::DispatchPass() {
    std::sort(exits_.begin(), exits_.end());
    std::sort(enters_.begin(), enters_.end());
    // The stays: the loud contacts older than this pass (the entries of ended ones go now).
    stays_.clear();
    size_t kept = 0;
    for (const Loud& e : loud_) {
        if (e.touch == kEnded) continue;
        loud_[kept++] = e;
        if (touches_[e.touch].born != pass_) stays_.push_back(e.key);
    }
    loud_.resize(kept);

    // Exits first, so stepping from one pad onto the next ends on the new pad.
    constexpr TriggerEvent kEvents[] = {TriggerEvent::Exit, TriggerEvent::Enter, TriggerEvent::Stay};
    std::vector<Pair>* const lists[] = {&exits_, &enters_, &stays_};
    for (int phase = 0; phase < 3; ++phase)
        for (size_t i = 0; i < lists[phase]->size(); ++i) {
            Dispatch((*lists[phase])[i], kEvents[phase]);
            if (GameObject::ComponentsStamp() != hooksStamp_) Relist(phase, i);
        }
}

void PhysicsWorld::Relist(int phase, size_t at) {
    RefreshHooks();
    const Pair sent = phase == 0 ? exits_[at] : phase == 1 ? enters_[at] : stays_[at];
    auto takes = [&](const Pair& p) {
        return Valid(p.a, p.ga) && Valid(p.b, p.gb) && (TakesTriggers(p.a) || TakesTriggers(p.b));
    };
    // The quiet enters and exits still due that some behaviour takes now join the loud ones.
    auto join = [&](std::vector<Pair>& list, std::vector<Pair>& quiet, int listPhase) {
        if (listPhase < phase) return;
        const size_t due = listPhase == phase ? at + 1 : 0, before = list.size();
        for (size_t i = 0; i < quiet.size();) {
            if ((listPhase > phase || sent < quiet[i]) && takes(quiet[i])) {
                list.push_back(quiet[i]);
                quiet[i] = quiet.back();
                quiet.pop_back();
            } else {
                ++i;
            }
        }
        if (list.size() != before) std::sort(list.begin() + static_cast<std::ptrdiff_t>(due), list.end());
    };
    join(exits_, quietExits_, 0);
    join(enters_, quietEnters_, 1);
    // The stays still due, listed anew from the loud contacts.
    stays_.resize(phase == 2 ? at + 1 : 0);
    for (const Loud& e : loud_)
        if (e.touch != kEnded && touches_[e.touch].born != pass_ && (phase < 2 || sent < e.key))
            stays_.push_back(e.key);
}

void PhysicsWorld::Dispatch(const Pair& p, TriggerEvent e) {
    // A callback may switch either collider off: its contacts then end where they stand.
    if (!Valid(p.a, p.ga) || !Valid(p.b, p.gb)) return;
    Send(e, p.a, *proxies_[p.b].collider);
    if (!Valid(p.a, p.ga) || !Valid(p.b, p.gb)) return;
    Send(e, p.b, *proxies_[p.a].collider);
}

void PhysicsWorld::Send(TriggerEvent e, uint32_t target, Collider& other) {
    if (!TakesTriggers(target)) return;
    GameObject* g = proxies_[target].collider->gameObject();
    // Every behaviour of the object that takes trigger callbacks, disabled ones included; ones added
    // by a callback wait.
    const size_t n = g->components().size();
    for (size_t i = 0; i < n && i < g->components().size(); ++i) {
        Component* c = g->components()[i].get();
        if (!TakesCallbacks(*c)) continue;
        auto* b = static_cast<Behaviour*>(c);
        // A hook that throws is reported and the others still get theirs.
        switch (e) {
        case TriggerEvent::Enter:
            Guarded(b, "OnTriggerEnter", [&] { b->OnTriggerEnter(other); });
            break;
        case TriggerEvent::Stay:
            Guarded(b, "OnTriggerStay", [&] { b->OnTriggerStay(other); });
            break;
        case TriggerEvent::Exit:
            Guarded(b, "OnTriggerExit", [&] { b->OnTriggerExit(other); });
            break;
        }
    }
}
} // namespace engine
