#pragma once
// The real "mainMenu" scene in a test engine, and a finger that presses its buttons where they are
// on screen.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "menu/mainMenuManager.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "support/TestEngine.h"

namespace trovanix::testing {

class MenuTest : public ::testing::Test {
protected:
    TestEngine e;
    mainMenuManager* menu = nullptr;

    PlayerDataManager& profile() { return *PlayerDataManager::Instance(*e); }

    // An existing player (not the first start) coming back with a return target.
    void enterMenu(int returnTarget = 0) {
        PlayerDataManager& p = profile();
        p.RemoveJustCreatedSaveFlag();
        p._goToLevelSelection = returnTarget;
        loadMenu();
    }
    // Loads the menu and runs it until its start flow has opened a screen (or the tutorial).
    void loadMenu() {
        e->LoadScene("mainMenu");
        menu = e->FindObjectOfType<mainMenuManager>();
        ASSERT_NE(menu, nullptr);
        const bool started = e->AdvanceUntil(
            [&] {
                auto* m = e->FindObjectOfType<mainMenuManager>();
                return !m || m->startFlow().menuFlowStarted() || m->startFlow().tutorialStarted();
            },
            10.0, 0.02);
        ASSERT_TRUE(started);
        menu = e->FindObjectOfType<mainMenuManager>();
    }
    GameObject& object(const std::string& path) {
        GameObject* root = e->Find("UI Root");
        GameObject* o = root ? root->findChild(path) : nullptr;
        if (!o) ADD_FAILURE() << "no object UI Root/" << path;
        return o ? *o : *root;
    }
    bool shown(const std::string& path) { return object(path).activeInHierarchy(); }
    // Presses and releases a finger on the button at `path`; it must be shown and on top there.
    void press(const std::string& path) {
        GameObject& o = object(path);
        Button* b = o.GetComponent<Button>();
        ASSERT_NE(b, nullptr) << path;
        ASSERT_TRUE(b->visible()) << path << " is not shown";
        const Vector2 at = b->screenCenter();
        Widget* top = UISystem::of(*e).hitTest(at);
        ASSERT_EQ(top, b) << path << " is covered by " << (top ? top->gameObject().path() : std::string("nothing"));
        e->input().beginTouch(7, at);
        e->Step(0.02);
        e->input().endTouch(7);
        e->Step(0.02);
    }
    // A finger down and up at a screen point, whatever is there.
    void tapAt(Vector2 at) {
        e->input().beginTouch(7, at);
        e->Step(0.02);
        e->input().endTouch(7);
        e->Step(0.02);
    }
    // Log lines that begin with `prefix`.
    std::size_t logged(std::string_view prefix) const {
        std::size_t n = 0;
        for (const auto& entry : e.logSink->entries()) n += entry.text.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    void run(double seconds) { e->Advance(seconds, 0.02); }
    std::string screen() { return menu->screens().currentScreenName(); }
    std::string text(const std::string& path) {
        Label* l = object(path).GetComponent<Label>();
        return l ? l->text : std::string("<no label>");
    }
};

}  // namespace trovanix::testing
