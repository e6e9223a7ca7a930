/*
 * Turns a JSON case file into a filled SdkCases and keeps one set of cases for the whole process.
 * Choose picks the path, FromFile parses the file and hands the tree to FromJson, which starts
 * from the defaults and lets a Reader overwrite the members that the JSON names. A member of the
 * wrong kind throws, so a half-read set never comes back. Use then puts a finished set in place of
 * the stored one, which Current gives out.
 */
#include "platform/sdk/SdkCases.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>

namespace sdk {

namespace {

std::mutex casesMutex;
// A function-local static: the set is built with its defaults at the first call, so there is an
// answer even before Use.
SdkCases& Stored() {
    static SdkCases cases;
    return cases;
}

// Reads typed members out of a parsed case file. It keeps a reference to the JSON, not a copy, so
// the tree must outlive the Reader.
class Reader {
public:
    Reader(const nlohmann::json& j, std::string where) : j_(j), where_(std::move(where)) {}
    // With the file cases.json and the member ads.fill the text reads: cases.json: member
    // "ads.fill": expected true or false.
    [[noreturn]] void Fail(const std::string& member, const std::string& what) const {
        throw std::runtime_error(where_ + ": member \"" + member + "\": " + what);
    }
    // Leaves `out` as it was when the key is absent, which is how a default survives. `path`
    // serves the error text only; the lookup uses `key` in `obj`. A null counts as a wrong kind
    // here and throws.
    template <typename T>
    void Get(const nlohmann::json& obj, const std::string& path, const char* key, T& out) const {
        auto it = obj.find(key);
        if (it == obj.end()) return;
        // bool is tested first because it is an integral type too and would otherwise be asked for
        // a whole number.
        if constexpr (std::is_same_v<T, bool>) {
            if (!it->is_boolean()) Fail(path + key, "expected true or false");
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!it->is_string()) Fail(path + key, "expected a text");
        } else if constexpr (std::is_integral_v<T>) {
            // The JSON library keeps 3 and 3.0 apart, so 3.0 is refused for an integer member,
            // while a floating-point member takes both.
            if (!it->is_number_integer()) Fail(path + key, "expected a whole number");
        } else {
            if (!it->is_number()) Fail(path + key, "expected a number");
        }
        out = it->get<T>();
    }
    // A member that may be null (none) or absent (the default stays).
    template <typename T>
    void GetOptional(const nlohmann::json& obj, const std::string& path, const char* key,
                     std::optional<T>& out) const {
        auto it = obj.find(key);
        if (it == obj.end()) return;
        // Null and absent differ: with the default revenue of 0.0125, a null leaves no revenue,
        // while a missing key leaves 0.0125.
        if (it->is_null()) {
            out.reset();
            return;
        }
        // Goes through a plain T so that Get's kind checks apply; `out` changes only once they
        // have passed.
        T v{};
        Get(obj, path, key, v);
        out = v;
    }
    const nlohmann::json& Section(const char* key) const {
        // Stands in for an absent section, and is static because the method returns a reference.
        // Lookups in it find nothing, so that section keeps its defaults.
        static const nlohmann::json empty = nlohmann::json::object();
        auto it = j_.find(key);
        if (it == j_.end()) return empty;
        if (!it->is_object()) Fail(key, "expected an object");
        return *it;
    }
    const nlohmann::json& root() const { return j_; }

private:
    const nlohmann::json& j_;
    std::string where_;
};

} // namespace

// Keys that are not asked for here are ignored, so a misspelt name leaves its default in place
// without an error.
SdkCases SdkCases::FromJson(const nlohmann::json& j, const std::string& where) {
    if (!j.is_object()) throw std::runtime_error(where + ": expected a JSON object of cases");
    Reader r(j, where);
    SdkCases c;
    r.Get(j, "", "offline", c.offline);
    r.GetOptional(j, "", "deviceId", c.deviceId);
    const auto& a = r.Section("ads");
    r.Get(a, "ads.", "initSeconds", c.ads.initSeconds);
    r.Get(a, "ads.", "fill", c.ads.fill);
    r.Get(a, "ads.", "loadSeconds", c.ads.loadSeconds);
    r.Get(a, "ads.", "showFails", c.ads.showFails);
    r.Get(a, "ads.", "showErrorCode", c.ads.showErrorCode);
    r.Get(a, "ads.", "showErrorDescription", c.ads.showErrorDescription);
    r.Get(a, "ads.", "videoSeconds", c.ads.videoSeconds);
    r.Get(a, "ads.", "rewarded", c.ads.rewarded);
    r.Get(a, "ads.", "impressionBeforeClose", c.ads.impressionBeforeClose);
    // The impression sits inside ads, out of reach of Section, which looks at the top level only.
    // Its members land directly in c.ads.
    if (a.contains("impression")) {
        const auto& i = a["impression"];
        if (!i.is_object()) r.Fail("ads.impression", "expected an object");
        const std::string p = "ads.impression.";
        r.Get(i, p, "adUnit", c.ads.adUnit);
        r.Get(i, p, "country", c.ads.country);
        r.Get(i, p, "placement", c.ads.placement);
        r.Get(i, p, "adNetwork", c.ads.adNetwork);
        r.Get(i, p, "instanceName", c.ads.instanceName);
        r.Get(i, p, "instanceId", c.ads.instanceId);
        r.Get(i, p, "precision", c.ads.precision);
        r.GetOptional(i, p, "revenue", c.ads.revenue);
        r.GetOptional(i, p, "lifetimeRevenue", c.ads.lifetimeRevenue);
        r.GetOptional(i, p, "conversionValue", c.ads.conversionValue);
    }
    const auto& f = r.Section("referrer");
    const std::string p = "referrer.";
    r.Get(f, p, "never", c.referrer.never);
    r.Get(f, p, "delaySeconds", c.referrer.delaySeconds);
    r.GetOptional(f, p, "errorCode", c.referrer.errorCode);
    r.GetOptional(f, p, "errorException", c.referrer.errorException);
    r.Get(f, p, "detailsThrow", c.referrer.detailsThrow);
    r.GetOptional(f, p, "referrer", c.referrer.referrer);
    r.GetOptional(f, p, "referrerClickTimestamp", c.referrer.referrerClickTimestamp);
    r.GetOptional(f, p, "installBeginTimestamp", c.referrer.installBeginTimestamp);
    r.GetOptional(f, p, "referrerClickTimestampServer", c.referrer.referrerClickTimestampServer);
    r.GetOptional(f, p, "installBeginTimestampServer", c.referrer.installBeginTimestampServer);
    r.GetOptional(f, p, "installVersion", c.referrer.installVersion);
    r.GetOptional(f, p, "googlePlayInstant", c.referrer.googlePlayInstant);
    const auto& v = r.Section("advertising");
    r.Get(v, "advertising.", "id", c.advertising.id);
    r.Get(v, "advertising.", "limitTracking", c.advertising.limitTracking);
    r.Get(v, "advertising.", "fails", c.advertising.fails);
    return c;
}

SdkCases SdkCases::FromFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file.string() + ": cannot read the SDK case file");
    // The last argument turns the parser's exceptions off: bad text gives a discarded value
    // instead, and the error thrown below can name the file.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) throw std::runtime_error(file.string() + ": not JSON");
    return FromJson(j, file.string());
}

const SdkCases& SdkCases::Current() {
    std::lock_guard lock(casesMutex);
    return Stored();
}

void SdkCases::Use(SdkCases cases) {
    std::lock_guard lock(casesMutex);
    Stored() = std::move(cases);
}

// Only picks a path; whether the file exists shows when FromFile opens it.
std::filesystem::path SdkCases::Choose(const std::string& option, const std::filesystem::path& dataRoot) {
    if (!option.empty()) return option;
    // A variable set to an empty text counts as not set.
    if (const char* env = std::getenv("WC_SDK_CASES"); env && *env) return env;
    return dataRoot / "sdk-cases.json";
}

} // namespace sdk
