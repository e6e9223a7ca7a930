/*
 * Checks how settings are looked up in settings.json under the data root, and what comes back when
 * the file is missing, malformed or holds another kind of value. Each test writes the file into
 * its own scratch folder before asking for a key.
 */
#include "framework/base/BuildSettings.h"

#include "framework/base/OrvaneConstants.h"
#include "platform/engine/Log.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace frameworktest {
namespace {

using Orvane::BuildSettings;

class BuildSettingsTest : public FrameworkTest {
protected:
    // SetUp calls this after the fixture is constructed, so dir_ already exists by then.
    std::filesystem::path DataRoot() const override { return dir_.path(); }
    TempDataDir dir_;
};

TEST_F(BuildSettingsTest, WithoutASettingsFileEveryKeyKeepsItsDefault) {
    EXPECT_EQ(BuildSettings::Get("SERVER_URL", "https://fallback.example"), "https://fallback.example");
}

TEST_F(BuildSettingsTest, TextValuesComeFromTheFileOthersKeepTheirDefault) {
    dir_.Write("settings.json", R"({"SERVER_URL": "https://server.example", "RETRIES": 3, "EMPTY": ""})");
    EXPECT_EQ(BuildSettings::Get("SERVER_URL", "d"), "https://server.example");
    // An empty string in the file is a value and wins over the default.
    EXPECT_EQ(BuildSettings::Get("EMPTY", "d"), "");
    // The number 3 is not turned into text; the default is returned.
    EXPECT_EQ(BuildSettings::Get("RETRIES", "d"), "d");
    EXPECT_EQ(BuildSettings::Get("MISSING", "d"), "d");
}

TEST_F(BuildSettingsTest, MalformedFileFallsBackWithoutLoggingItsContents) {
    dir_.Write("settings.json", R"({"SDK_KEY": "secret-key-123", )");
    // Capturing has to start before the lookup, or a message logged while parsing would be missed.
    LogCapture log;
    EXPECT_EQ(BuildSettings::Get("SDK_KEY", "d"), "d");
    EXPECT_FALSE(log.Contains("secret-key-123"));
    // This one is valid JSON, but its root is an array, so there is no key to find.
    dir_.Write("settings.json", R"(["SDK_KEY", "secret-key-123"])");
    EXPECT_EQ(BuildSettings::Get("SDK_KEY", "d"), "d");
    EXPECT_FALSE(log.Contains("secret-key-123"));
}

// The links are read once, at their first use in the run; this is the only test that uses them.
TEST_F(BuildSettingsTest, WebLinksComeFromTheSettingsWithDefaults) {
    dir_.Write("settings.json", R"({"ORVANE_PRIVACY_POLICY_URL": "https://privacy.example/p"})");
    LogCapture log;
    EXPECT_EQ(Orvane::OrvaneConstants::ORVANE_PRIVACY_POLICY_URL(), "https://privacy.example/p");
    // These keys are absent from the file, so only a non-empty built-in default is required,
    // whatever its text.
    EXPECT_FALSE(Orvane::OrvaneConstants::ORVANE_WEBSITE_URL().empty());
    EXPECT_FALSE(Orvane::OrvaneConstants::ORVANE_TERMS_OF_SERVICE_URL().empty());
    EXPECT_FALSE(Orvane::OrvaneConstants::ORVANE_FB_PAGE_URL().empty());
    // A later change of the file does not reach them.
    dir_.Write("settings.json", R"({"ORVANE_PRIVACY_POLICY_URL": "https://other.example"})");
    EXPECT_EQ(Orvane::OrvaneConstants::ORVANE_PRIVACY_POLICY_URL(), "https://privacy.example/p");
    // Falling back to defaults for absent links must not log anything either.
    EXPECT_TRUE(log.lines.empty());
}

} // namespace
} // namespace frameworktest
