#pragma once
// What the local stand-ins of the outside services answer: the advertising, consent, notification
// and store-review services here show nothing and reach nothing, and report the outcome these
// settings choose. A program reads them from "services.json" in the data folder and from
// --service-outcome KEY=VALUE options; a test sets them directly.

#include <map>
#include <stdexcept>
#include <string>

namespace trovanix {

class ServiceOutcomeError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

struct AdvertOutcome {
    enum class Load { Loaded, Failed, Nothing };  // Nothing: neither an advert nor an error
    enum class Show { Closed, Rewarded, FailedToOpen };
    Load load = Load::Loaded;
    Show show = Show::Closed;
};

struct ServiceOutcomes {
    AdvertOutcome interstitial;
    AdvertOutcome rewarded{AdvertOutcome::Load::Loaded, AdvertOutcome::Show::Rewarded};
    AdvertOutcome appOpen;
    double advertDelaySeconds = 0.5;  // game seconds from a request to its answer
    bool advertDelayRealTime = false;  // the delay in real (unscaled) time instead

    bool consentUpdateFails = false;
    bool consentFormFails = false;
    bool consentFormRequired = true;  // a user who has not answered sees the form
    bool adsAllowed = true;           // the answer the form gives
    bool privacyOptionsRequired = false;

    bool notificationsAvailable = true;
    bool reviewRequestFails = false;
    bool reviewLaunchFails = false;

    // Sets one outcome by its key ("adverts.interstitial.load=failed", ...); throws
    // ServiceOutcomeError naming the key or the value that is wrong.
    void set(const std::string& key, const std::string& value);
    // Every key with the values it takes, for help texts.
    static std::string keysHelp();
};

}  // namespace trovanix
