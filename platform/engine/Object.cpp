/*
 * Hands out and recycles the slots that handles resolve through. Each Object takes a slot on
 * construction and releases it on destruction; the most recently freed slot is reused first.
 */
#include "platform/engine/Object.h"

namespace engine {

uint32_t ObjectTable::Acquire(Object* obj) {
    if (!free_.empty()) {
        uint32_t i = free_.back();
        free_.pop_back();
        slots_[i].object = obj;
        return i;
    }
    slots_.push_back(Slot{obj, 1});
    return static_cast<uint32_t>(slots_.size() - 1);
}

void ObjectTable::Release(uint32_t index) {
    Slot& s = slots_[index];
    s.object = nullptr;
    // Raised on release, so a reused slot already carries its new generation.
    ++s.generation;
    if (s.generation == 0) s.generation = 1; // 0 marks an unset handle
    free_.push_back(index);
}

Object::Object() : instanceId_(nextInstanceId_++), slot_(ObjectTable::Acquire(this)) {}
// A copy shares only the name.
Object::Object(const Object& o)
    : name(o.name), instanceId_(nextInstanceId_++), slot_(ObjectTable::Acquire(this)) {}
Object::~Object() {
    ObjectTable::Release(slot_);
}

} // namespace engine
