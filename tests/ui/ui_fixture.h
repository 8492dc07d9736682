/*
 * Loads interface scenes and drives them with scripted touches. A test calls loadJson first, since
 * the lookups by name search the active scene; their results feed the point helper, which turns a
 * widget's screen rectangle into a touch position. Each touch helper changes the input and then
 * steps the engine once, so a test can check the outcome straight after the call.
 */
#pragma once
// Interface scenes from JSON text, and pointer helpers for them.

#include <gtest/gtest.h>

#include <string>

#include "platform/scene/Engine.h"
#include "platform/scene/SceneFile.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/Widget.h"
#include "support/TestEngine.h"

namespace trovanix::testing {

class UiTest : public ::testing::Test {
protected:
    TestEngine e;

    // Loads a scene from the text of a scene file under a name of its own.
    void loadJson(const std::string& text, const std::string& name = "ui") {
        e->registerSceneBuilder(name, [this, text, name](Scene& s) { SceneFileLoader(*e).loadText(s, text, name + ".json"); });
        e->LoadScene(name);
        e->Step(0.02);
    }
    GameObject& object(const std::string& name) {
        GameObject* o = e->activeScene()->find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    template <class W = Widget>
    W& widget(const std::string& name) {
        W* w = object(name).GetComponent<W>();
        EXPECT_NE(w, nullptr) << name;
        return *w;
    }
    // Fractions may leave 0 to 1: u = 1.5 gives a point half a width past the right edge.
    Vector2 at(const std::string& name, float u = 0.5f, float v = 0.5f) {
        const UIRect r = widget(name).screenRect();
        return {r.xMin + r.width() * u, r.yMin + r.height() * v};
    }
    void down(int finger, Vector2 p) {
        e->input().beginTouch(finger, p);
        e->Step(0.02);
    }
    void move(int finger, Vector2 p) {
        e->input().moveTouch(finger, p);
        e->Step(0.02);
    }
    void up(int finger) {
        e->input().endTouch(finger);
        e->Step(0.02);
    }
};

}  // namespace trovanix::testing
