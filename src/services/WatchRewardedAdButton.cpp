/*
 * Switches a button's availability backdrop on or off, doing nothing when no backdrop is set, and
 * registers that object as a component field.
 */
#include "services/WatchRewardedAdButton.h"

#include "platform/scene/ComponentRegistry.h"

namespace trovanix {

void WatchRewardedAdButton::SetAdAvailable() {
    if (_availableBg) _availableBg->SetActive(true);
}

void WatchRewardedAdButton::SetAdUnavailable() {
    if (_availableBg) _availableBg->SetActive(false);
}

TROVANIX_REGISTER_COMPONENT(WatchRewardedAdButton) { fields.add("_availableBg", &WatchRewardedAdButton::_availableBg); }

}  // namespace trovanix
