/*
 * Checks the name table, a flat list with first names at even indexes and family names at odd
 * ones, and the random picks taken from it.
 */
#include "framework/utils/NameGenerator.h"

#include <algorithm>
#include <set>

#include "platform/engine/Time.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace frameworktest {
namespace {

using Orvane::NameGenerator;

TEST(NameGeneratorTest, TableHolds300FirstAndFamilyNamePairs) {
    const auto& names = NameGenerator::NAMES();
    ASSERT_EQ(names.size(), 600u);
    EXPECT_EQ(names[0], "Bria");
    EXPECT_EQ(names[2], "Felix");
    EXPECT_EQ(names[4], "Enrique");
    std::set<std::pair<std::string, std::string>> pairs;
    for (size_t i = 0; i < names.size(); i += 2) {
        EXPECT_FALSE(names[i].empty());
        EXPECT_FALSE(names[i + 1].empty());
        pairs.emplace(names[i], names[i + 1]);
    }
    // The set drops duplicates, so 300 entries mean that no first and family name pair occurs
    // twice.
    EXPECT_EQ(pairs.size(), 300u);
}

TEST(NameGeneratorTest, PicksSingleNamesFromTheWholeTable) {
    Random::InitState(11);
    const auto& names = NameGenerator::NAMES();
    std::set<std::string> seen;
    bool first = false, family = false;
    // Spread over 600 places, 20000 draws come to about 33 for each, enough for every text to turn
    // up; the fixed seed keeps the outcome the same each run.
    for (int i = 0; i < 20000; ++i) {
        std::string name = NameGenerator::GetName();
        auto it = std::find(names.begin(), names.end(), name);
        ASSERT_NE(it, names.end()) << name;
        ((it - names.begin()) % 2 == 0 ? first : family) = true;
        seen.insert(name);
    }
    EXPECT_TRUE(first);
    EXPECT_TRUE(family);
    // Every distinct text of the table turns up.
    std::set<std::string> all(names.begin(), names.end());
    EXPECT_EQ(seen, all);
}

} // namespace
} // namespace frameworktest
