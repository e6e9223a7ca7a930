// Particle systems: emit particles from a small shape, move them under their start speed and
// gravity, and let them die at the end of their lifetime. They keep their particles as state
// for the renderer (and for tests in the headless host).
#pragma once

#include <vector>

#include "platform/engine/EnumNames.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace engine {

// A value drawn between two ends for each particle; data gives one number or [min, max].
struct MinMaxFloat {
    float min = 0, max = 0;
    MinMaxFloat() = default;
    MinMaxFloat(float v) : min(v), max(v) {}
    MinMaxFloat(float lo, float hi) : min(lo), max(hi) {}
    float Pick() const;
};

template <>
struct FieldTraits<MinMaxFloat> {
    static void Load(const json& j, MinMaxFloat& v, LoadContext& c);
    static json Dump(const MinMaxFloat& v);
    static void Remap(MinMaxFloat&, const RemapTable&) {}
};

enum class ParticleShape {
    Sphere, // from inside a sphere of shapeRadius, outward
    Cone,   // from a disc of shapeRadius, up the local Y axis within shapeAngle degrees
};
enum class ParticleSimulationSpace { Local, World };
enum class ParticleStopBehavior { StopEmittingAndClear, StopEmitting };

struct Particle {
    Vector3 position{0}; // in the simulation space
    Vector3 velocity{0}; // units per second, in the simulation space
    float age = 0;       // seconds
    float lifetime = 1;  // seconds
    float size = 1;
    Color color = Color::White();
};

class ParticleSystem : public Component {
public:
    float duration = 5; // seconds of one emission cycle
    bool looping = true;
    bool playOnAwake = true;
    MinMaxFloat startLifetime{5};
    MinMaxFloat startSpeed{5};
    MinMaxFloat startSize{1};
    Color startColor = Color::White();
    float gravityModifier = 0; // times 9.81 m/s² downward
    float rateOverTime = 10;   // particles per second while emitting
    int maxParticles = 1000;
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 1;
    float shapeAngle = 25;
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;

    // Starts (or restarts the cycle of) emission, of the systems below it too.
    void Play(bool withChildren = true);
    // Stops emitting; the particles live on unless asked to clear.
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    // Emits `count` particles at once, playing or not (only this system).
    void Emit(int count);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && (looping || time_ < duration); }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    // Playing or holding live particles, with the systems below it.
    bool IsAlive(bool withChildren = true) const;
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current cycle.
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }
    Vector3 WorldPosition(const Particle& p) const;
    // The active particle systems on this object's descendants (not itself), in tree order.
    std::vector<ParticleSystem*> Children() const;

    // Advances by `deltaTime` seconds of game time.
    void Simulate(float deltaTime);
    // Advances every particle system on an active object by `deltaTime`, in the order of All()
    // (the animation phase calls it). Systems at rest (not playing, no particles) are not looked
    // at: a system leaves the walk when it comes to rest and joins it again when it plays or
    // emits.
    static void SimulateAll(float deltaTime);

    // Particle systems on active objects, in the order they became active.
    static const std::vector<ParticleSystem*>& All();
    // Particles draw from their own random source, so effects never shift the game's draws.
    static void SeedRandom(unsigned seed);

    static void Describe(TypeBuilder<ParticleSystem>& t);
    ~ParticleSystem() override;

protected:
    void OnComponentEnable() override;
    void OnComponentDisable() override;

private:
    void EmitOne();
    // The pull of gravity in the simulation space.
    Vector3 Gravity();
    // Puts a registered system that has work (playing, or holding particles) in the list that
    // SimulateAll walks, at its place in the order of All().
    void Wake();
    void Unregister();
    bool playing_ = false;
    bool registered_ = false; // in All()
    bool awake_ = false;      // in the list that SimulateAll walks
    uint64_t order_ = 0;      // when it was put in All(): its place there
    float time_ = 0;
    float emitCarry_ = 0; // fraction of a particle owed by the rate
    std::vector<Particle> particles_;
    // Gravity in local space as last worked out, for the world gravity and the transform's change
    // stamp it was worked out for: unchanged while neither the object nor a parent turns.
    Vector3 localGravity_{0};
    Vector3 gravityFrom_{0};
    uint64_t gravityStamp_ = 0;
    bool gravityKnown_ = false;
};

} // namespace engine

WC_ENUM_NAMES(engine::ParticleShape, engine::ParticleShape::Sphere, engine::ParticleShape::Cone)
WC_ENUM_NAMES(engine::ParticleSimulationSpace, engine::ParticleSimulationSpace::Local,
              engine::ParticleSimulationSpace::World)
