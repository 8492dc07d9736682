/*
 * Turns text keys and values into the fields that choose how the services behave. set cuts the key
 * at its last dot for the advert kinds, whose "load" and "show" parts share one helper; the other
 * keys are compared whole. A field is assigned only after its value was accepted, so a
 * ServiceOutcomeError leaves the earlier setting in place.
 */
#include "platform/services/ServiceOutcomes.h"

#include <cmath>
#include <cstdlib>

namespace trovanix {

namespace {

// Never returns, which lets the parsers below use it as the last branch without a value to give
// back.
[[noreturn]] void bad(const std::string& key, const std::string& value, const std::string& expected) {
    throw ServiceOutcomeError("service outcome '" + key + "': '" + value + "' is not " + expected);
}

// Matches exactly, case included: "Yes" is refused where "yes" is expected.
bool flag(const std::string& key, const std::string& value, const char* yes, const char* no) {
    if (value == yes) return true;
    if (value == no) return false;
    bad(key, value, std::string(yes) + " or " + no);
}

// `rewarded` tells whether this kind of advert can grant a reward; without it the value "rewarded"
// is refused and left out of the message. `key` serves only the messages.
void advert(AdvertOutcome& out, const std::string& key, const std::string& part, const std::string& value, bool rewarded) {
    if (part == "load") {
        if (value == "loaded") out.load = AdvertOutcome::Load::Loaded;
        else if (value == "failed") out.load = AdvertOutcome::Load::Failed;
        else if (value == "nothing") out.load = AdvertOutcome::Load::Nothing;
        else bad(key, value, "loaded, failed or nothing");
    } else if (part == "show") {
        if (value == "closed") out.show = AdvertOutcome::Show::Closed;
        else if (value == "failed") out.show = AdvertOutcome::Show::FailedToOpen;
        else if (value == "rewarded" && rewarded) out.show = AdvertOutcome::Show::Rewarded;
        else bad(key, value, rewarded ? "rewarded, closed or failed" : "closed or failed");
    } else {
        // Reached by a known advert kind with another part, such as "adverts.rewarded.delay".
        throw ServiceOutcomeError("unknown service outcome '" + key + "' (" + ServiceOutcomes::keysHelp() + ")");
    }
}

}  // namespace

void ServiceOutcomes::set(const std::string& key, const std::string& value) {
    // "adverts.rewarded.load" splits into "adverts.rewarded" and "load". "adverts.rewarded" alone
    // splits into "adverts" and "rewarded", matches no kind and ends in the error at the bottom.
    const auto dot = key.rfind('.');
    const std::string head = dot == std::string::npos ? key : key.substr(0, dot);
    const std::string part = dot == std::string::npos ? "" : key.substr(dot + 1);
    if (head == "adverts.interstitial") return advert(interstitial, key, part, value, false);
    if (head == "adverts.rewarded") return advert(rewarded, key, part, value, true);
    if (head == "adverts.appopen") return advert(appOpen, key, part, value, false);
    // Both keys write the same two fields, so the one set last decides the length and the clock.
    if (key == "adverts.delay" || key == "adverts.realtime-delay") {
        char* end = nullptr;
        const double s = std::strtod(value.c_str(), &end);
        // An empty text needs its own test, as strtod stops at its terminator and would pass it
        // off as 0. "12s" fails on the leftover "s", and "nan" needs isfinite because both range
        // comparisons are false for it.
        if (value.empty() || *end != '\0' || !std::isfinite(s) || s < 0 || s > 3600)
            bad(key, value, "a number of seconds from 0 to 3600");
        advertDelaySeconds = s;
        advertDelayRealTime = key == "adverts.realtime-delay";
        return;
    }
    // The field records failure while the text names success, hence the negation: "ok" stores
    // false. The cast to void allows the assignment to be returned from a void function.
    if (key == "consent.update") return void(consentUpdateFails = !flag(key, value, "ok", "error"));
    if (key == "consent.form") return void(consentFormFails = !flag(key, value, "ok", "error"));
    if (key == "consent.form-required") return void(consentFormRequired = flag(key, value, "yes", "no"));
    if (key == "consent.ads") return void(adsAllowed = flag(key, value, "allowed", "refused"));
    if (key == "consent.privacy-options") return void(privacyOptionsRequired = flag(key, value, "required", "not-required"));
    if (key == "notifications") return void(notificationsAvailable = flag(key, value, "available", "unavailable"));
    if (key == "review.request") return void(reviewRequestFails = !flag(key, value, "ok", "error"));
    if (key == "review.launch") return void(reviewLaunchFails = !flag(key, value, "ok", "error"));
    throw ServiceOutcomeError("unknown service outcome '" + key + "' (" + keysHelp() + ")");
}

// Kept by hand beside the comparisons in set and advert: a key or value added there must be added
// here, or the error for an unknown key will not list it.
std::string ServiceOutcomes::keysHelp() {
    return "adverts.interstitial.load|adverts.rewarded.load|adverts.appopen.load=loaded|failed|nothing, "
           "adverts.interstitial.show|adverts.appopen.show=closed|failed, adverts.rewarded.show=rewarded|closed|failed, "
           "adverts.delay|adverts.realtime-delay=SECONDS, consent.update=ok|error, consent.form=ok|error, "
           "consent.form-required=yes|no, consent.ads=allowed|refused, consent.privacy-options=required|not-required, "
           "notifications=available|unavailable, review.request=ok|error, review.launch=ok|error";
}

}  // namespace trovanix
