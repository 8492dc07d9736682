#pragma once
// The game-services client as the game uses it: activation, the local user and its sign-in,
// achievement progress and leaderboard scores. The local implementation keeps every report so that
// tests and tools can see what the game sent; how sign-in ends (and whether activation or the start
// of a sign-in throws) is a setting, `faults`. Sign-in completes on a later frame through the
// engine's MainThreadQueue. The saved-games part is SavedGames (SavedGames.h).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace trovanix {

class Engine;
class MainThreadQueue;

// How a sign-in ended; the value names are what callers report.
enum class SignInStatus : std::int32_t { Success = 0, Canceled = 1, NetworkError = 2, InternalError = 3 };
std::string_view toString(SignInStatus status);
bool parseSignInStatus(std::string_view name, SignInStatus& out);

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
    // One row of a leaderboard as the services rank it.
    struct LeaderboardEntry {
        int rank = 0;  // 1 for the best
        std::string player;
        std::int64_t score = 0;
        bool localPlayer = false;
    };
    // Failures a setting or a test chooses.
    struct Faults {
        std::string activateThrows;  // not empty: Activate throws with this message
        std::string signInThrows;    // not empty: starting a sign-in throws with this message
        SignInStatus signInStatus = SignInStatus::Success;  // how every sign-in ends
    };

    // The engine's client (the registered one, else a local one), bound to the engine's queue.
    static GameServices& For(Engine& engine);

    virtual ~GameServices() = default;

    Faults faults;

    // Makes this client the active one; afterwards there is a local user (signed out at first).
    virtual void Activate();
    bool activated() const { return activated_; }
    bool hasLocalUser() const { return activated_; }
    virtual bool localUserAuthenticated() const { return signedIn_; }
    void setSignedIn(bool signedIn) { signedIn_ = signedIn; }

    // Signs the local user in; `done` gets the status on a later frame. Throws when the client is
    // not activated or not bound to a queue.
    virtual void Authenticate(std::function<void(SignInStatus)> done);

    // Completion callbacks get true on success.
    virtual void ReportProgress(const std::string& achievementId, double progress,
                                const std::function<void(bool)>& done);
    virtual void ReportScore(std::int64_t score, const std::string& leaderboard,
                             const std::function<void(bool)>& done);

    // The best `count` scores of a leaderboard, best first; `done` gets them on a later frame, with
    // false (and none) while the local user is not signed in. The local services know the local
    // user's best score only, so they answer with that one row.
    virtual void LoadTopScores(const std::string& leaderboard, int count,
                               std::function<void(bool, std::vector<LeaderboardEntry>)> done);
    // The local user's name as the services show it.
    std::string localPlayerName = "Player";

    const std::vector<AchievementReport>& achievementReports() const { return achievements_; }

    // What the local game services keep for the account: achievements unlocked (reported at
    // 100 %) and the best score of each leaderboard, in the file "game_services.json" of the
    // data folder, so that they outlive the run.
    struct Records {
        std::vector<std::string> achievements;  // in the order first unlocked
        std::vector<ScoreReport> best;          // one per leaderboard
    };
    static constexpr const char* kRecordsFileName = "game_services.json";
    // No file: no records. A file that cannot be read gives none either, and says why in `problem`.
    static Records ReadRecords(const std::filesystem::path& file, std::string* problem = nullptr);
    // Keeps the records in `file` from now on (loading what it holds), written through the
    // engine's files; empty: memory only.
    void useRecordsFile(Engine& engine, std::filesystem::path file);
    const Records& records() const { return records_; }
    const std::vector<ScoreReport>& scoreReports() const { return scores_; }

    void bindCompletions(MainThreadQueue& queue) { queue_ = &queue; }

private:
    bool activated_ = false;
    bool signedIn_ = false;
    MainThreadQueue* queue_ = nullptr;
    std::vector<AchievementReport> achievements_;
    std::vector<ScoreReport> scores_;
    Records records_;
    std::filesystem::path recordsFile_;
    Engine* engine_ = nullptr;  // whose files keep the records
    void saveRecords() const;
};

}  // namespace trovanix
