/*
 * Answers sign-in, achievement and score calls from memory plus one small JSON file. For binds the
 * queue and loads the records, Activate comes next, and Authenticate then posts a completion that
 * settles signedIn_ on a later frame. That flag decides the rest: reports are listed in memory
 * either way, but records_ and its file take them in only while the user is signed in. Progress
 * and score callbacks run inside the call, whereas sign-in and top-score answers go through the
 * MainThreadQueue.
 */
#include "platform/services/GameServices.h"

#include <algorithm>
#include <array>
#include <fstream>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/scene/Engine.h"
#include "platform/storage/FileSystem.h"
#include "platform/services/MainThreadQueue.h"

namespace trovanix {

namespace {
// Indexed by the enum's value, so the order must match SignInStatus: 2 is "NetworkError".
constexpr std::array<std::string_view, 4> kSignInStatusNames = {"Success", "Canceled", "NetworkError", "InternalError"};
}

std::string_view toString(SignInStatus status) {
    // A negative value, such as -1, becomes a huge index here and fails the same bound check as
    // one past the end.
    const auto i = static_cast<std::size_t>(status);
    return i < kSignInStatusNames.size() ? kSignInStatusNames[i] : "Unknown";
}

// The match is exact, case included; `out` keeps its earlier value when the name is unknown.
bool parseSignInStatus(std::string_view name, SignInStatus& out) {
    for (std::size_t i = 0; i < kSignInStatusNames.size(); ++i)
        if (kSignInStatusNames[i] == name) {
            out = static_cast<SignInStatus>(i);
            return true;
        }
    return false;
}

GameServices& GameServices::For(Engine& engine) {
    GameServices& services = engine.services().getOrCreate<GameServices>();
    // Skipped once a file is set, so later calls do not load over the records in memory. With no
    // data folder they stay in memory only.
    if (services.recordsFile_.empty() && !engine.options().dataDir.empty())
        services.useRecordsFile(engine, engine.options().dataDir / kRecordsFileName);
    services.bindCompletions(MainThreadQueue::For(engine));
    return services;
}

void GameServices::Activate() {
    if (!faults.activateThrows.empty()) throw std::runtime_error(faults.activateThrows);
    activated_ = true;
}

void GameServices::Authenticate(std::function<void(SignInStatus)> done) {
    if (!activated_) throw std::logic_error("the game-services client is not activated");
    if (!queue_) throw std::logic_error("the game-services client has no completion queue");
    if (!faults.signInThrows.empty()) throw std::runtime_error(faults.signInThrows);
    // The status is fixed at the call, while signedIn_ changes on delivery, before `done` runs, so
    // the callback already sees the new state. An ending other than Success also signs out a user
    // who was signed in.
    queue_->post([this, status = faults.signInStatus, done = std::move(done)] {
        signedIn_ = status == SignInStatus::Success;
        if (done) done(status);
    });
}

GameServices::Records GameServices::ReadRecords(const std::filesystem::path& file, std::string* problem) {
    Records r;
    std::string text;
    try {
        text = ReadRegularFile(file, kMaxContentFileSize);
    } catch (const FileMissingError&) {
        return r;
    } catch (const FileError& e) {
        if (problem) *problem = e.what();
        return r;
    }
    // Parsing runs without exceptions: broken text yields a discarded value, which is no object,
    // so the records come back empty and `problem` stays untouched.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object()) return r;
    if (auto a = doc.find("achievements"); a != doc.end() && a->is_array())
        for (const auto& id : *a)
            if (id.is_string()) r.achievements.push_back(id.get<std::string>());
    if (auto b = doc.find("best_scores"); b != doc.end() && b->is_object())
        for (auto it = b->begin(); it != b->end(); ++it)
            if (it->is_number_integer()) r.best.push_back({it.key(), it->get<std::int64_t>()});
    return r;
}

void GameServices::useRecordsFile(Engine& engine, std::filesystem::path file) {
    engine_ = &engine;
    recordsFile_ = std::move(file);
    if (recordsFile_.empty()) return;
    std::string problem;
    records_ = ReadRecords(recordsFile_, &problem);
    if (!problem.empty())
        engine.log().warning("Game services' records are unreadable (" + problem + "); starting without them");
}

void GameServices::saveRecords() const {
    if (recordsFile_.empty()) return;
    nlohmann::ordered_json doc;
    doc["achievements"] = records_.achievements;
    nlohmann::ordered_json best = nlohmann::ordered_json::object();
    for (const auto& s : records_.best) best[s.leaderboard] = s.score;
    doc["best_scores"] = best;
    // Replaced in one step through the engine's files: a killed run leaves the previous records whole.
    const std::string text = doc.dump(2) + '\n';
    // A failed write only logs: records_ keeps everything, and the next save writes the full set
    // again.
    try {
        engine_->files().writeAllBytesAtomic(recordsFile_, Bytes(text.begin(), text.end()));
    } catch (const FileError& e) {
        engine_->log().warning(std::string("Game services' records could not be saved: ") + e.what());
    }
}

void GameServices::ReportProgress(const std::string& achievementId, double progress,
                                  const std::function<void(bool)>& done) {
    achievements_.push_back({achievementId, progress});
    // Signed in, reports of 40, 100 and 100 add three entries above but one unlock and one save
    // here.
    if (signedIn_ && progress >= 100 &&
        std::find(records_.achievements.begin(), records_.achievements.end(), achievementId) == records_.achievements.end()) {
        records_.achievements.push_back(achievementId);
        saveRecords();
    }
    if (done) done(signedIn_);
}

void GameServices::ReportScore(std::int64_t score, const std::string& leaderboard,
                               const std::function<void(bool)>& done) {
    scores_.push_back({leaderboard, score});
    if (signedIn_) {
        auto it = std::find_if(records_.best.begin(), records_.best.end(),
                               [&](const ScoreReport& r) { return r.leaderboard == leaderboard; });
        // With a best of 500, a report of 300 changes nothing and 700 replaces it; a first score
        // is kept whatever its value.
        if (it == records_.best.end()) records_.best.push_back({leaderboard, score});
        else if (score > it->score) it->score = score;
        saveRecords();
    }
    if (done) done(signedIn_);
}

void GameServices::LoadTopScores(const std::string& leaderboard, int count,
                                 std::function<void(bool, std::vector<LeaderboardEntry>)> done) {
    if (!done) return;
    std::vector<LeaderboardEntry> rows;
    // The sign-in state and the rows are taken at the call, so a sign-out or a better score before
    // delivery does not alter the answer.
    const bool ok = signedIn_;
    if (ok && count > 0)
        for (const ScoreReport& best : records_.best)
            if (best.leaderboard == leaderboard) rows.push_back({1, localPlayerName, best.score, true});
    if (!queue_) throw std::logic_error("the game-services client has no completion queue");
    queue_->post([ok, rows = std::move(rows), done = std::move(done)]() mutable { done(ok, std::move(rows)); });
}

}  // namespace trovanix
