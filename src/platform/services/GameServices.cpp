#include "platform/services/GameServices.h"

#include <array>
#include <stdexcept>

#include "platform/scene/Engine.h"
#include "platform/services/MainThreadQueue.h"

namespace trovanix {

namespace {
constexpr std::array<std::string_view, 4> kSignInStatusNames = {"Success", "Canceled", "NetworkError", "InternalError"};
}

std::string_view toString(SignInStatus status) {
    const auto i = static_cast<std::size_t>(status);
    return i < kSignInStatusNames.size() ? kSignInStatusNames[i] : "Unknown";
}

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
    queue_->post([this, status = faults.signInStatus, done = std::move(done)] {
        signedIn_ = status == SignInStatus::Success;
        if (done) done(status);
    });
}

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
