#include "platform/services/GameServices.h"

namespace trovanix {

void GameServices::ReportProgress(const std::string& achievementId, double progress,
                                  const std::function<void(bool)>& done) {
    achievements_.push_back({achievementId, progress});
    if (done) done(signedIn_);
}

void GameServices::ReportScore(std::int64_t score, const std::string& leaderboard,
                               const std::function<void(bool)>& done) {
    scores_.push_back({leaderboard, score});
    if (done) done(signedIn_);
}

}  // namespace trovanix
