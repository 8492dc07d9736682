// What the window tells the game about itself: its shape when the menu is made (a 4:3 window gets
// the fit-to-width layout), focus lost and gained (a summary counting up jumps to its end), and a
// quit the game asks for (the program's run ends).

#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include "Window.h"
#include "desktop_rig.h"
#include "menu/mainMenuManager.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UIRoot.h"
#include "session/UIManager.h"

namespace trovanix::testing {

namespace {

void pushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}

const UIRoot* menuRoot(DesktopRig& rig) {
    GameObject* root = rig.engine().Find("UI Root");
    return root ? root->GetComponent<UIRoot>() : nullptr;
}

}  // namespace

TEST(DesktopWindowEvents, AFourByThreeWindowGetsTheMenusFitToWidthLayout) {
    for (const auto& [width, height, fitWidth] : {std::tuple{1024, 768, true}, std::tuple{1280, 720, false}}) {
        DesktopRig rig("", "player", width, height);
        ASSERT_TRUE(rig.framesUntil([&] { return rig.engine().activeSceneName() == "0"; }, 200));  // a first start
        rig.restart();
        ASSERT_TRUE(rig.framesUntil([&] { return menuRoot(rig) != nullptr; }, 200));
        EXPECT_EQ(menuRoot(rig)->fitWidth, fitWidth) << width << "x" << height;
        EXPECT_NE(menuRoot(rig)->fitHeight, fitWidth);
    }
}

TEST(DesktopWindowEvents, LosingAndRegainingFocusSkipsASummarysCountUp) {
    DesktopRig rig("1");
    rig.frames(5);
    UIManager* ui = UIManager::Instance(rig.engine());
    ASSERT_NE(ui, nullptr);
    ui->AdBeforeSummary();
    rig.frames(5);
    ASSERT_TRUE(ui->summaries().updating());
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    rig.frames(2);
    EXPECT_TRUE(ui->summaries().updating());
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    rig.frames(2);
    EXPECT_FALSE(ui->summaries().updating());
    EXPECT_TRUE(ui->summaries().figures().finished);
}

TEST(DesktopWindowEvents, AQuitTheGameAsksForEndsTheRun) {
    DesktopRig rig("1");
    rig.frames(3);
    EXPECT_TRUE(rig.app().frame(0.02));
    UIManager::Instance(rig.engine())->shortcuts().QuitApplication();
    EXPECT_FALSE(rig.app().frame(0.02)) << "the frame after the request is the last";
}

}  // namespace trovanix::testing

namespace trovanix::testing {

TEST(DesktopWindowEvents, TheAntiAliasingSettingTurnsTheWindowsSamplesOnAndOff) {
    desktop::WindowOptions o;
    o.width = 320;
    o.height = 200;
    o.samples = 2;
    desktop::Window window(o);
    ASSERT_GE(window.samples(), 2) << "software OpenGL makes multisampled contexts (with at least the samples asked)";
    window.setMultisampling(true);
    EXPECT_TRUE(glIsEnabled(GL_MULTISAMPLE));
    window.setMultisampling(false);
    EXPECT_FALSE(glIsEnabled(GL_MULTISAMPLE));
}

}  // namespace trovanix::testing
