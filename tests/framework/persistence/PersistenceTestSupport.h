#pragma once

#include "platform/storage/PreferenceStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace Orvane::PersistenceStorage::testing {

// Sets the process's local time zone (a POSIX TZ text) for one scope and restores it afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

// Zones with fixed and moving offsets on both sides of UTC, whole and half hours, and the
// extremes (+14 and -11). Rules are POSIX texts, so they do not depend on the zone database.
inline const char* const kZones[] = {
    "UTC0",     "<+02>-2", "CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0", "<+0530>-5:30",
    "<+14>-14", "<-11>11",
};

// Every test starts on an empty store that lives in memory.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { store.OpenInMemory(); }

    storage::PreferenceStore& store = storage::PreferenceStore::Instance();
};

} // namespace Orvane::PersistenceStorage::testing
