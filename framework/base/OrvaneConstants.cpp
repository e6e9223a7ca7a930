/*
 * Serves four link texts by reference from one static record, each text taken from the build
 * settings or from the default written here. The accessors share one private getter, so the first
 * call to any of them reads all four settings, and later calls read no file.
 */
#include "framework/base/OrvaneConstants.h"

#include "framework/base/BuildSettings.h"

namespace Orvane {

const OrvaneConstants::Links& OrvaneConstants::Get() {
    // Filled on first touch and never changed for the rest of the run.
    static const Links links{
        BuildSettings::Get("ORVANE_WEBSITE_URL", "https://www.orvane.example/"),
        BuildSettings::Get("ORVANE_PRIVACY_POLICY_URL", "https://www.orvane.example/privacy-policy"),
        BuildSettings::Get("ORVANE_TERMS_OF_SERVICE_URL", "https://www.orvane.example/terms-of-service"),
        BuildSettings::Get("ORVANE_FB_PAGE_URL", "https://social.orvane.example/orvanegames"),
    };
    return links;
}

const std::string& OrvaneConstants::ORVANE_WEBSITE_URL() {
    return Get().website;
}
const std::string& OrvaneConstants::ORVANE_PRIVACY_POLICY_URL() {
    return Get().privacyPolicy;
}
const std::string& OrvaneConstants::ORVANE_TERMS_OF_SERVICE_URL() {
    return Get().termsOfService;
}
const std::string& OrvaneConstants::ORVANE_FB_PAGE_URL() {
    return Get().fbPage;
}

} // namespace Orvane
