#pragma once
// The consent flow that gates the adverts: at every normal menu start the consent information is
// updated and the consent form shown when required; only when the service then allows adverts do
// they start. Also the privacy-options entry point and the TCF values the service stored, read
// with their defaults; a stored value that is not a valid TCF value reads as its default.

#include <string>

namespace trovanix {

class Engine;
class GameObject;

class ConsentFlow {
public:
    explicit ConsentFlow(Engine& engine) : engine_(engine) {}
    // The engine's flow, made on first use.
    static ConsentFlow& of(Engine& engine);

    bool usingPlayerConsent = true;

    void CheckForConsent();
    // Hidden unless the service requires a privacy-options entry point.
    void UpdatePrivacyButton(GameObject* privacyButton);
    void ShowPrivacyForm();
    void ResetConsent();

    int GetInt(const std::string& key, int fallback) const;
    float GetFloat(const std::string& key, float fallback) const;
    std::string GetString(const std::string& key, const std::string& fallback) const;

    int GetCmpSdkID() const;
    int GetCmpSdkVersion() const;
    int GetPolicyVersion() const;
    int GetGDPRApplicability() const;
    std::string GetPublisherCC() const;
    int GetPurposeOneTreatment() const;
    int GetUseNonStandardTexts() const;
    std::string GetTCString() const;
    std::string GetVendorConsents() const;
    std::string GetVendorLegitimateInterests() const;
    std::string GetPurposeConsents() const;
    std::string GetPurposeLegitimateInterests() const;
    std::string GetSpecialFeaturesOptIns() const;
    std::string GetPublisherRestrictions(int purposeId) const;
    std::string GetPublisherConsent() const;
    std::string GetPublisherLegitimateInterests() const;
    std::string GetPublisherCustomPurposesConsents() const;
    std::string GetPublisherCustomPurposesLegitimateInterests() const;
    std::string GetHumanReadableTCString() const;

private:
    int intValue(const std::string& key, int fallback, int min, int max) const;
    std::string bits(const std::string& key, const std::string& digits) const;
    Engine& engine_;
};

}  // namespace trovanix
