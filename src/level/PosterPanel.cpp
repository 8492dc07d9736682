/*
 * Runs the in-level poster panel from display to claim, and switches the parts of a collection
 * tile. ShowPoster picks a poster, leaves only that grid child active and slides the panel in;
 * ClaimPoster slides it out and then hands control to the level session. Grid position and item id
 * are tied by a fixed offset, so the order of the grid's children matters.
 */
#include "level/PosterPanel.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "level/LevelSession.h"
#include "platform/audio/Audio.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/ui/EventBinding.h"
#include "platform/ui/Tween.h"
#include "profile/PlayerDataManager.h"

namespace trovanix {

namespace {

// Also the delay before ClaimPoster hides the panel, so a longer slide is not cut off.
constexpr float kSlide = 0.3f;

void slide(GameObject* object, Vector3 to) {
    if (object) TweenPosition::Begin(*object, kSlide, to).ease = TweenEase::EaseOut;
}

}  // namespace

// ---- PosterCollectPanel ---------------------------------------------------------------------

void PosterCollectPanel::ValidateConfiguration() const {
    // A panel without a grid passes; showOnly and shownPoster then do nothing.
    if (_postersGrid && _postersGrid->children().size() != static_cast<std::size_t>(kPosterCount))
        throw std::runtime_error("_postersGrid: the grid needs the 42 posters as its children, in id order; it has " +
                                 std::to_string(_postersGrid->children().size()));
}

void PosterCollectPanel::showOnly(std::size_t child) {
    if (!_postersGrid) return;
    const auto& posters = _postersGrid->children();
    for (std::size_t i = 0; i < posters.size(); ++i) posters[i]->SetActive(i == child);
}

GameObject* PosterCollectPanel::shownPoster() const {
    if (!_postersGrid) return nullptr;
    for (GameObject* p : _postersGrid->children())
        if (p->activeSelf()) return p;
    return nullptr;
}

// Without a profile nothing counts as missing, so a random poster is shown and the result is 0.
// The unlock entry is not written here; the caller gets the id.
std::int32_t PosterCollectPanel::ShowPoster(PlayerDataManager* profile) {
    std::vector<std::int32_t> missing;
    if (profile)
        for (int id = kFirstPosterItem; id < kFirstPosterItem + kPosterCount; ++id)
            if (profile->GetItemUnlockData(id) == 0) missing.push_back(id);
    Random& random = engine().random();
    std::int32_t picked = 0;
    if (missing.empty()) {
        const int count = _postersGrid ? static_cast<int>(_postersGrid->children().size()) : 0;
        if (count > 0) showOnly(static_cast<std::size_t>(random.Range(0, count)));
    } else {
        picked = missing[static_cast<std::size_t>(random.Range(0, static_cast<int>(missing.size())))];
        // Id 153 becomes child 3, since the ids start at 150.
        showOnly(static_cast<std::size_t>(picked - kFirstPosterItem));
        // The profile is set here, because `missing` is filled only when there is one.
        profile->_newPoster = true;
    }
    for (GameObject* o : {_posterCollectPanel, _posterClaimButton})
        if (o) o->SetActive(true);
    slide(_posterPosters, {0, 0, 0});
    slide(_posterClaimButton, {0, -358, 0});
    return picked;
}

void PosterCollectPanel::ClaimPoster() {
    if (_clickSound.valid())
        if (auto* source = gameObject().GetComponent<AudioSource>()) source->PlayOneShot(_clickSound);
    slide(_posterPosters, {0, 2000, 0});
    slide(_posterClaimButton, {0, -2000, 0});
    // The session is told only after the slide, and is looked up at that moment, not when the
    // button is pressed.
    Invoke("AfterPosterClaimed", kSlide, [this] {
        if (_posterCollectPanel) _posterCollectPanel->SetActive(false);
        if (LevelSession* session = FindLevelSession(engine())) session->AfterPosterClaimed();
    });
}

TROVANIX_REGISTER_COMPONENT(PosterCollectPanel) {
    fields.add("_posterCollectPanel", &PosterCollectPanel::_posterCollectPanel);
    fields.add("_posterClaimButton", &PosterCollectPanel::_posterClaimButton);
    fields.add("_posterPosters", &PosterCollectPanel::_posterPosters);
    fields.add("_postersGrid", &PosterCollectPanel::_postersGrid);
    fields.add("_clickSound", &PosterCollectPanel::_clickSound);
}

TROVANIX_REGISTER_HANDLERS(PosterCollectPanel) {
    handlers.add("ClaimPoster", &PosterCollectPanel::ClaimPoster);
}

// ---- Poster ---------------------------------------------------------------------------------

void Poster::Lock() {
    if (_lockedState) _lockedState->SetActive(true);
    if (_unlockedState) _unlockedState->SetActive(false);
}

void Poster::Unlock() {
    if (_lockedState) _lockedState->SetActive(false);
    if (_unlockedState) _unlockedState->SetActive(true);
}

void Poster::ShowExclamation() {
    // Drops a hide still pending from HideExclamation, which would otherwise switch off the newly
    // shown mark within 0.5 s. The name must match the one given to Invoke there.
    CancelInvoke("HideExclamation");
    if (_exclamation) _exclamation->SetActive(true);
}

void Poster::HideExclamation() {
    Invoke("HideExclamation", 0.5, [this] {
        if (_exclamation) _exclamation->SetActive(false);
    });
}

TROVANIX_REGISTER_COMPONENT(Poster) {
    fields.add("_lockedState", &Poster::_lockedState);
    fields.add("_unlockedState", &Poster::_unlockedState);
    fields.add("_exclamation", &Poster::_exclamation);
}

}  // namespace trovanix
