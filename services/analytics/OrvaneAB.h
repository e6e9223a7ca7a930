// The install's test cohort: rolled once per install over the running cohorts and kept in the
// preference store for good; only the developer override changes it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Orvane {

class OrvaneAB {
public:
    static inline const std::string AB_NAME = "test4_";
    static inline const std::string AB_COHORT_CONTROL = AB_NAME + "control";
    static inline const std::vector<std::string> AVAILABLE_AB_TESTS = {AB_COHORT_CONTROL,
                                                                       AB_NAME + "_banner_799"};
    // The cohort of this run; none until Initialize.
    static inline std::optional<std::string> CACHED_COHORT{};

    // Rolls the cohort when none is stored, then caches the stored one.
    static void Initialize();
    // Stores and caches AVAILABLE_AB_TESTS[index]; an index outside the list is logged and ignored.
    static void OverrideAB(int index);
    static bool IsControl();
    // The cohort that a draw r in [0, 1] picks with the share 1/n each; none for an empty list.
    static std::optional<std::string> Roll(const std::vector<std::string>& cohorts, float r);
};

} // namespace Orvane
