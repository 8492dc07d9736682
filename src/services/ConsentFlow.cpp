/*
 * Asks the player for advert consent and starts the adverts once the consent service allows them.
 * The request runs as a chain of callbacks: update the consent information, show the form if
 * required, then check the permission; an error at either of the first two steps is logged and
 * ends the chain. The other half reads the TCF values kept in the shared preferences, which
 * happens on Android only, with fallbacks elsewhere. The named getters check what they read, while
 * GetInt, GetFloat and GetString hand it back unchecked.
 */
#include "services/ConsentFlow.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/services/Consent.h"
#include "platform/storage/Preferences.h"
#include "services/AdvertService.h"

namespace trovanix {

namespace {
constexpr std::size_t kMaxBits = 4096;   // a TCF bit string far longer than any real one is damage
// Upper limit, in bytes, for the TC string that GetTCString accepts.
constexpr std::size_t kMaxText = 16384;
}  // namespace

// Registers the flow in the engine's services on the first call, so later calls share one instance
// and its usingPlayerConsent switch.
ConsentFlow& ConsentFlow::of(Engine& engine) {
    if (auto* f = engine.services().get<ConsentFlow>()) return *f;
    return engine.services().set<ConsentFlow>(std::make_shared<ConsentFlow>(engine));
}

// Returns before the callbacks have necessarily run. They capture this, so the flow has to stay
// alive until they finish; of() keeps it in the engine's services. With usingPlayerConsent off
// nothing is requested, and StartAfterConsent is not called from here.
void ConsentFlow::CheckForConsent() {
    if (!usingPlayerConsent) return;
    ConsentService& consent = ConsentService::For(engine_);
    consent.RequestConsentInfoUpdate(false, [this](std::optional<FormError> error) {
        if (error) {
            engine_.log().error(error->message);
            return;
        }
        ConsentService::For(engine_).LoadAndShowConsentFormIfRequired([this](std::optional<FormError> formError) {
            if (formError) {
                engine_.log().error(formError->message);
                return;
            }
            // A form that finished without error does not mean that consent was given, so the
            // permission is asked for separately before any advert starts.
            if (ConsentService::For(engine_).CanRequestAds()) AdvertService::of(engine_).StartAfterConsent();
        });
    });
}

void ConsentFlow::UpdatePrivacyButton(GameObject* privacyButton) {
    if (!privacyButton) return;
    // Hidden first, so a button left visible by an earlier call disappears when the entry point is
    // no longer required.
    privacyButton->SetActive(false);
    if (ConsentService::For(engine_).PrivacyOptionsRequired()) privacyButton->SetActive(true);
}

void ConsentFlow::ShowPrivacyForm() {
    engine_.log().info("Showing privacy options form.");
    ConsentService::For(engine_).ShowPrivacyOptionsForm([this](std::optional<FormError> error) {
        if (error) engine_.log().error("Error showing privacy options form with error: " + error->message);
    });
}

void ConsentFlow::ResetConsent() { ConsentService::For(engine_).Reset(); }

int ConsentFlow::GetInt(const std::string& key, int fallback) const {
    // The stored values are read on Android only; on other platforms the caller's fallback comes
    // back without touching the consent service.
    if (engine_.device().platform != "Android") return fallback;
    return ConsentService::For(engine_).sharedPreferences().GetInt(key, fallback);
}

float ConsentFlow::GetFloat(const std::string& key, float fallback) const {
    if (engine_.device().platform != "Android") return fallback;
    return ConsentService::For(engine_).sharedPreferences().GetFloat(key, fallback);
}

std::string ConsentFlow::GetString(const std::string& key, const std::string& fallback) const {
    if (engine_.device().platform != "Android") return fallback;
    return ConsentService::For(engine_).sharedPreferences().GetString(key, fallback);
}

// Range check for the integer getters. The fallback is let through before the range is tested,
// because it may lie outside it: a missing IABTCF_CmpSdkID reads as -1 without a warning although
// the range is 0 to 65535. A stored 70000 is logged and also reads as -1.
int ConsentFlow::intValue(const std::string& key, int fallback, int min, int max) const {
    const int v = GetInt(key, fallback);
    if (v == fallback || (v >= min && v <= max)) return v;
    engine_.log().warning("Consent value " + key + " = " + std::to_string(v) + " is not a TCF value; reading " +
                          std::to_string(fallback));
    return fallback;
}

// Accepts a string made only of the characters in digits, up to kMaxBits long. With digits "01",
// "0110" is returned unchanged, while "0120" is logged and reads as empty. A missing value is
// empty and passes without a warning, since all_of is true for an empty range. The result can
// therefore be shorter than a caller's index, so check its size first.
std::string ConsentFlow::bits(const std::string& key, const std::string& digits) const {
    std::string v = GetString(key, "");
    if (v.size() <= kMaxBits && std::all_of(v.begin(), v.end(), [&](char c) { return digits.find(c) != std::string::npos; }))
        return v;
    engine_.log().warning("Consent value " + key + " is not a TCF string of " + digits + "; reading it as empty");
    return {};
}

// For the getters that fall back to -1, that result covers both a missing value and one out of
// range.
int ConsentFlow::GetCmpSdkID() const { return intValue("IABTCF_CmpSdkID", -1, 0, 65535); }
int ConsentFlow::GetCmpSdkVersion() const { return intValue("IABTCF_CmpSdkVersion", -1, 0, 65535); }
int ConsentFlow::GetPolicyVersion() const { return intValue("IABTCF_PolicyVersion", -1, 0, 255); }
int ConsentFlow::GetGDPRApplicability() const { return intValue("IABTCF_gdprApplies", -1, 0, 1); }
// Falls back to 0, which is also a legal value, so the result does not tell a missing entry from a
// stored 0.
int ConsentFlow::GetPurposeOneTreatment() const { return intValue("IABTCF_PurposeOneTreatment", 0, 0, 1); }
int ConsentFlow::GetUseNonStandardTexts() const { return intValue("IABTCF_UseNonStandardTexts", 0, 0, 1); }

std::string ConsentFlow::GetPublisherCC() const {
    const std::string v = GetString("IABTCF_PublisherCC", "AA");
    // The casts are needed because isupper is undefined for negative char values. Lower case is
    // refused: "de" reads as "AA", the same result as a missing entry.
    if (v.size() == 2 && std::isupper(static_cast<unsigned char>(v[0])) && std::isupper(static_cast<unsigned char>(v[1])))
        return v;
    engine_.log().warning("Consent value IABTCF_PublisherCC is not a country code; reading AA");
    return "AA";
}

std::string ConsentFlow::GetTCString() const {
    const std::string v = GetString("IABTCF_TCString", "");
    // Allows the base64url alphabet plus the dot that separates the segments of a TC string. Only
    // length and characters are checked; the string is not decoded. An empty value passes without
    // a warning.
    const bool ok = v.size() <= kMaxText && std::all_of(v.begin(), v.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
    });
    if (ok) return v;
    engine_.log().warning("Consent value IABTCF_TCString is not a TC string; reading it as empty");
    return {};
}

std::string ConsentFlow::GetVendorConsents() const { return bits("IABTCF_VendorConsents", "01"); }
std::string ConsentFlow::GetVendorLegitimateInterests() const { return bits("IABTCF_VendorLegitimateInterests", "01"); }
std::string ConsentFlow::GetPurposeConsents() const { return bits("IABTCF_PurposeConsents", "01"); }
std::string ConsentFlow::GetPurposeLegitimateInterests() const { return bits("IABTCF_PurposeLegitimateInterests", "01"); }
std::string ConsentFlow::GetSpecialFeaturesOptIns() const { return bits("IABTCF_SpecialFeaturesOptIns", "01"); }
// Each purpose has its own key, with the id appended: purpose 7 reads
// IABTCF_PublisherRestrictions7. The characters run from 0 to 3 here, not just 0 and 1 as in the
// other bit strings.
std::string ConsentFlow::GetPublisherRestrictions(int purposeId) const {
    return bits("IABTCF_PublisherRestrictions" + std::to_string(purposeId), "0123");
}
std::string ConsentFlow::GetPublisherConsent() const { return bits("IABTCF_PublisherConsent", "01"); }
std::string ConsentFlow::GetPublisherLegitimateInterests() const { return bits("IABTCF_PublisherLegitimateInterests", "01"); }
std::string ConsentFlow::GetPublisherCustomPurposesConsents() const {
    return bits("IABTCF_PublisherCustomPurposesConsents", "01");
}
std::string ConsentFlow::GetPublisherCustomPurposesLegitimateInterests() const {
    return bits("IABTCF_PublisherCustomPurposesLegitimateInterests", "01");
}

// Goes through the checked getters, so a damaged entry shows up as its default and logs its
// warning again on each call.
std::string ConsentFlow::GetHumanReadableTCString() const {
    return "IABTCF_CmpSdkID: " + std::to_string(GetCmpSdkID()) + "\n" + "IABTCF_CmpSdkVersion: " +
           std::to_string(GetCmpSdkVersion()) + "\n" + "IABTCF_PurposeConsents: " + GetPurposeConsents() + "\n" +
           "IABTCF_PurposeLegitimateInterests: " + GetPurposeLegitimateInterests() + "\n";
}

}  // namespace trovanix
