#pragma once
// What the in-level controller asks of the reward box panel when a summary or a loot pallet
// offers the box. The panel lives in the in-level interface and implements it.

namespace trovanix {

class RewardBoxOffer {
public:
    // Shows the closed box (the panel and its open button slide in).
    virtual void ShowBoxCollectPanel() = 0;

protected:
    ~RewardBoxOffer() = default;
};

}  // namespace trovanix
