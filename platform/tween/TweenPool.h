// Storage of the tween pool (internal to platform/tween). Every tween is one record of two cache
// lines: the first holds all that the step of a running transform tween or in-place float reads,
// the second the setter of a value tween, its loops and its delay. Callbacks, getters, curves, shake swings
// and sequence steps live in a second array that only tweens which have them touch. Both arrays are made of
// fixed chunks whose elements never move, so a record or a callback stays where it is while game code called
// from it makes new tweens.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/Fault.h"
#include "platform/engine/Object.h"
#include "platform/tween/Tween.h"

namespace engine::tween_detail {

inline constexpr uint32_t kNone = 0xFFFFFFFFu;
inline constexpr uint8_t kAllAxes = 3;
// Room reserved until the game sets its own capacity.
inline constexpr int kDefaultTweeners = 200;
inline constexpr int kDefaultSequences = 50;

enum class Kind : uint8_t {
    Position,      // world position (axis: 0..2 or all)
    LocalPosition, // local position
    Rotation,      // world rotation
    LocalRotation, // local rotation
    Scale,         // local scale
    ShakePosition, // local position + swing
    ShakeRotation, // local rotation * swing
    Float,
    FloatInPlace, // a float written where it lives, with no setter
    FloatCall,    // a float handed to a small setter that the record holds itself
    Int,
    Vector2,
    Vector3,
    Color,
    ColorAlpha, // only the alpha of a colour
    Callback,   // a delayed call: no value, OnComplete at the end
    Sequence,
};

inline bool IsTransformKind(Kind k) {
    return k <= Kind::ShakeRotation;
}

// A weak reference to an engine object by slot and generation (0: none).
struct TargetRef {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool IsSet() const { return generation != 0; }
    Object* Get() const { return generation ? ObjectTable::Resolve(index, generation) : nullptr; }
    // Unset counts as alive: such a tween has nothing that can die.
    bool Alive() const { return generation == 0 || ObjectTable::Resolve(index, generation) != nullptr; }
    static TargetRef Of(const Object* o) {
        TargetRef r;
        if (o) r.index = o->SlotIndex(), r.generation = o->SlotGeneration();
        return r;
    }
    bool operator==(const TargetRef&) const = default;
};

enum CallbackBits : uint8_t { kHasStart = 1, kHasUpdate = 2, kHasComplete = 4, kHasKill = 8 };

// What a fault report names when game code called by a tween throws: the component the tween
// belongs to, the transform of a game object, or nothing.
enum class Site : uint8_t { None, Component, GameObject };

using AnySetter =
    std::variant<std::monostate, TweenSetter<float>, TweenSetter<int>, TweenSetter<engine::Vector2>,
                 TweenSetter<engine::Vector3>, TweenSetter<engine::Color>>;
using AnyGetter =
    std::variant<std::monostate, TweenGetter<float>, TweenGetter<int>, TweenGetter<engine::Vector2>,
                 TweenGetter<engine::Vector3>, TweenGetter<engine::Color>>;

struct alignas(64) Core {
    // First cache line: everything a step of a running tweener reads.
    Vector4 start{0};        // start value (quaternion as x, y, z, w)
    Vector4 change{0};       // end - start; before the start: the end (or the relative amount)
    TargetRef write;         // the transform written by transform tweens
    uint32_t generation = 1; // rises when the tween dies, so old handles go inert
    uint32_t version = 0;    // rises on every outside jump (kill, complete, restart)
    float duration = 0;      // of one loop, seconds
    float pos = 0;           // seconds into the current loop
    Kind kind = Kind::Float;
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    uint8_t axis = kAllAxes;
    uint8_t callbacks = 0; // CallbackBits
    Site site = Site::None;
    bool alive : 1 = false;
    bool paused : 1 = false;
    bool started : 1 = false;
    bool delayDone : 1 = false;
    bool nested : 1 = false;
    bool useCurve : 1 = false;
    bool slerp : 1 = false;     // rotation: shortest way between two quaternions
    bool beyond360 : 1 = false; // rotation: Euler angles through their full difference
    bool relative : 1 = false;
    bool ignoreTimeScale : 1 = false;
    bool finishing : 1 = false; // its end callbacks are running
    bool backward : 1 = false;  // a yoyo loop coming back
    bool ownTarget : 1 = false; // `target` holds the target; otherwise it is `write`

    // Second line: the setter of a value tween (unless the first holds it), the target, loops and
    // delay.
    AnySetter set;
    TargetRef target;  // the object Kill finds it by, when ownTarget
    int32_t loops = 1; // -1: endless
    int32_t loop = 0;  // index of the current loop
    float delay = 0;
    float delayElapsed = 0;

    // The object Kill finds this tween by.
    const TargetRef& Target() const { return ownTarget ? target : write; }
    // A float tweened in place keeps its address in the lanes of `change` that it does not use
    // (z and w), so that its step reads nothing beyond the first line.
    float* Place() const {
        float* p;
        std::memcpy(&p, &change.z, sizeof p);
        return p;
    }
    void SetPlace(float* p) { std::memcpy(&change.z, &p, sizeof p); }
    // A float with a small setter keeps the setter's bytes in those same lanes of `change` and
    // the function that calls it in the lanes z and w of `start`.
    const void* SmallSetter() const { return &change.z; }
    SmallSetterCall SmallCall() const {
        SmallSetterCall f;
        std::memcpy(&f, &start.z, sizeof f);
        return f;
    }
    void SetSmallSetter(SmallSetterCall f, const void* setter, size_t size) {
        std::memcpy(&start.z, &f, sizeof f);
        std::memcpy(&change.z, setter, size);
    }
    // A sequence keeps in lane x of `start`, which it has no use for, the position on its time
    // line before which it has nothing to do going forward: its last forward pass ran nothing, and
    // its next step begins there. 0 when that is not known.
    float SeqIdleUntil() const { return start.x; }
    void SetSeqIdleUntil(float t) { start.x = t; }
    void SetLoop(int index) {
        loop = index;
        backward = loopType == LoopType::Yoyo && (index & 1);
    }
};

// The eight bytes of a record from `kind` on (kind, ease, loop type, axis, callbacks, site and the
// flags), read as one word by the runs of the step to check a tween's settings at once.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
inline constexpr size_t kStateOffset = offsetof(Core, kind);
#pragma GCC diagnostic pop
static_assert(kStateOffset + sizeof(uint64_t) <= 64, "the state word lies in the record's first line");

inline uint64_t StateWord(const Core& c) {
    uint64_t w;
    std::memcpy(&w, reinterpret_cast<const unsigned char*>(&c) + kStateOffset, sizeof w);
    return w;
}

// The bits of the state word that a run of the step looks at, and the values they must have.
struct Gate {
    uint64_t mask = 0;
    uint64_t want = 1; // a gate that was not made never opens
    bool Open(const Core& c) const { return (StateWord(c) & mask) == want; }
};

// One step of a sequence: a nested tween (tween != kNone) or a callback.
struct SeqItem {
    float start = 0;
    float end = 0;
    uint32_t tween = kNone;
    uint32_t generation = 0;
    bool passDone = false; // the nested tween reached its end in this pass of the time line
    TweenCallback fn;
};

// The time line of a sequence and where its playback stands.
struct SeqState {
    std::vector<SeqItem> items; // sorted by start time (ties: insertion order)
    float length = 0;           // of the time line
    float lastInsert = 0;       // time of the last tween placed
    // Time line position rendered last (-1: before the start). While a sequence going forward only
    // moves on between its steps this stays behind; a forward pass reads it only for its way.
    float rendered = -1;
    uint32_t cursor = 0; // steps before this index have run in the current pass
};

struct Cold {
    TweenCallback onStart, onUpdate, onComplete, onKill;
    AnyGetter get;
    AnimationCurve curve;
    std::vector<engine::Vector3> swings; // shake offsets at the end of each swing; the last is zero
    SeqState seq;
    std::string id;
};

// An array whose elements never move: fixed chunks of N, so that a record stays where it is
// while new tweens are made, and neighbouring slots stay close in memory.
template <typename T, size_t N = 256>
class StableArray {
public:
    T& operator[](size_t i) { return chunks_[i / N][i % N]; }
    const T& operator[](size_t i) const { return chunks_[i / N][i % N]; }
    size_t size() const { return size_; }
    void emplace_back() {
        if (size_ % N == 0) chunks_.push_back(std::make_unique<T[]>(N));
        ++size_;
    }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    size_t size_ = 0;
};

struct Pool {
    StableArray<Core> cores;
    StableArray<Cold> cold;            // callbacks, getters, curves, swings, sequence steps
    std::vector<uint32_t> freeSlots;   // popped from the back
    std::vector<uint32_t> pendingFree; // killed, recycled at the end of the step
    std::vector<uint32_t> roots;       // playing tweens not nested in a sequence, in creation order
    bool rootsDirty = false;
    bool stepping = false;
    int callbackDepth = 0;
    int liveTweeners = 0;
    int liveSequences = 0;
    int capTweeners = kDefaultTweeners;
    int capSequences = kDefaultSequences;
    bool warnedTweeners = false;
    bool warnedSequences = false;
};

extern Pool g;

inline Core* Live(Handle h) {
    if (h.generation == 0 || h.index >= g.cores.size()) return nullptr;
    Core& c = g.cores[h.index];
    return c.generation == h.generation && c.alive ? &c : nullptr;
}

inline bool StillSame(uint32_t s, uint32_t gen, uint32_t ver) {
    const Core& c = g.cores[s];
    return c.alive && c.generation == gen && c.version == ver;
}

inline bool TargetsAlive(const Core& c) {
    return c.write.Alive() && (!c.ownTarget || c.target.Alive());
}

inline Handle HandleOf(uint32_t s) {
    return Handle{s, g.cores[s].generation};
}

// The component a fault of tween `s`'s game code is reported against (null when none).
const Component* FaultSiteOf(const Core& c);
inline const Component* FaultSite(const Core& c) {
    return c.site == Site::None ? nullptr : FaultSiteOf(c);
}

// Runs game code `fn` for tween `s` under the fault guard: an exception is logged with the
// tween's object and `hook`, and the pool goes on.
template <typename F>
[[gnu::always_inline]] inline void CallGame(uint32_t s, const char* hook, F&& fn) {
    ++g.callbackDepth;
    Guarded(FaultSite(g.cores[s]), hook, fn);
    --g.callbackDepth;
}

inline void Invoke(uint32_t s, const TweenCallback& fn, const char* hook) {
    if (fn) CallGame(s, hook, fn);
}

// The pool (TweenPool.cpp).
uint32_t Alloc(Kind kind);
void KillInternal(uint32_t s, bool runOnKill);
void Flush();
void SetTargetOf(Core& c, const Object* target);

// Values (TweenValues.cpp).
bool Startup(uint32_t s, bool silent);
void Apply(uint32_t s, float pt);

// Playback (TweenPlayback.cpp).
void NextLoop(uint32_t s);
void CompleteRoot(uint32_t s, bool withCallbacks);
void KillSlot(uint32_t s, bool complete);

// Sequences (TweenSequence.cpp).
bool SeqRender(uint32_t s, float to, bool silent);
void Rewind(uint32_t s);
void NextSequenceLoop(uint32_t s);

} // namespace engine::tween_detail
