/*
 * Chooses the next target afresh on every step until the course ends, and gives each change of
 * target its own DrivingBot. step looks up the level manager first and returns released controls
 * until there is one; then it asks nextTarget and starts a stretch when the answer differs from
 * target_. The first empty answer creates rest_, which drives from then on, so the course is not
 * resumed. nearestLetter measures from the map of whichever bot is current.
 */
#include "bot/CheckpointCourse.h"

#include <algorithm>
#include <cmath>

#include "core/LevelIds.h"
#include "level/Checkpoint.h"
#include "level/Collectibles.h"
#include "level/LevelManager.h"
#include "level/Tutorial.h"
#include "platform/scene/Engine.h"

namespace trovanix::bot {

CourseDriver::CourseDriver(Engine& engine, std::function<void(const std::string&)> trace)
    : engine_(engine), trace_(std::move(trace)), idle_(engine) {}

// rest_ comes first because the last stretch_ is kept when the course ends; idle_ stands in until
// either exists and is never stepped here.
const DrivingBot& CourseDriver::bot() const {
    if (rest_) return *rest_;
    if (stretch_) return *stretch_;
    return idle_;
}

GameObject* CourseDriver::nearestLetter() {
    const auto wanted = [](const CollectibleObject* c) {
        return c && !c->_thisIsSafetyPoster && !c->_collected && c->gameObject().activeInHierarchy();
    };
    // The letter driven to stays the target until it is collected.
    if (target_)
        if (const auto* c = target_->GetComponent<CollectibleObject>(); wanted(c)) return target_;
    const LevelMap& map = bot().map();
    const Vector3 at = map.body ? map.body->transform().position() : Vector3{};
    GameObject* best = nullptr;
    float bestDistance = 0;
    for (CollectibleObject* c : engine_.FindObjectsOfType<CollectibleObject>()) {
        if (!wanted(c)) continue;
        const Vector3 p = c->transform().position();
        // Height is left out, so a letter high above counts by its floor distance; on a tie the
        // first one found stays.
        const float d = std::hypot(p.x - at.x, p.z - at.z);
        if (!best || d < bestDistance) best = &c->gameObject(), bestDistance = d;
    }
    return best;
}

GameObject* CourseDriver::nextTarget() {
    if (!lm_) return nullptr;
    if (lm_->_thisIsTraining) {
        const int i = lm_->_currentCheckpoint;
        // An index past the end means no checkpoint is left: with 5 of them, index 5 gives none,
        // and step takes that as the end of the course.
        if (i < 0 || i >= static_cast<int>(lm_->_Checkpoints.size()) || !lm_->_Checkpoints[static_cast<std::size_t>(i)])
            return nullptr;
        GameObject& next = lm_->_Checkpoints[static_cast<std::size_t>(i)]->gameObject();
        return next.activeInHierarchy() ? &next : nullptr;
    }
    if (lm_->_thisIsChallengesTrainingFork) return nearestLetter();
    for (tutorialElement* zone : zones_)
        if (!zone->entered() && zone->gameObject().activeInHierarchy()) return &zone->gameObject();
    return nullptr;
}

void CourseDriver::startStretch(GameObject* target) {
    target_ = target;
    goals_ = LevelGoals{};
    goals_.finish = target;
    stretch_ = std::make_unique<DrivingBot>(engine_);
    stretch_->trace = trace_;
    // goals_ is a member declared before stretch_, so the object behind this pointer outlives the
    // bot.
    stretch_->setGoals(&goals_);
    ++stretches_;
    if (trace_) trace_("course: stretch " + std::to_string(stretches_) + " to " + target->name());
}

ControlState CourseDriver::step(Steering steering) {
    if (!lm_) {
        lm_ = FindLevelManager(engine_);
        if (!lm_) return {};
        if (LevelKindOfScene(engine_.activeSceneName()) == LevelKind::Tutorial) {
            for (tutorialElement* zone : engine_.FindObjectsOfType<tutorialElement>(true))
                if (zone->_tutorialID != kTutorialEndZone) zones_.push_back(zone);
            // Zones that share an id keep the order in which they were found.
            std::stable_sort(zones_.begin(), zones_.end(),
                             [](const tutorialElement* a, const tutorialElement* b) { return a->_tutorialID < b->_tutorialID; });
        }
    }
    if (!rest_) {
        if (GameObject* target = nextTarget()) {
            if (target != target_ || !stretch_) startStretch(target);
            return stretch_->step(steering);
        }
        // The course is done: the level's own deliveries and finish.
        if (trace_ && stretches_ > 0) trace_("course: done after " + std::to_string(stretches_) + " stretches");
        rest_ = std::make_unique<DrivingBot>(engine_);
        rest_->trace = trace_;
    }
    return rest_->step(steering);
}

}  // namespace trovanix::bot
