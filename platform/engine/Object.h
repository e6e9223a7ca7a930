// Identity and lifetime of engine objects: instance ids, the slot table behind weak handles,
// and Ref<T>, the weak handle that game code keeps across frames instead of a raw pointer.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

// Slot table: every live Object owns one slot; a slot's generation rises when its object goes,
// so handles to the old object stop resolving even after the slot is reused.
class ObjectTable {
public:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static uint32_t Acquire(Object* obj);
    static void Release(uint32_t index);
    static Object* Resolve(uint32_t index, uint32_t generation) {
        if (index >= slots_.size()) return nullptr;
        const Slot& s = slots_[index];
        return s.generation == generation ? s.object : nullptr;
    }
    static uint32_t Generation(uint32_t index) { return slots_[index].generation; }
    // Asks for the slot's cache line ahead of a Resolve that is sure to come.
    static void Prefetch(uint32_t index) {
        if (index < slots_.size()) __builtin_prefetch(&slots_[index]);
    }
    static size_t LiveCount() { return slots_.size() - free_.size(); }

private:
    static inline std::vector<Slot> slots_{};
    static inline std::vector<uint32_t> free_{};
};

// Base of everything the engine owns and hands out by handle: game objects, components, assets.
class Object {
public:
    Object();
    Object(const Object&);
    Object& operator=(const Object&) { return *this; } // identity is never copied
    virtual ~Object();

    int GetInstanceID() const { return instanceId_; }
    uint32_t SlotIndex() const { return slot_; }
    uint32_t SlotGeneration() const { return ObjectTable::Generation(slot_); }
    // True until the end of the frame in which Destroy() was called on it (or its object).
    bool IsAlive() const { return !destroyed_; }
    bool IsDestroyPending() const { return destroyPending_; }

    std::string name;

protected:
    friend class Engine;
    friend class GameObject;
    bool destroyed_ = false;
    bool destroyPending_ = false;

private:
    int instanceId_;
    uint32_t slot_;
    static inline int nextInstanceId_ = 1;
};

// Weak handle to an Object of type T. Yields null once the target is gone.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* obj) {
        if (obj) {
            index_ = obj->SlotIndex();
            generation_ = obj->SlotGeneration();
        }
    }
    Ref(const T& obj) : Ref(&obj) {}
    template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : index_(other.RawIndex()), generation_(other.RawGeneration()) {}

    // The target, or null when none was set or it has been destroyed.
    T* Get() const {
        if (generation_ == 0) return nullptr;
        return static_cast<T*>(ObjectTable::Resolve(index_, generation_));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsSet() const { return generation_ != 0; }
    void Reset() { index_ = 0, generation_ = 0; }
    bool operator==(const Ref& o) const { return index_ == o.index_ && generation_ == o.generation_; }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

    uint32_t RawIndex() const { return index_; }
    uint32_t RawGeneration() const { return generation_; }
    static Ref FromRaw(uint32_t index, uint32_t generation) {
        Ref r;
        r.index_ = index;
        r.generation_ = generation;
        return r;
    }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// True when the pointer is set and its object has not been destroyed (pending counts as alive).
inline bool IsLive(const Object* o) {
    return o && o->IsAlive();
}

} // namespace engine
