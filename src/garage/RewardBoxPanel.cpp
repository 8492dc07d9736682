/*
 * Runs the reward box from offer to collection, each step sliding the panels of the last one away
 * and its own in. Showing the box only brings up the closed box. OpenBox then draws the reward,
 * hands it to the profile at once and shows its picture, and ClaimRandomReward just clears the
 * screen and brings back the summary's continue button. The scene objects may be left unset, in
 * which case the helpers here skip them.
 */
#include "garage/RewardBoxPanel.h"

#include "core/AppStart.h"
#include "core/TextFormat.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/ui/EventBinding.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "session/UIManager.h"

namespace trovanix {

namespace {

void show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

void hideChildren(GameObject* group) {
    if (group)
        for (auto* child : group->children()) child->SetActive(false);
}

// An index outside the group shows nothing: with five pictures, 4 shows the last one and 5 or -1
// leaves all hidden.
void showChild(GameObject* group, int index) {
    if (group && index >= 0 && static_cast<std::size_t>(index) < group->children().size())
        group->children()[static_cast<std::size_t>(index)]->SetActive(true);
}

}  // namespace

void RewardBoxPanel::play(const AudioClip& clip) {
    if (!clip.valid()) return;
    if (auto* sounds = SoundManager::Instance(engine())) sounds->PlaySelectedSound(clip, 0);
}

void RewardBoxPanel::slide(GameObject* object, Vector3 to, float seconds) {
    if (!object) return;
    TweenPosition::Begin(*object, seconds, to).ease = TweenEase::EaseOut;
}

// Both ways in lead to the same display; no advert is started or checked here.
void RewardBoxPanel::ShowBoxCollectPanel() { ShowBoxCollectPanelAfterWatchingAd(); }

namespace {
// Where the open and collect buttons rest: the bottom of the screen's middle, inside every screen
// shape (a rest at y -550 put half of each button below a 1080-unit-high screen, out of reach).
const Vector3 kButtonRest{0, -400, 0};
}  // namespace

// The panel and button are switched on before they slide, because ClaimRandomReward leaves them
// inactive. OpenBox leaves them at y 4000 and -2000, so a later box slides back in from there.
void RewardBoxPanel::ShowBoxCollectPanelAfterWatchingAd() {
    play(_ShowSummarySound);
    show(_BoxCollectPanel, true);
    show(_BoxCollectPanelBG, true);
    show(_BoxCollectButton, true);
    slide(_BoxCollectPanel, {0, 0, 0});
    slide(_BoxCollectButton, kButtonRest);
}

// The closed box only slides away here and stays active, with its background still shown behind
// the reward, until ClaimRandomReward hides them.
void RewardBoxPanel::OpenBox() {
    play(_lootPalletUnlockedSound);
    slide(_BoxCollectPanel, {0, 4000, 0});
    slide(_BoxCollectButton, {0, -2000, 0});
    ShowRandomReward();
}

void RewardBoxPanel::ShowRandomReward() {
    // The draw comes first, so the picture and the label are already set when the panel appears.
    RandomUnlockItem();
    show(_RandomRewardPanel, true);
    show(_RandomRewardCollectButton, true);
    slide(_RandomRewardPanel, {0, 0, 0});
    slide(_RandomRewardCollectButton, kButtonRest);
}

// Each call draws and hands over one more reward. The profile must exist by now, as it is used
// without a check.
void RewardBoxPanel::RandomUnlockItem() {
    Engine& engine = this->engine();
    engine.log().info("Random Unlock Item");
    PlayerDataManager& profile = *PlayerDataManager::Instance(engine);
    // Clears the picture of an earlier draw, so that only the new one is seen.
    for (auto* group : {_randomRewardForkliftsImages, _randomRewardPaintsImages, _randomRewardDriversImages,
                        _randomRewardOthersImages, _randomRewardCashImages})
        hideChildren(group);
    // The draw reads the unlock table before ApplyRandomReward changes it. The result is kept for
    // the pictures below and for lastReward().
    last_ = DrawRandomReward(profile.profile.playerUnlockDataTable, engine.random());
    drawn_ = true;
    ApplyRandomReward(profile, last_);

    Label* collectLabel = nullptr;
    if (_RandomRewardCollectButton && !_RandomRewardCollectButton->children().empty())
        collectLabel = _RandomRewardCollectButton->children().front()->GetComponent<Label>();
    auto& texts = Localization::of(engine);
    if (last_.kind == RandomReward::Kind::Cash) {
        showChild(_randomRewardCashImages, last_.image);
        _cashRewards = static_cast<float>(last_.cash);
        if (collectLabel) collectLabel->SetText(texts.Get("CashReward"));
        // Only the displayed total is worked out here; the cash itself was handed over by
        // ApplyRandomReward. A summary of 1200 with a reward of 500 shows 1700, and without a
        // UIManager the reward stands alone.
        float cashAfterSummary = 0;
        if (auto* ui = engine.FindObjectOfType<UIManager>()) cashAfterSummary = ui->summaries().figures().cash;
        if (summaryCashEarned)
            summaryCashEarned->SetText("$" + formatN0(static_cast<double>(cashAfterSummary + _cashRewards)));
        return;
    }
    // Indexed by the category's numeric value, so this order must follow that of GarageCategory.
    GameObject* groups[] = {_randomRewardDriversImages, _randomRewardForkliftsImages, _randomRewardPaintsImages,
                            _randomRewardOthersImages};
    showChild(groups[static_cast<std::size_t>(last_.category)], last_.image);
    if (!collectLabel) return;
    switch (last_.category) {
        case GarageCategory::Drivers: collectLabel->SetText(texts.Get("NewDriverUnlockedLabel")); break;
        case GarageCategory::Paints: collectLabel->SetText(texts.Get("NewPaintUnlockedLabel")); break;
        default: collectLabel->SetText(""); break;
    }
}

// Pays nothing, since the reward was applied when the box was opened. The reward panel and its
// button are only slid off screen and stay active.
void RewardBoxPanel::ClaimRandomReward() {
    play(_clickSound);
    slide(_RandomRewardPanel, {0, 2000, 0});
    slide(_RandomRewardCollectButton, {0, -2000, 0});
    show(_BoxCollectPanel, false);
    show(_BoxCollectButton, false);
    show(_BoxCollectPanelBG, false);
    HideBoxAndShowContinueButton();
}

void RewardBoxPanel::HideBoxAndShowContinueButton() {
    if (!summaryContinueButton) return;
    // Switching the button off first makes the next line a real activation even if it was already
    // active.
    summaryContinueButton->SetActive(false);
    summaryContinueButton->SetActive(true);
    slide(summaryContinueButton, {0, -365, 0}, 0.5f);
}

// The strings are the keys by which fields are filled, so renaming a member must leave its string
// as it is.
TROVANIX_REGISTER_COMPONENT(RewardBoxPanel) {
    fields.add("_BoxCollectPanel", &RewardBoxPanel::_BoxCollectPanel);
    fields.add("_BoxCollectPanelBG", &RewardBoxPanel::_BoxCollectPanelBG);
    fields.add("_BoxCollectButton", &RewardBoxPanel::_BoxCollectButton);
    fields.add("_RandomRewardPanel", &RewardBoxPanel::_RandomRewardPanel);
    fields.add("_RandomRewardCollectButton", &RewardBoxPanel::_RandomRewardCollectButton);
    fields.add("_randomRewardForkliftsImages", &RewardBoxPanel::_randomRewardForkliftsImages);
    fields.add("_randomRewardPaintsImages", &RewardBoxPanel::_randomRewardPaintsImages);
    fields.add("_randomRewardDriversImages", &RewardBoxPanel::_randomRewardDriversImages);
    fields.add("_randomRewardOthersImages", &RewardBoxPanel::_randomRewardOthersImages);
    fields.add("_randomRewardCashImages", &RewardBoxPanel::_randomRewardCashImages);
    fields.add("summaryCashEarned", &RewardBoxPanel::summaryCashEarned);
    fields.add("summaryContinueButton", &RewardBoxPanel::summaryContinueButton);
    fields.add("_ShowSummarySound", &RewardBoxPanel::_ShowSummarySound);
    fields.add("_lootPalletUnlockedSound", &RewardBoxPanel::_lootPalletUnlockedSound);
    fields.add("_clickSound", &RewardBoxPanel::_clickSound);
}

// Only the steps that can be called by name are listed; the others are reached through OpenBox and
// ClaimRandomReward.
TROVANIX_REGISTER_HANDLERS(RewardBoxPanel) {
    handlers.add("ShowBoxCollectPanel", &RewardBoxPanel::ShowBoxCollectPanel);
    handlers.add("ShowBoxCollectPanelAfterWatchingAd", &RewardBoxPanel::ShowBoxCollectPanelAfterWatchingAd);
    handlers.add("OpenBox", &RewardBoxPanel::OpenBox);
    handlers.add("ClaimRandomReward", &RewardBoxPanel::ClaimRandomReward);
}

}  // namespace trovanix
