// Storage of the tween pool (internal to platform/tween). Hot per-tween state lives in one array
// of plain records that the step walks; callbacks, accessors, curves, shake swings and sequence
// steps live in a second array of stable elements that only tweens which have them touch.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/tween/Tween.h"

namespace engine::tween_detail {

inline constexpr uint32_t kNone = 0xFFFFFFFFu;
inline constexpr uint8_t kAllAxes = 3;

enum class Kind : uint8_t {
    Position,      // world position (axis: 0..2 or all)
    LocalPosition, // local position
    Rotation,      // world rotation
    LocalRotation, // local rotation
    Scale,         // local scale
    ShakePosition, // local position + swing
    ShakeRotation, // local rotation * swing
    Float,
    Int,
    Vector2,
    Vector3,
    Color,
    ColorAlpha, // only the alpha of a colour
    Callback,   // a delayed call: no value, OnComplete at the end
    Sequence,
};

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
    bool alive : 1 = false;
    bool paused : 1 = false;
    bool started : 1 = false;
    bool delayDone : 1 = false;
    bool nested : 1 = false;
    bool useCurve : 1 = false;
    bool easeSet : 1 = false;
    bool slerp : 1 = false;     // rotation: shortest way between two quaternions
    bool beyond360 : 1 = false; // rotation: Euler angles through their full difference
    bool relative : 1 = false;
    bool ignoreTimeScale : 1 = false;
    bool finishing : 1 = false; // its end callbacks are running
    bool backward : 1 = false;  // a yoyo loop coming back
    bool ownTarget : 1 = false; // `target` holds the target; otherwise it is `write`

    // Second line: loops, delay, identity and the sequence's own state.
    TargetRef target;  // the object Kill finds it by, when ownTarget
    int32_t loops = 1; // -1: endless
    int32_t loop = 0;  // index of the current loop
    float delay = 0;
    float delayElapsed = 0;
    uint32_t parent = kNone; // the sequence of a nested tween
    float seqDuration = 0;   // sequence: length of the time line
    float lastInsert = 0;    // sequence: time of the last tween placed
    float rendered = -1;     // sequence: time line position rendered last (-1: before the start)
    uint32_t cursor = 0;     // sequence: steps before this index have run in the current pass

    // The object Kill finds this tween by.
    const TargetRef& Target() const { return ownTarget ? target : write; }
    void SetLoop(int index) {
        loop = index;
        backward = loopType == LoopType::Yoyo && (index & 1);
    }
};

template <typename T>
struct Access {
    TweenGetter<T> get;
    TweenSetter<T> set;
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

using AnyAccess = std::variant<std::monostate, Access<float>, Access<int>, Access<engine::Vector2>,
                               Access<engine::Vector3>, Access<engine::Color>>;

struct Cold {
    TweenCallback onStart, onUpdate, onComplete, onKill;
    AnimationCurve curve;
    std::vector<engine::Vector3> swings; // shake offsets at the end of each swing; the last is zero
    std::vector<SeqItem> items;          // sequence steps sorted by start time (ties: insertion order)
    std::string id;
};

// An array whose elements never move: fixed chunks of N, so a callback stored in one stays
// where it is while new tweens are made, and neighbouring slots stay close in memory.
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

} // namespace engine::tween_detail
