#pragma once
// The game-services client as the profile uses it: the local user's sign-in state, achievement
// progress and leaderboard scores. The local implementation keeps every report so that tests and
// tools can see what the game sent; whether the user is signed in is a setting.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace trovanix {

class GameServices {
public:
    struct AchievementReport {
        std::string id;
        double progress;
    };
    struct ScoreReport {
        std::string leaderboard;
        std::int64_t score;
    };

    virtual ~GameServices() = default;

    virtual bool localUserAuthenticated() const { return signedIn_; }
    void setSignedIn(bool signedIn) { signedIn_ = signedIn; }

    // Completion callbacks get true on success.
    virtual void ReportProgress(const std::string& achievementId, double progress,
                                const std::function<void(bool)>& done);
    virtual void ReportScore(std::int64_t score, const std::string& leaderboard,
                             const std::function<void(bool)>& done);

    const std::vector<AchievementReport>& achievementReports() const { return achievements_; }
    const std::vector<ScoreReport>& scoreReports() const { return scores_; }

private:
    bool signedIn_ = false;
    std::vector<AchievementReport> achievements_;
    std::vector<ScoreReport> scores_;
};

}  // namespace trovanix
