/*
 * Keeps the one property table in a function-local static, constructed thread-safely.
 */
#include "framework/persistence/Storage.h"

namespace Orvane::PersistenceStorage::detail {

StorageTable& TheStorageTable() {
    static StorageTable table;
    return table;
}

} // namespace Orvane::PersistenceStorage::detail
