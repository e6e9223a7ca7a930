/*
 * Writes a duration as text without padding or carrying, so 90 seconds stays 90.
 */
#include "framework/persistence/TimeData.h"

namespace Orvane::PersistenceStorage {

std::string TimeData::ToString() const {
    return "TimeData: " + std::to_string(hours) + ":" + std::to_string(minutes) + ":" +
           std::to_string(seconds);
}

} // namespace Orvane::PersistenceStorage
