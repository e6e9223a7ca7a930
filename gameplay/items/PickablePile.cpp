#include "gameplay/items/PickablePile.h"

#include <cstdint>

#include "framework/persistence/Storage.h"
#include "gameplay/items/ItemSpawner.h"
#include "gameplay/items/Pickable.h"
#include "gameplay/items/PickableStack.h"
#include "platform/engine/Types.h"

namespace Orvane {

void PickablePile::Describe(engine::TypeBuilder<PickablePile>& t) {
    // Authored as "Type": in data files the key "type" names the component itself.
    t.Field("Type", &PickablePile::type).Field("stack", &PickablePile::stack);
}

int PickablePile::StartingPileCount(int level) {
    if (level <= 0) return 0;
    // Each run of eight levels starts without a pile and doubles it level by level; from level
    // 17 on the pile grows by 100 a level on top of that, and a pile above 300 is cut to 250.
    // (In 64 bits: a hand-edited counter near the top of its range would overflow 100 * level.)
    const int r = level % 8;
    int64_t n = 10 * (1 << r);
    if (level < 17) {
        if (r == 0) n = 0;
    } else {
        n += 100 * static_cast<int64_t>(level) - 1600;
    }
    return n > 300 ? 250 : static_cast<int>(n);
}

void PickablePile::Spawn() {
    PickableStack* target = stack.Get();
    if (!target) return;
    const int count = StartingPileCount(PersistenceStorage::Storage::LevelTotal.Value());
    for (int i = 0; i < count; ++i) {
        Pickable* item = Items::SpawnPickableInRun(type, transform()->position(), false);
        // Nothing to lend (no spawner, or the pool may not grow): the pile stays as it is.
        if (!item) return;
        // Straight onto its slot, so the pile takes the shape of the stack's layout.
        target->AddPickable(item, false, false, false, false, 0, 1);
    }
}

} // namespace Orvane
