#pragma once
// A career-style level scene (pallets, delivery points, level manager) with the real in-level
// interface beside it, on a profile set up for one level id and difficulty; the level end is driven
// through the controller's own operations and the summary runs on the engine's clock.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/Settings.h"
#include "level/level_rig.h"
#include "platform/audio/Audio.h"
#include "platform/physics/ScriptedPhysics.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneFile.h"
#include "platform/services/GameServices.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "session/UIManager.h"
#include "support/TestEngine.h"

namespace trovanix::testing {

class ScoringLevelTest : public ::testing::Test {
protected:
    TestEngine e;
    PlayerDataManager* profile = nullptr;
    UIManager* ui = nullptr;

    void SetUp() override {
        e->setPhysics(std::make_unique<ScriptedPhysicsWorld>());
        profile = PlayerDataManager::Instance(*e);
    }

    // Loads the level scene `scene` as level `levelId` on the difficulty, with `pallets` to deliver.
    void load(const std::string& scene, int levelId, Difficulty difficulty, int pallets, float hardTime = 15) {
        profile->SetLevelId(levelId);
        profile->ChangePlayerSettings(settings::kDifficulty, static_cast<int>(difficulty));
        LevelLayout layout;
        layout.pallets = pallets;
        layout.finishInTimeHard = hardTime;
        const nlohmann::json file = MakeLevelScene(layout);
        e->registerSceneBuilder(scene, [this, file, scene](Scene& s) { SceneFileLoader(*e).loadText(s, file.dump(), scene + ".json"); });
        e->LoadScene(scene);
        ui = UIManager::Instance(*e);
        ASSERT_NE(ui, nullptr);
        e->Step(0.02);  // every Start: the start popup is filled
    }

    // The run as the level reports it.
    void deliver(int n) {
        for (int i = 0; i < n; ++i) ui->RegisterPalletDelivery();
    }
    void crash(int n) {
        for (int i = 0; i < n; ++i) ui->flow().TimePenaltyOnCollision(nullptr, 0);
    }
    void collect(const std::string& letters) {
        for (char c : letters) ui->CollectLetters(std::string(1, c));
    }

    // Ends the level and runs its summary to the end on the engine clock; false when it did not end.
    bool finishLevel(double maxSeconds = 10) {
        ui->AdBeforeSummary();
        return e->AdvanceUntil([this] { return ui->summaries().figures().finished; }, maxSeconds);
    }

    GameObject& object(const std::string& name) {
        GameObject* o = e->findScene("Ingame_UI")->find(name);
        if (!o) throw std::runtime_error("no object " + name);
        return *o;
    }
    Label& label(const std::string& name) { return *object(name).GetComponent<Label>(); }
    std::string text(const std::string& name) { return label(name).text; }
    std::string sprite(const std::string& name) { return object(name).GetComponent<Sprite>()->spriteName; }

    void signIn() { e->services().getOrCreate<GameServices>().setSignedIn(true); }
};

}  // namespace trovanix::testing
