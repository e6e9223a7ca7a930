// The maker's four web links, build settings read once when first touched.
#pragma once

#include <string>

namespace Orvane {

class OrvaneConstants {
public:
    // The maker's web site (nothing opens it).
    static const std::string& ORVANE_WEBSITE_URL();
    // The privacy-policy page, opened by the settings dialog's privacy button.
    static const std::string& ORVANE_PRIVACY_POLICY_URL();
    // The terms-of-service page, opened by the terms alert's neutral button.
    static const std::string& ORVANE_TERMS_OF_SERVICE_URL();
    // The maker's social-network page, opened by the settings dialog's like-us button.
    static const std::string& ORVANE_FB_PAGE_URL();

private:
    struct Links {
        std::string website, privacyPolicy, termsOfService, fbPage;
    };
    static const Links& Get();
};

} // namespace Orvane
