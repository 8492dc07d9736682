// Stand-ins for the challenges, scoring and summaries of the "Scoring" section of UIManager.h
// until that half lands (it replaces this file): they fill and record nothing, so an ordinary,
// Extreme or Zen summary shows its screen without figures.

#include "session/UIManager.h"

namespace trovanix {

void UIManager::UpdateLevelStartPopup() {}
void UIManager::UpdatePauseSummary() {}
void UIManager::UpdateChallenges() {}
void UIManager::UpdateSummaryBeforeShowing() {}
Routine UIManager::UpdatingSummaryScreen() { co_return; }
Routine UIManager::UpdatingSummaryScreenExtreme() { co_return; }
Routine UIManager::UpdatingSummaryScreenZen() { co_return; }

}  // namespace trovanix
