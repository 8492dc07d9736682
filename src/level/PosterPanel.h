#pragma once
// The safety posters: the in-level panel that shows the poster a level's poster gives (its grid
// holds the 42 posters in id order, items 150 to 191 of the profile's unlock table) and the poster
// tile of the poster collection.

#include <cstdint>

#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"

namespace trovanix {

class PlayerDataManager;

inline constexpr int kFirstPosterItem = 150;
inline constexpr int kPosterCount = 42;

class PosterCollectPanel : public Component {
    TROVANIX_COMPONENT(PosterCollectPanel)
public:
    GameObject* _posterCollectPanel = nullptr;  // shown while a poster is on screen
    GameObject* _posterClaimButton = nullptr;
    GameObject* _posterPosters = nullptr;       // what slides in: the posters
    GameObject* _postersGrid = nullptr;         // the 42 posters in id order
    AudioClip _clickSound;

    void ValidateConfiguration() const override;

    // Shows a poster the profile does not have yet, picked at random, and slides the panel in;
    // the poster's item id, or 0 when every poster is had already (a random one is shown then).
    std::int32_t ShowPoster(PlayerDataManager* profile);
    // The claim button: the panel slides out and, 0.3 s later, goes and hands the level back.
    void ClaimPoster();
    // The poster shown now (child of the grid), or none.
    GameObject* shownPoster() const;

private:
    void showOnly(std::size_t child);
};

// A tile of the poster collection.
class Poster : public Component {
    TROVANIX_COMPONENT(Poster)
public:
    GameObject* _lockedState = nullptr;
    GameObject* _unlockedState = nullptr;
    GameObject* _exclamation = nullptr;

    void Lock();
    void Unlock();
    void ShowExclamation();
    // Hides the exclamation mark 0.5 s later.
    void HideExclamation();
};

}  // namespace trovanix
