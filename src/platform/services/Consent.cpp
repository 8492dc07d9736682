/*
 * Plays the consent flow against stored preferences: an update marks the information as current, a
 * form writes its answer as TCF values, and CanRequestAds combines the two. The outcomes are read
 * from ServiceOutcomes at each call, so changing them affects the next step. State changes at
 * once, while the completion is posted to MainThreadQueue, so a caller's done already sees the new
 * answer.
 */
#include "platform/services/Consent.h"

#include "platform/scene/Engine.h"
#include "platform/services/Advertising.h"
#include "platform/services/MainThreadQueue.h"
#include "platform/storage/Preferences.h"

namespace trovanix {

namespace {
// What the form stores once answered: this CMP, TCF policy 4, GDPR applies, ten purposes.
void storeAnswer(Preferences& p, bool allowed) {
    p.SetInt("IABTCF_CmpSdkID", 300);
    p.SetInt("IABTCF_CmpSdkVersion", 2);
    p.SetInt("IABTCF_PolicyVersion", 4);
    p.SetInt("IABTCF_gdprApplies", 1);
    p.SetString("IABTCF_PublisherCC", "PL");
    p.SetInt("IABTCF_PurposeOneTreatment", 0);
    p.SetInt("IABTCF_UseNonStandardTexts", 0);
    // One digit per purpose, with purpose 1 first; CanRequestAds reads that first digit.
    p.SetString("IABTCF_PurposeConsents", allowed ? "1111111111" : "0000000000");
    // The first digit stays 0 even when allowed, since under TCF purpose 1 can rest on consent
    // only.
    p.SetString("IABTCF_PurposeLegitimateInterests", allowed ? "0111111111" : "0000000000");
    p.SetString("IABTCF_TCString", allowed ? "CQAAAAAQAAAAAAKA.YAAAAAAAAAAA" : "CQAAAAAQAAAAAAKA.AAAAAAAAAAAA");
    p.Save();
}
}  // namespace

ConsentService& ConsentService::For(Engine& engine) {
    if (auto* s = engine.services().get<ConsentService>()) return *s;
    return engine.services().set<ConsentService>(std::make_shared<LocalConsent>(engine));
}

LocalConsent::LocalConsent(Engine& engine) : engine_(engine) {
    const auto dir = engine.options().dataDir;
    // Without a data folder the path stays empty; joining the name to an empty folder would give a
    // relative path in the working directory.
    prefs_ = std::make_unique<Preferences>(engine.files(), engine.log(),
                                           dir.empty() ? std::filesystem::path() : dir / "trovanix_preferences");
}

// Defined here because the header only forward-declares Preferences, and unique_ptr needs the full
// type to delete it.
LocalConsent::~LocalConsent() = default;

void LocalConsent::answer(std::optional<FormError> error, Done done) {
    MainThreadQueue::For(engine_).post([error = std::move(error), done = std::move(done)] { done(error); });
}

void LocalConsent::RequestConsentInfoUpdate(bool, Done done) {
    const ServiceOutcomes& o = ServiceOutcomesOf(engine_);
    // A failed update also withdraws an earlier success, so CanRequestAds turns false until an
    // update succeeds.
    updated_ = !o.consentUpdateFails;
    answer(o.consentUpdateFails ? std::optional<FormError>(FormError{"Consent information could not be updated."})
                                : std::nullopt,
           std::move(done));
}

void LocalConsent::LoadAndShowConsentFormIfRequired(Done done) {
    const ServiceOutcomes& o = ServiceOutcomesOf(engine_);
    // Nothing is stored on this path; an earlier answer stays as it was.
    if (o.consentFormFails) return answer(FormError{"The consent form could not be loaded."}, std::move(done));
    // A user who answered already sees no form again.
    if (o.consentFormRequired && !prefs_->HasKey("IABTCF_PurposeConsents")) {
        ++formsShown_;
        storeAnswer(*prefs_, o.adsAllowed);
    }
    answer(std::nullopt, std::move(done));
}

// The updated flag lives in memory only, so each run needs an update even when an answer is
// stored. After it, with a form required, "1111111111" gives true, while "0000000000" or no answer
// gives false; with no form required the result is true whatever is stored.
bool LocalConsent::CanRequestAds() const {
    if (!updated_) return false;
    // Purpose 1 (store and access information on a device) is what requesting adverts needs.
    const std::string purposes = prefs_->GetString("IABTCF_PurposeConsents", "");
    return !ServiceOutcomesOf(engine_).consentFormRequired || (!purposes.empty() && purposes[0] == '1');
}

bool LocalConsent::PrivacyOptionsRequired() const { return ServiceOutcomesOf(engine_).privacyOptionsRequired; }

// Unlike the required form, this one shows again after an answer and overwrites it, which is how a
// user changes their mind.
void LocalConsent::ShowPrivacyOptionsForm(Done done) {
    const ServiceOutcomes& o = ServiceOutcomesOf(engine_);
    if (!o.privacyOptionsRequired) return answer(FormError{"Privacy options are not required here."}, std::move(done));
    ++formsShown_;
    storeAnswer(*prefs_, o.adsAllowed);
    answer(std::nullopt, std::move(done));
}

void LocalConsent::Reset() {
    // The same keys as storeAnswer writes; a key added there must be added here or it outlives the
    // reset. Other preferences and the count of forms shown are kept.
    for (const char* key : {"IABTCF_CmpSdkID", "IABTCF_CmpSdkVersion", "IABTCF_PolicyVersion", "IABTCF_gdprApplies",
                            "IABTCF_PublisherCC", "IABTCF_PurposeOneTreatment", "IABTCF_UseNonStandardTexts",
                            "IABTCF_PurposeConsents", "IABTCF_PurposeLegitimateInterests", "IABTCF_TCString"})
        prefs_->DeleteKey(key);
    prefs_->Save();
    updated_ = false;
}

}  // namespace trovanix
