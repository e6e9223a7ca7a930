/*
 * Emits, moves and expires particles on the CPU. Enabled systems sit in a registry, and those that
 * are playing or still have particles also sit in a second list, which SimulateAll walks, so
 * resting systems cost nothing per step. Play and EmitOne put a system on that list through Wake,
 * and SimulateAll drops it once it has stopped and its last particle is gone. The lists and the
 * random state are plain statics shared by all systems, so they must be used from one thread.
 */
#include "platform/anim/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/Types.h"

namespace engine {

// Takes a lone number for a constant, or two numbers for a range; Dump writes the same two forms.
void FieldTraits<MinMaxFloat>::Load(const json& j, MinMaxFloat& v, LoadContext& c) {
    if (j.is_number()) {
        v = MinMaxFloat(j.get<float>());
        return;
    }
    float f[2];
    detail::LoadFloats<2>(j, f, c);
    v = MinMaxFloat(f[0], f[1]);
}

json FieldTraits<MinMaxFloat>::Dump(const MinMaxFloat& v) {
    return v.min == v.max ? json(v.min) : json::array({v.min, v.max});
}

namespace {

std::vector<ParticleSystem*>& Registry() {
    static std::vector<ParticleSystem*> r;
    return r;
}
// The registered systems that have work, in the order of the registry (by their order_).
std::vector<ParticleSystem*>& Awake() {
    static std::vector<ParticleSystem*> r;
    return r;
}
// Goes up with each enable and never back, so the registry, which is appended to, is sorted by
// order_.
uint64_t& RegisterCount() {
    static uint64_t n = 0;
    return n;
}

// xorshift32: the particles' own repeatable source.
unsigned& RandomState() {
    static unsigned s = 0x2545F491u;
    return s;
}
float Uniform01() {
    unsigned& x = RandomState();
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // The top 24 bits fit a float exactly, so the largest result is (2^24 - 1) / 2^24 and 1 is
    // never returned.
    return static_cast<float>(x >> 8) / static_cast<float>(1u << 24);
}
float UniformRange(float lo, float hi) {
    return lo + (hi - lo) * Uniform01();
}

constexpr float kGravity = 9.81f;

} // namespace

float MinMaxFloat::Pick() const {
    // A constant draws no random number, so it leaves the shared sequence where it was.
    return min == max ? min : UniformRange(min, max);
}

void ParticleSystem::SeedRandom(unsigned seed) {
    // Zero must not get in: xorshift would stay at 0 for good, and the sphere loop in EmitOne
    // would draw (-1, -1, -1), whose squared length is 3, without end.
    RandomState() = seed ? seed : 0x2545F491u;
}

const std::vector<ParticleSystem*>& ParticleSystem::All() {
    return Registry();
}

ParticleSystem::~ParticleSystem() {
    Unregister();
}

// Can be called repeatedly. The flags tell whether the system is in a list, so find always has
// something to find; erasing end() would be undefined.
void ParticleSystem::Unregister() {
    if (awake_) {
        auto& a = Awake();
        a.erase(std::find(a.begin(), a.end(), this));
        awake_ = false;
    }
    if (registered_) {
        auto& r = Registry();
        r.erase(std::find(r.begin(), r.end(), this));
        registered_ = false;
    }
}

void ParticleSystem::Wake() {
    if (awake_ || !registered_) return;
    auto& a = Awake();
    // Inserts by order_ to keep the registry's order: with 2, 5 and 9 awake, 7 goes in before 9.
    a.insert(std::upper_bound(a.begin(), a.end(), order_,
                              [](uint64_t o, const ParticleSystem* p) { return o < p->order_; }),
             this);
    awake_ = true;
}

void ParticleSystem::OnComponentEnable() {
    // Leaving the lists first prevents a double entry. order_ must then be set before Wake, which
    // sorts by it.
    Unregister();
    Registry().push_back(this);
    registered_ = true;
    order_ = ++RegisterCount();
    // Play or Emit may have run while the system was unregistered, when Wake does nothing. Play
    // below would not make up for it, since it skips a system that is already playing.
    if (playing_ || !particles_.empty()) Wake();
    if (playOnAwake) Play(false);
}

void ParticleSystem::OnComponentDisable() {
    Unregister();
    Stop(false, ParticleStopBehavior::StopEmittingAndClear);
}

// The search starts at the child objects, so this system is not in the result. Callers pass false
// on to the systems found, so that the walk is not repeated at each level.
std::vector<ParticleSystem*> ParticleSystem::Children() const {
    std::vector<ParticleSystem*> out;
    for (Transform* c : transform()->children()) {
        auto below = c->gameObject()->GetComponentsInChildren<ParticleSystem>(false);
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

void ParticleSystem::Play(bool withChildren) {
    // Playing again does not restart the cycle; after a stop it starts from time 0 and keeps
    // particles still in flight.
    if (!playing_) {
        playing_ = true;
        time_ = 0;
        emitCarry_ = 0;
        Wake();
    }
    if (withChildren)
        for (ParticleSystem* c : Children())
            c->Play(false);
}

// The system is left on the awake list, so that remaining particles live out their time;
// SimulateAll removes it later.
void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    playing_ = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) particles_.clear();
    if (withChildren)
        for (ParticleSystem* c : Children())
            c->Stop(false, behavior);
}

void ParticleSystem::Clear(bool withChildren) {
    particles_.clear();
    if (withChildren)
        for (ParticleSystem* c : Children())
            c->Clear(false);
}

void ParticleSystem::Emit(int count) {
    // What exceeds the cap is dropped, not queued: with maxParticles 100 and 95 out, Emit(10) adds
    // 5.
    for (int i = 0; i < count && particleCount() < maxParticles; ++i)
        EmitOne();
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    if (playing_ || !particles_.empty()) return true;
    if (withChildren)
        for (ParticleSystem* c : Children())
            if (c->IsAlive(false)) return true;
    return false;
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    return simulationSpace == ParticleSimulationSpace::Local ? transform()->TransformPoint(p.position)
                                                             : p.position;
}

void ParticleSystem::EmitOne() {
    Vector3 pos(0), dir(0, 1, 0);
    if (shape == ParticleShape::Sphere) {
        // Uniform direction: rejection inside the unit ball.
        Vector3 v;
        float len2 = 0;
        // Corners of the cube would favour diagonal directions, so points outside the ball are
        // redrawn; about half (pi/6) pass. The lower bound keeps the division below away from
        // zero.
        do {
            v = {UniformRange(-1, 1), UniformRange(-1, 1), UniformRange(-1, 1)};
            len2 = glm::dot(v, v);
        } while (len2 > 1.0f || len2 < 1e-6f);
        dir = v / std::sqrt(len2);
        pos = dir * shapeRadius * Uniform01();
    } else {
        // The direction tilts from the local Y axis by up to shapeAngle degrees; 0 or less sends
        // particles straight along it.
        const float a = UniformRange(0, std::max(0.0f, shapeAngle)) * Mathf::Deg2Rad;
        const float phi = UniformRange(0, 2 * Mathf::PI);
        dir = {std::sin(a) * std::cos(phi), std::cos(a), std::sin(a) * std::sin(phi)};
        // The square root spreads starts evenly over the disc: a draw of 0.25 gives half the
        // radius, and that inner disc holds a quarter of the area.
        const float r = shapeRadius * std::sqrt(Uniform01());
        const float psi = UniformRange(0, 2 * Mathf::PI);
        pos = {r * std::cos(psi), 0, r * std::sin(psi)};
    }
    Particle p;
    const float speed = startSpeed.Pick();
    // World particles are placed once and then ignore the object's movement; local ones stay
    // relative to it and are converted by WorldPosition.
    if (simulationSpace == ParticleSimulationSpace::World) {
        p.position = transform()->TransformPoint(pos);
        p.velocity = transform()->TransformDirection(dir) * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    p.lifetime = std::max(0.0f, startLifetime.Pick());
    p.size = startSize.Pick();
    p.color = startColor;
    particles_.push_back(p);
    // Needed for Emit on a resting system. During SimulateAll the system is already awake, so this
    // returns at once and the walked list is not changed.
    Wake();
}

Vector3 ParticleSystem::Gravity() {
    const Vector3 g(0, -kGravity * gravityModifier, 0);
    if (simulationSpace != ParticleSimulationSpace::Local) return g;
    // Worked out anew (a walk up the parents) only when the object or a parent may have turned.
    // The world matrix is read first: with it and its parents' matrices up to date, the next move
    // of any of them gives the transform a new change stamp.
    const Transform* t = transform();
    t->localToWorldMatrix();
    const uint64_t stamp = t->changeStamp();
    // Comparing g as well catches a changed gravityModifier, which leaves the transform's stamp
    // alone.
    if (!gravityKnown_ || stamp != gravityStamp_ || std::memcmp(&g, &gravityFrom_, sizeof g) != 0) {
        localGravity_ = t->InverseTransformDirection(g);
        gravityFrom_ = g;
        gravityStamp_ = stamp;
        gravityKnown_ = true;
    }
    return localGravity_;
}

void ParticleSystem::SimulateAll(float dt) {
    // A step runs no game code and wakes no other system, so the list only loses the systems
    // that came to rest, dropped behind the walk.
    auto& a = Awake();
    size_t kept = 0;
    for (ParticleSystem* p : a) {
        // A system on an inactive object is not stepped, but keeps its place with its particles
        // frozen.
        if (p->gameObject()->activeInHierarchy()) p->Simulate(dt);
        if (p->playing_ || !p->particles_.empty())
            a[kept++] = p;
        else
            p->awake_ = false;
    }
    a.resize(kept);
}

void ParticleSystem::Simulate(float dt) {
    // Also turns away a NaN step.
    if (!(dt > 0)) return;
    // A system with no particles out has nothing to move: the gravity in its own space is only
    // worked out for particles.
    if (!particles_.empty()) {
        const Vector3 g = Gravity();
        for (Particle& p : particles_) {
            p.age += dt;
            // Velocity is updated before position: from rest with dt 0.1 and gravity 9.81, the
            // first step moves a particle 0.0981 down.
            p.velocity += g * dt;
            p.position += p.velocity * dt;
        }
        // Expired particles go before emission, which frees room under maxParticles in the same
        // step.
        particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                        [](const Particle& p) { return p.age >= p.lifetime; }),
                         particles_.end());
    }
    if (!playing_) return;
    // The share of this step that falls inside the emission cycle.
    const float window = looping ? dt : std::max(0.0f, std::min(time_ + dt, duration) - time_);
    // The fraction carries over: at rate 10 and dt 0.016 each step adds 0.16, so the seventh
    // reaches 1.12, emits one and keeps 0.12.
    emitCarry_ += rateOverTime * window;
    const int n = static_cast<int>(std::floor(emitCarry_));
    emitCarry_ -= static_cast<float>(n);
    Emit(n);
    time_ += dt;
    // The duration test avoids fmod by zero, which would make time_ NaN.
    if (looping && duration > 0) time_ = std::fmod(time_, duration);
    // A one-shot system counts as playing until its last particle has expired, not just until
    // emission ends.
    if (!looping && time_ >= duration && particles_.empty()) playing_ = false;
}

// Lists the settings alone; running state such as time_, emitCarry_ and the particles is not
// described.
void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
    t.Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("shape", &ParticleSystem::shape)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("shapeAngle", &ParticleSystem::shapeAngle)
        .Field("simulationSpace", &ParticleSystem::simulationSpace);
}

} // namespace engine
