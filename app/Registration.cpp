#include "app/Registration.h"

#include "platform/engine/Assets.h"

namespace woodcutter {

void RegisterGame() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::Assets::RegisterEngineTypes();
}

} // namespace woodcutter
