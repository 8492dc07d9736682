#pragma once
// A level scene (from a level layout, under any scene name, so that its kind follows from the
// name) with the real in-level interface beside it, the scripted physics backend and a profile
// set up by the test, driven on the engine's clock.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "level/LevelManager.h"
#include "level/level_rig.h"
#include "platform/physics/ScriptedPhysics.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneFile.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "session/UIManager.h"
#include "support/TestEngine.h"

namespace trovanix::testing {

struct SessionLevelOptions {
    std::string scene = "7";
    int levelId = 7;
    LevelLayout layout{};
    // Fields of the level manager's component in the scene file ({"_thisIsTraining": true}).
    nlohmann::json managerFields = nlohmann::json::object();
    std::function<void(PlayerDataManager&)> profile;
    // More objects of the level scene.
    nlohmann::json extraObjects = nlohmann::json::array();
};

class SessionLevel {
public:
    explicit SessionLevel(SessionLevelOptions options = {}) : options_(std::move(options)) {
        auto world = std::make_unique<ScriptedPhysicsWorld>();
        physics = world.get();
        e->setPhysics(std::move(world));
        profile = PlayerDataManager::Instance(*e);
        profile->SetLevelId(options_.levelId);
        if (options_.profile) options_.profile(*profile);
        scene_ = MakeLevelScene(options_.layout);
        for (auto& o : scene_["objects"])
            if (o["name"] == "LevelManager")
                for (auto& [k, v] : options_.managerFields.items()) o["components"][0][k] = v;
        for (const auto& o : options_.extraObjects) scene_["objects"].push_back(o);
        e->registerSceneBuilder(options_.scene,
                                [this](Scene& s) { SceneFileLoader(*e).loadText(s, scene_.dump(), options_.scene + ".json"); });
        // The menu stands empty: these tests end where the menu takes over.
        e->registerSceneBuilder("mainMenu", [](Scene& s) { s.CreateObject("Menu"); });
        load();
    }

    TestEngine e;
    ScriptedPhysicsWorld* physics = nullptr;
    PlayerDataManager* profile = nullptr;
    UIManager* ui = nullptr;

    void load() {
        e->LoadScene(options_.scene);
        refresh();
        run(0.01);
    }
    // The controller of the scene now loaded (a restart makes a new one).
    void refresh() { ui = UIManager::Instance(*e); }

    void run(double seconds, double frame = 0.01) { e->Advance(seconds, frame); }

    GameObject& object(const std::string& name) {
        for (Scene* s : e->loadedScenes())
            if (GameObject* o = s->find(name)) return *o;
        throw std::runtime_error("no object " + name);
    }
    bool shown(const std::string& name) { return object(name).activeInHierarchy(); }
    std::string text(const std::string& name) { return object(name).GetComponent<Label>()->text; }
    Color colour(const std::string& name) { return object(name).GetComponent<Widget>()->color; }
    // A tap on a button where it is on screen (pressed in one frame, released in the next).
    void click(const std::string& name) {
        Button* b = object(name).GetComponent<Button>();
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->visible()) << name << " is not on screen";
        e->input().beginTouch(9, b->screenCenter());
        e->Step(0.01);
        e->input().endTouch(9);
        e->Step(0.01);
    }
    void closeStartPopup(const std::string& button = "StartButton") {
        click(button);
        ASSERT_FALSE(ui->controls().locked());
    }
    // A finger on the forward pedal for a frame: the first touch of a driving control.
    void touchPedal() {
        const UIRect r = object("ForwardPedal").GetComponent<Widget>()->screenRect();
        e->input().beginTouch(5, r.center());
        run(0.01);
        e->input().endTouch(5);
        run(0.01);
    }
    LevelManager& manager() { return *object("LevelManager").GetComponent<LevelManager>(); }
    palletBase* pallet(int i) { return manager()._pallets.at(static_cast<std::size_t>(i)); }
    GameObject& point(int i) { return *manager()._palletsDeliveryLocations.at(static_cast<std::size_t>(i)); }
    // Banners now under the controller.
    int bannerCount() {
        int n = 0;
        for (GameObject* c : ui->gameObject().children())
            if (c->name() == "ChallengePopupTemplate") ++n;
        return n;
    }
    std::string bannerName(GameObject& banner) {
        GameObject* centred = banner.findChild("Name");
        GameObject* above = banner.findChild("NameAbove");
        return (centred && centred->activeSelf() ? centred : above)->GetComponent<Label>()->text;
    }
    void expectNoErrors() {
        for (const LogEntry& entry : e.logSink->entries()) EXPECT_NE(entry.level, LogLevel::Error) << entry.text;
    }

private:
    SessionLevelOptions options_;
    nlohmann::json scene_;
};

}  // namespace trovanix::testing
