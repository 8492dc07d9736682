#pragma once
// The bot's driver for levels that are a course to drive through before (or instead of) the
// deliveries: a driving-training level's checkpoints in order, a letters-training level's four
// letters (the nearest first), the tutorial's zones in the order of their ids. Each stretch is a
// fresh driving bot whose finish is the next object of the course, so it plans around the level as
// it stands; once the course is done a driving bot plays the rest of the level (its pallets, then
// the level's finish: for the tutorial its last zone). Levels without a course are played by that
// bot alone.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bot/ModeDrivers.h"

namespace trovanix {
class GameObject;
class LevelManager;
class tutorialElement;
}  // namespace trovanix

namespace trovanix::bot {

class CourseDriver final : public ModeDriver {
public:
    CourseDriver(Engine& engine, std::function<void(const std::string&)> trace);
    ControlState step(Steering steering) override;
    const DrivingBot& bot() const override;

    // The object the course asks for next; none once it is done (or the level has no course).
    GameObject* nextTarget();

private:
    void startStretch(GameObject* target);
    GameObject* nearestLetter();

    Engine& engine_;
    std::function<void(const std::string&)> trace_;
    LevelManager* lm_ = nullptr;
    std::vector<tutorialElement*> zones_;  // the tutorial's, by id (the last, 99, excluded)
    GameObject* target_ = nullptr;
    LevelGoals goals_;
    std::unique_ptr<DrivingBot> stretch_;  // to the current target
    std::unique_ptr<DrivingBot> rest_;     // the level after the course
    DrivingBot idle_;
    int stretches_ = 0;
};

}  // namespace trovanix::bot
