#pragma once
// The consent-management service: updates the user's consent information, shows its consent form
// when one is required, says whether adverts may be requested, offers its privacy-options form,
// and keeps the answers as IAB TCF values in the app's shared preferences. Completions arrive on
// the main thread in a later frame.
//
// LocalConsent stands in for it: the form shows nothing and answers what the engine's
// ServiceOutcomes choose; the TCF values it writes live in "trovanix_preferences" in the data
// folder (the shared preferences of the app's package).

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace trovanix {

class Engine;
class Preferences;

struct FormError {
    std::string message;
};

class ConsentService {
public:
    using Done = std::function<void(std::optional<FormError>)>;
    virtual ~ConsentService() = default;
    // The engine's service: the registered one, else a LocalConsent.
    static ConsentService& For(Engine& engine);

    virtual void RequestConsentInfoUpdate(bool tagForUnderAgeOfConsent, Done done) = 0;
    virtual void LoadAndShowConsentFormIfRequired(Done done) = 0;
    virtual bool CanRequestAds() const = 0;
    virtual bool PrivacyOptionsRequired() const = 0;
    virtual void ShowPrivacyOptionsForm(Done done) = 0;
    virtual void Reset() = 0;
    // Where the service keeps its TCF values.
    virtual Preferences& sharedPreferences() = 0;
};

class LocalConsent final : public ConsentService {
public:
    explicit LocalConsent(Engine& engine);
    ~LocalConsent() override;
    void RequestConsentInfoUpdate(bool tagForUnderAgeOfConsent, Done done) override;
    void LoadAndShowConsentFormIfRequired(Done done) override;
    bool CanRequestAds() const override;
    bool PrivacyOptionsRequired() const override;
    void ShowPrivacyOptionsForm(Done done) override;
    void Reset() override;
    Preferences& sharedPreferences() override { return *prefs_; }

    int formsShown() const { return formsShown_; }

private:
    void answer(std::optional<FormError> error, Done done);
    Engine& engine_;
    std::unique_ptr<Preferences> prefs_;
    bool updated_ = false;
    int formsShown_ = 0;
};

}  // namespace trovanix
