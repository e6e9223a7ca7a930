// The pool component on the root of every pooled template: how many copies the pool makes,
// whether a returned copy is switched off or parked, and the hooks the pool calls.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

class PoolableObject : public engine::Behaviour {
public:
    // Copies the pool makes when it loads the template; below 1 the game pool skips the template.
    int poolCount = 5;
    // True: a returned copy is switched off; false: it stays active, parked at (10000, 10000, 0).
    bool poolDeactivation = true;

    ~PoolableObject() override;

    // Runs for every copy when the end of a level is announced (PoolEvents): detaches the copy
    // from its parent (keeping its world placement) and returns it to the game pool.
    virtual void BeforeLevelDestroy();
    // The pool lends this copy.
    virtual void OnSpawned() {}
    // The pool takes this copy back (and once when it makes the copy, before its first loan).
    virtual void OnDespawned() {}

    static void Describe(engine::TypeBuilder<PoolableObject>& t);

protected:
    // Subscribes BeforeLevelDestroy (the most derived override) to PoolEvents::BeforeLevelDestroy.
    // Subclasses that extend it call it first.
    void Awake() override;
    // Leaves the event again.
    void OnDestroy() override;
};

} // namespace Orvane
