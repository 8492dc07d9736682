#pragma once
// A level scene written as a scene file, loaded with a recording session beside it and the
// scripted physics backend, driven on the engine's clock.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "level/LevelSession.h"
#include "platform/physics/ScriptedPhysics.h"
#include "platform/scene/Engine.h"
#include "profile/PlayerDataManager.h"
#include "support/TestEngine.h"

namespace trovanix {
class Collider;
class LevelManager;
class paletaDolna;
class palletBase;
class Rigidbody;
}  // namespace trovanix

namespace trovanix::testing {

// Stands in for the in-level controller: records what the level asks of it.
class RecordingSession : public Component, public LevelSession {
    TROVANIX_COMPONENT(RecordingSession)
public:
    int delivered = 0;  // the delivered count as the session keeps it
    GameObject* arrowTarget = nullptr;
    std::vector<std::string> popups;
    std::vector<GameObject*> ticks;
    int summaries = 0;
    int boxPanels = 0;
    int checkpointSounds = 0;
    std::vector<GameObject*> survivalFailures;
    std::vector<GameObject*> dropEffects;
    std::vector<GameObject*> crashes;  // the anchors of the crashes counted
    float penalties = 0;
    std::vector<GameObject*> rodeoFailures;
    std::string letters;  // in the order collected
    int postersFound = 0;
    int postersClaimed = 0;
    std::vector<float> snowballSizes;
    int nutcrackers = 0;
    int bowlingFinishes = 0;

    void SetDirectionalArrowTarget(GameObject* target) override { arrowTarget = target; }
    void RegisterPalletDelivery() override { ++delivered; }
    void UnregisterPalletDelivery() override { --delivered; }
    void RegisterCheckpointCollection() override { ++delivered; }
    void PlayCheckpointCollectSound() override { ++checkpointSounds; }
    void ShowChallengeCompletedPopup(const std::string& text, std::string_view, const std::string&, bool) override {
        popups.push_back(text);
    }
    void ShowTickAfterPalletDelivered(GameObject& anchor) override { ticks.push_back(&anchor); }
    void AdBeforeSummary() override { ++summaries; }
    void ShowBoxCollectPanel() override { ++boxPanels; }
    void FailSurvivalMode(GameObject& pallet) override { survivalFailures.push_back(&pallet); }
    void PlayPalletDropFX(GameObject& pallet) override { dropEffects.push_back(&pallet); }
    void TimePenaltyOnCollision(GameObject* anchor, float penalty) override {
        crashes.push_back(anchor);
        penalties += penalty;
    }
    void FailRodeoMode(GameObject& culprit) override { rodeoFailures.push_back(&culprit); }
    void CollectLetters(const std::string& letter) override { letters += letter; }
    void CompletePostersChallenge() override { ++postersFound; }
    void AfterPosterClaimed() override { ++postersClaimed; }
    void SetSnowballSize(float size) override { snowballSizes.push_back(size); }
    void CompleteNutcrackersChallenge() override { ++nutcrackers; }
    void FinishBowlingMode() override { ++bowlingFinishes; }
    // The tutorial's calls, in order: "popup 4", "controls 0", "outline 1", "camera".
    std::vector<std::string> tutorialCalls;
    void ShowPopup(int id) override { tutorialCalls.push_back("popup " + std::to_string(id)); }
    void EnableControls(int group) override { tutorialCalls.push_back("controls " + std::to_string(group)); }
    void ShowControlOutline(int index) override { tutorialCalls.push_back("outline " + std::to_string(index)); }
    void UnlockCamera() override { tutorialCalls.push_back("camera"); }
};

struct LevelLayout {
    int pallets = 2;
    int markers = -1;  // -1: one per pallet
    int points = -1;   // -1: one per pallet
    bool reversed = false;
    bool finish = true;
    int checkpoints = 0;  // > 0: a driving-training course
    bool lootbox = false;
    bool difficultyGroups = false;  // an Easy-only and a Hard-only obstacle
    float finishInTimeHard = 15;
    bool survival = false;
};

// The scene file of such a level.
nlohmann::json MakeLevelScene(const LevelLayout& layout);

class LevelRig {
public:
    // Registers the scene as level "7", sets the profile up, loads it; `load` false leaves the loading to the test.
    explicit LevelRig(const LevelLayout& layout, const std::function<void(PlayerDataManager&)>& setup = {},
                      bool load = true);
    explicit LevelRig(const nlohmann::json& scene, const std::function<void(PlayerDataManager&)>& setup = {},
                      bool load = true);

    std::unique_ptr<TestEngine> test;
    ScriptedPhysicsWorld* physics = nullptr;
    PlayerDataManager* profile = nullptr;

    Engine& engine() { return *test->engine; }
    CapturingSink& log() { return *test->logSink; }
    void load();
    // Frames of 10 ms on the engine's clock.
    void run(double seconds) { engine().Advance(seconds, 0.01); }

    RecordingSession& session();
    LevelManager& manager();
    GameObject& object(const std::string& path);
    template <class T>
    T& component(const std::string& path) {
        T* c = object(path).template GetComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + path);
        return *c;
    }

    GameObject& pallet(int i) { return object("Pallets/Pallet" + std::to_string(i)); }
    palletBase& palletOf(int i);
    paletaDolna& body(int i);
    Rigidbody& bodyRb(int i);
    Collider& bodyCollider(int i);
    Collider& probe(int i);
    GameObject& marker(int i) { return *markers_.at(static_cast<std::size_t>(i)); }
    GameObject& point(int i) { return object("DeliveryPoints/Point" + std::to_string(i)); }
    Collider& pointTrigger(int i);
    Collider& forkliftBody();
    Collider& forks();
    Collider& finishProbe();
    Collider& floor();

    // The forklift's forks slide in and its body touches the pallet (as when lifting starts).
    void engage(int i);
    // Engage, raise the pallet 10 cm and hold it until it counts as picked up.
    void pickUp(int i);
    // Lower the pallet onto the floor (or into a delivery point's volume) and back off.
    void setDown(int i, int onPoint = -1);
    // Lift the pallet from wherever it stands and take its probe out of the point's volume.
    void takeOff(int i, int fromPoint);

private:
    std::vector<GameObject*> markers_;
    nlohmann::json scene_;
};

}  // namespace trovanix::testing
