#pragma once
// The reward box in a level: the closed box slides in over the summary, opening it draws a
// reward (a random locked item becomes buyable, or cash by its tiers) and shows its picture, and
// collecting it brings the summary's continue button back. The draw is RandomRewardBox's.

#include "garage/RandomRewardBox.h"
#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"
#include "session/RewardBoxOffer.h"

namespace trovanix {

class Label;

class RewardBoxPanel : public Component, public RewardBoxOffer {
    TROVANIX_COMPONENT(RewardBoxPanel)
public:
    GameObject* _BoxCollectPanel = nullptr;
    GameObject* _BoxCollectPanelBG = nullptr;
    GameObject* _BoxCollectButton = nullptr;
    GameObject* _RandomRewardPanel = nullptr;
    GameObject* _RandomRewardCollectButton = nullptr;  // its first child is its text label
    GameObject* _randomRewardForkliftsImages = nullptr;  // one child per item number
    GameObject* _randomRewardPaintsImages = nullptr;
    GameObject* _randomRewardDriversImages = nullptr;
    GameObject* _randomRewardOthersImages = nullptr;
    GameObject* _randomRewardCashImages = nullptr;  // one child per cash tier
    Label* summaryCashEarned = nullptr;
    GameObject* summaryContinueButton = nullptr;
    AudioClip _ShowSummarySound;
    AudioClip _lootPalletUnlockedSound;
    AudioClip _clickSound;
    float _cashRewards = 0;

    void ShowBoxCollectPanel() override;
    void ShowBoxCollectPanelAfterWatchingAd();
    void OpenBox();
    void ShowRandomReward();
    void RandomUnlockItem();
    void ClaimRandomReward();
    void HideBoxAndShowContinueButton();

    // The last draw (for tests and programs); none before the first.
    const RandomReward* lastReward() const { return drawn_ ? &last_ : nullptr; }

private:
    void play(const AudioClip& clip);
    void slide(GameObject* object, Vector3 to, float seconds = 0.3f);
    RandomReward last_;
    bool drawn_ = false;
};

}  // namespace trovanix
