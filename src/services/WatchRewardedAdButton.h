#pragma once
// On each watch-an-advert button: its availability backdrop, which screens switch every frame
// from whether a rewarded advert is ready.

#include "platform/scene/Component.h"

namespace trovanix {

class WatchRewardedAdButton : public Component {
    TROVANIX_COMPONENT(WatchRewardedAdButton)
public:
    GameObject* _availableBg = nullptr;

    void SetAdAvailable();
    void SetAdUnavailable();
};

}  // namespace trovanix
