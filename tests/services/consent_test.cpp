// The consent flow over the local consent service: the form at the first menu start, no advert
// before it is answered or when it is refused, errors that end the flow, and TCF values read back
// with their defaults when absent or not valid.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/services/Advertising.h"
#include "platform/services/Consent.h"
#include "platform/storage/Preferences.h"
#include "services/ConsentFlow.h"
#include "services/GameAdverts.h"
#include "support/TestEngine.h"

using namespace trovanix;
using trovanix::testing::TestEngine;

namespace {

// As the references are taken from e, it must stay the first member. The consent flow, the local
// consent service and the local adverts all belong to this one engine, so an answer given in the
// flow shows up in the advert requests.
struct ConsentTest : ::testing::Test {
    TestEngine e;
    ServiceOutcomes& outcomes = ServiceOutcomesOf(*e);
    ConsentFlow& flow = ConsentFlow::of(*e);
    LocalConsent& consent = static_cast<LocalConsent&>(ConsentService::For(*e));
    LocalAdvertising& adverts = static_cast<LocalAdvertising&>(AdvertisingService::For(*e));

    void run(double seconds = 3) { e->Advance(seconds, 0.1); }
    // Looks for "load" at the very start of a request, so a load of any advert kind counts and a
    // showing does not.
    bool anyAdvertAsked() const {
        return std::any_of(adverts.requests().begin(), adverts.requests().end(),
                           [](const std::string& r) { return r.rfind("load", 0) == 0; });
    }
};

}  // namespace

TEST_F(ConsentTest, TheFormComesFirstAndAdvertsLoadOnlyOnceItAllowedThem) {
    flow.CheckForConsent();
    // No time has passed since the call, so the form cannot have been answered yet.
    EXPECT_FALSE(anyAdvertAsked());  // nothing before the form is answered
    run();
    EXPECT_EQ(consent.formsShown(), 1);
    EXPECT_TRUE(AdvertService::of(*e).consentInitialized());
    EXPECT_TRUE(anyAdvertAsked());
    // One digit for each of ten purposes, with 1 for consent given.
    EXPECT_EQ(flow.GetPurposeConsents(), "1111111111");
    EXPECT_EQ(flow.GetGDPRApplicability(), 1);
    // Answered once: the next menu start shows no form.
    flow.CheckForConsent();
    run();
    EXPECT_EQ(consent.formsShown(), 1);
}

TEST_F(ConsentTest, RefusedConsentOrAFailureMeansNoAdvertIsRequested) {
    const struct {
        const char* key;
        const char* value;
        const char* logged;  // empty: nothing logged as an error
    } cases[] = {
        {"consent.ads", "refused", ""},
        {"consent.update", "error", "Consent information could not be updated."},
        {"consent.form", "error", "The consent form could not be loaded."},
    };
    for (const auto& c : cases) {
        // Each case gets its own engine, so an answer stored or a line logged by one cannot reach
        // the next.
        TestEngine fresh;
        // The outcome must be in place before CheckForConsent starts the flow that uses it.
        ServiceOutcomesOf(*fresh).set(c.key, c.value);
        auto& service = static_cast<LocalAdvertising&>(AdvertisingService::For(*fresh));
        ConsentFlow::of(*fresh).CheckForConsent();
        fresh->Advance(3, 0.1);
        // Level start and level end can each ask for an advert on their own, so both are tried
        // after the flow has ended, with time for a request to appear.
        AdvertService::of(*fresh).TryLoadAdIfPreviousFailed();
        AdvertService::of(*fresh).InterstitialBeforeSummary(10);
        fresh->Advance(3, 0.1);
        EXPECT_TRUE(service.requests().empty()) << c.key;
        EXPECT_FALSE(AdvertService::of(*fresh).consentInitialized()) << c.key;
        // A refusal is a normal answer and has no error text to look for; the two failures must
        // each log theirs.
        if (*c.logged) {
            EXPECT_TRUE(fresh.logSink->contains(LogLevel::Error, c.logged)) << c.key;
        }
    }
}

TEST_F(ConsentTest, TheFlowCanBeTurnedOff) {
    // Switching the flow off does not free the adverts: with no consent gathered, none is
    // requested either.
    flow.usingPlayerConsent = false;
    flow.CheckForConsent();
    run();
    EXPECT_EQ(consent.formsShown(), 0);
    EXPECT_FALSE(anyAdvertAsked());
}

TEST_F(ConsentTest, TcfValuesReadTheirDefaultsWhenAbsentInvalidOrOffAndroid) {
    // No form has run and nothing is stored, so these are the defaults: -1 or 0 for numbers, "AA"
    // for the country and empty text for the string.
    EXPECT_EQ(flow.GetCmpSdkID(), -1);
    EXPECT_EQ(flow.GetPublisherCC(), "AA");
    EXPECT_EQ(flow.GetTCString(), "");
    EXPECT_EQ(flow.GetPurposeOneTreatment(), 0);

    // Written straight into the store that the getters read, bypassing the form, so that values no
    // form would produce can be tried.
    Preferences& shared = consent.sharedPreferences();
    shared.SetInt("IABTCF_gdprApplies", 7);                // not 0 or 1
    shared.SetString("IABTCF_PublisherCC", "pl;rm -rf");  // not a country code
    shared.SetString("IABTCF_PurposeConsents", "11x01");  // not a bit string
    shared.SetString("IABTCF_TCString", "CQ<script>");
    // The 2 that ends the key is the number passed to the getter. Digits above 1 are accepted
    // here, unlike in the purpose consents.
    shared.SetString("IABTCF_PublisherRestrictions2", "0123");
    shared.SetInt("IABTCF_CmpSdkID", 300);
    EXPECT_EQ(flow.GetGDPRApplicability(), -1);
    EXPECT_EQ(flow.GetPublisherCC(), "AA");
    EXPECT_EQ(flow.GetPurposeConsents(), "");
    EXPECT_EQ(flow.GetTCString(), "");
    EXPECT_EQ(flow.GetPublisherRestrictions(2), "0123");
    // The summary goes through the same checks: the stored 300 appears, the version that was never
    // stored reads -1, and the invalid purpose consents are left empty.
    EXPECT_EQ(flow.GetHumanReadableTCString(),
              "IABTCF_CmpSdkID: 300\nIABTCF_CmpSdkVersion: -1\nIABTCF_PurposeConsents: \nIABTCF_PurposeLegitimateInterests: \n");

    // The 300 is still stored, yet the getter now returns -1, so the platform is looked at on each
    // call and not once at the start.
    e->device().platform = "iOS";
    EXPECT_EQ(flow.GetCmpSdkID(), -1);  // other platforms read every value as its default
}

TEST_F(ConsentTest, ThePrivacyButtonShowsOnlyWhenTheServiceRequiresIt) {
    GameObject& button = e->CreateObject("PrivacyButton");
    flow.UpdatePrivacyButton(&button);
    EXPECT_FALSE(button.activeSelf());
    outcomes.privacyOptionsRequired = true;
    // A changed requirement reaches the button through this call, so it has to be repeated after
    // the outcome changes.
    flow.UpdatePrivacyButton(&button);
    EXPECT_TRUE(button.activeSelf());
    flow.ShowPrivacyForm();
    run();
    EXPECT_TRUE(e.logSink->contains("Showing privacy options form."));
    EXPECT_EQ(consent.formsShown(), 1);
    // Asking for the form when it is not required ends in a logged error instead of an exception.
    outcomes.privacyOptionsRequired = false;
    flow.ShowPrivacyForm();
    run();
    EXPECT_TRUE(e.logSink->contains(LogLevel::Error, "Error showing privacy options form with error: Privacy options are not required here."));
}
