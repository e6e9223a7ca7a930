/*
 * Records a tree piece's body and resting pose at creation, and can shrink the piece away after a
 * wait.
 */
#include "gameplay/harvest/Wood.h"

#include "platform/engine/Types.h"
#include "platform/tween/DO.h"

namespace Orvane {

void Wood::Awake() {
    rb = GetComponent<engine::Rigidbody>();
    rbDefaultLocalPos = transform()->localPosition();
    rbDefaultLocalRot = transform()->localRotation();
}

void Wood::StartDespawn() {
    StartRoutine(Despawn());
}

engine::Routine Wood::Despawn() {
    co_await engine::WaitForSeconds(0.7f);
    // The tween is not awaited, so the routine ends here, and stopping routines later than 0.7 s
    // no longer holds back the shrink.
    engine::DO::Scale(transform(), 0.0f, 0.5f);
}

void Wood::Describe(engine::TypeBuilder<Wood>& t) {
    t.Field("rb", &Wood::rb)
        .Field("rbDefaultLocalPos", &Wood::rbDefaultLocalPos)
        .Field("rbDefaultLocalRot", &Wood::rbDefaultLocalRot)
        .Field("meshRenderer", &Wood::meshRenderer);
    t.Method("Initialize", &Wood::Initialize).Method("StartDespawn", &Wood::StartDespawn);
}

} // namespace Orvane
