/*
 * Checks how SDK cases are read from JSON and which file is chosen for them. The tests load the
 * shipped file, a literal text or files of the tests' data folder and look at the resulting
 * fields. What the JSON leaves out keeps the value of a fresh SdkCases, while a wrong kind or a
 * missing file ends in a runtime_error. The build must define WC_SOURCE_DIR, the root of both file
 * paths.
 */
#include "platform/sdk/SdkCases.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

using sdk::SdkCases;

const std::filesystem::path kData = std::filesystem::path(WC_SOURCE_DIR) / "tests/platform/sdk/data";

TEST(SdkCasesTest, TheShippedDefaultFileReadsAndAnswersEveryCase) {
    SdkCases c = SdkCases::FromFile(std::filesystem::path(WC_SOURCE_DIR) / "data/sdk-cases.json");
    EXPECT_FALSE(c.offline);
    EXPECT_TRUE(c.ads.fill);
    EXPECT_GT(c.ads.videoSeconds, 0);
    EXPECT_EQ(c.ads.adUnit, "rewarded_video");
    ASSERT_TRUE(c.ads.revenue);
    EXPECT_FALSE(c.referrer.never);
    EXPECT_FALSE(c.referrer.errorCode);
    EXPECT_FALSE(c.advertising.fails);
}

TEST(SdkCasesTest, MissingMembersKeepDefaultsAndNullClearsAnOptional) {
    SdkCases c = SdkCases::FromJson(
        nlohmann::json::parse(R"({"ads": {"impression": {"revenue": null, "conversionValue": null}}})"), "x");
    // An explicit null empties the optional, unlike a member that is left out: lifetimeRevenue,
    // not named in the JSON, still has its default.
    EXPECT_FALSE(c.ads.revenue);
    EXPECT_FALSE(c.ads.conversionValue);
    EXPECT_TRUE(c.ads.lifetimeRevenue); // untouched
    EXPECT_EQ(c.ads.videoSeconds, SdkCases{}.ads.videoSeconds);
}

TEST(SdkCasesTest, AFileOfOtherCasesIsRead) {
    SdkCases c = SdkCases::FromFile(kData / "no-fill.json");
    EXPECT_FALSE(c.ads.fill);
    EXPECT_TRUE(c.referrer.never);
    EXPECT_TRUE(c.advertising.fails);
}

TEST(SdkCasesTest, AMemberOfTheWrongKindNamesTheFileAndTheMember) {
    try {
        SdkCases::FromFile(kData / "bad-kind.json");
        FAIL() << "a text for a number must not load";
    } catch (const std::runtime_error& e) {
        // The message must hold both the file's name and the member's dotted path, so that whoever
        // edits the cases can find the spot.
        std::string what = e.what();
        EXPECT_NE(what.find("bad-kind.json"), std::string::npos) << what;
        EXPECT_NE(what.find("ads.videoSeconds"), std::string::npos) << what;
    }
    EXPECT_THROW(SdkCases::FromFile(kData / "missing.json"), std::runtime_error);
}

TEST(SdkCasesTest, TheOptionComesBeforeTheEnvironmentBeforeTheDefault) {
    ::setenv("WC_SDK_CASES", "/env/cases.json", 1);
    // The variable is set at this point, so this answer shows the option winning over it.
    EXPECT_EQ(SdkCases::Choose("/opt/cases.json", "/data"), "/opt/cases.json");
    EXPECT_EQ(SdkCases::Choose("", "/data"), "/env/cases.json");
    ::unsetenv("WC_SDK_CASES");
    // With neither option nor variable, the file name is appended to the data folder given.
    EXPECT_EQ(SdkCases::Choose("", "/data"), "/data/sdk-cases.json");
}

} // namespace
