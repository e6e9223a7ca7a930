/*
 * Gives the install its test cohort. Initialize rolls one only while the stored name is still the
 * default, then copies the stored name into the cache that the label, the install address and
 * IsControl read, so it has to run before them.
 */
#include "services/analytics/OrvaneAB.h"

#include "framework/persistence/Storage.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace Orvane {

using PersistenceStorage::Storage;

// With two cohorts the share is 0.5: a draw of 0.3 picks the first, and 0.5 picks the second
// because the comparison is strict.
std::optional<std::string> OrvaneAB::Roll(const std::vector<std::string>& cohorts, float r) {
    if (cohorts.empty()) return std::nullopt;
    const float share = 1.0f / static_cast<float>(cohorts.size());
    for (size_t i = 0; i < cohorts.size(); ++i)
        if (r < share * static_cast<float>(i + 1)) return cohorts[i];
    return cohorts.back(); // a draw of exactly 1
}

void OrvaneAB::Initialize() {
    engine::Debug::Log("Initializing Orvane AB");
    // Only the exact default means "never rolled"; any other stored text is a cohort.
    if (Storage::AB_GA_CohortName.Value() == "Default") {
        engine::Debug::Log("AB Cohort not set, rolling new ab cohort for user");
        if (auto cohort = Roll(AVAILABLE_AB_TESTS, engine::Random::value()))
            Storage::AB_GA_CohortName.SetValue(*cohort);
    }
    CACHED_COHORT = Storage::AB_GA_CohortName.Value();
    engine::Debug::Log("AB Cohort: " + *CACHED_COHORT);
}

void OrvaneAB::OverrideAB(int index) {
    // The check comes before the casts to size_t, which would turn a negative index into a huge
    // one.
    if (index < 0 || index >= static_cast<int>(AVAILABLE_AB_TESTS.size())) {
        engine::Debug::LogError("OverrideAB: no cohort " + std::to_string(index));
        return;
    }
    Storage::AB_GA_CohortName.SetValue(AVAILABLE_AB_TESTS[static_cast<size_t>(index)]);
    CACHED_COHORT = AVAILABLE_AB_TESTS[static_cast<size_t>(index)];
}

bool OrvaneAB::IsControl() {
    return CACHED_COHORT && *CACHED_COHORT == AB_COHORT_CONTROL;
}

} // namespace Orvane
