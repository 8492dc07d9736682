// The window program plays level 1 as a person would: events pushed into SDL's queue, frames
// drawn on the offscreen driver, what happens read from the engine.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "InputBridge.h"
#include "SceneRenderer.h"
#include "Window.h"
#include "desktop_rig.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "profile/PlayerDataManager.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/Widget.h"

namespace trovanix::testing {

namespace {

Transform& body(DesktopRig& rig) {
    GameObject* b = rig.engine().Find("Forklift/Body");
    if (!b) throw std::runtime_error("no forklift body");
    return b->transform();
}

// Metres the body moved along where it faced at the start.
struct Odometer {
    Vector3 from, facing;
    explicit Odometer(const Transform& t) : from(t.position()), facing(t.forward()) {}
    float along(const Transform& t) const { return Vector3::dot(t.position() - from, facing); }
};

void holdFor(DesktopRig& rig, SDL_Scancode key, int frames) {
    rig.key(key, true);
    rig.frames(frames);
    rig.key(key, false);
    rig.frames(1);
}

}  // namespace

TEST(DesktopPlay, ClickOnTheStartPopupsButtonUnlocksTheControls) {
    DesktopRig rig("1");
    ASSERT_TRUE(rig.framesUntil([&] { return rig.active("StartButton"); }, 200));
    rig.frames(5);

    // While the popup is up the pedals are behind its blocker: the keys move nothing.
    Odometer locked(body(rig));
    holdFor(rig, SDL_SCANCODE_W, 40);
    EXPECT_LT(std::fabs(locked.along(body(rig))), 0.05f);
    EXPECT_FALSE(rig.app().input().driving());

    // Press and release arrive within one frame: the click still lands.
    rig.click(rig.centreOf("StartButton"));
    ASSERT_TRUE(rig.framesUntil([&] { return !rig.active("LevelStartPopup"); }, 200));
    ASSERT_TRUE(rig.framesUntil([&] { return rig.app().input().driving(); }, 100));

    Odometer drive(body(rig));
    holdFor(rig, SDL_SCANCODE_W, 120);
    EXPECT_GT(drive.along(body(rig)), 1.0f) << "held W after the popup closed";
}

TEST(DesktopPlay, KeyboardAloneStartsTheLevelDrivesSteersAndReverses) {
    DesktopRig rig("1");
    ASSERT_TRUE(rig.framesUntil([&] { return rig.active("StartButton"); }, 200));
    rig.frames(5);
    rig.tapKey(SDL_SCANCODE_RETURN);  // the popup's only button, the green one
    ASSERT_TRUE(rig.framesUntil([&] { return rig.app().input().driving(); }, 300));

    Odometer forward(body(rig));
    holdFor(rig, SDL_SCANCODE_UP, 100);
    const float ahead = forward.along(body(rig));
    EXPECT_GT(ahead, 1.0f);

    // Turning right while driving: the heading swings clockwise seen from above (+y turn).
    const float yawBefore = body(rig).eulerAngles().y;
    rig.key(SDL_SCANCODE_D, true);
    holdFor(rig, SDL_SCANCODE_W, 100);
    rig.key(SDL_SCANCODE_D, false);
    float turned = body(rig).eulerAngles().y - yawBefore;
    if (turned < -180) turned += 360;
    if (turned > 180) turned -= 360;
    EXPECT_GT(turned, 10.0f);

    // Stop, then the reverse pedal backs it up.
    holdFor(rig, SDL_SCANCODE_S, 60);
    rig.frames(60);
    Odometer back(body(rig));
    holdFor(rig, SDL_SCANCODE_S, 100);
    EXPECT_LT(back.along(body(rig)), -0.5f);
}

TEST(DesktopPlay, EscapePausesTheLevelAndResumesIt) {
    DesktopRig rig("1");
    ASSERT_TRUE(rig.framesUntil([&] { return rig.active("StartButton"); }, 200));
    rig.frames(5);
    rig.tapKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(rig.framesUntil([&] { return rig.app().input().driving(); }, 300));
    rig.frames(30);
    rig.tapKey(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(rig.framesUntil([&] { return rig.active("PauseWidget"); }, 100));
    rig.frames(10);
    EXPECT_EQ(rig.engine().time().timeScale(), 0.0f);
    EXPECT_FALSE(rig.app().input().driving()) << "the pause screen takes the keys";
    rig.tapKey(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(rig.framesUntil([&] { return !rig.active("PauseWidget"); }, 100));
    rig.frames(10);
    EXPECT_GT(rig.engine().time().timeScale(), 0.0f);
}

TEST(DesktopPlay, ScreenshotOfLevelOneShowsTheForkliftWhereTheCameraSaysAndTheInterface) {
    DesktopRig rig("1");
    ASSERT_TRUE(rig.framesUntil([&] { return rig.active("StartButton"); }, 200));
    rig.click(rig.centreOf("StartButton"));
    ASSERT_TRUE(rig.framesUntil([&] { return rig.app().input().driving(); }, 300));
    holdFor(rig, SDL_SCANCODE_W, 40);
    // The objective's banner slides away first.
    rig.frames(300);

    desktop::Window& w = rig.app().window();
    const std::vector<std::uint8_t> px = w.readPixels();
    const std::string file = std::string(TROVANIX_TEST_BINARY_DIR) + "/desktop_level1.png";
    desktop::WritePng(file, w.width(), w.height(), px);
    auto at = [&](int x, int yUp) {
        const std::size_t i = (static_cast<std::size_t>(w.height() - 1 - yUp) * w.width() + x) * 4;
        return std::array<int, 3>{px[i], px[i + 1], px[i + 2]};
    };
    auto yellow = [](std::array<int, 3> c) { return c[0] > 70 && c[1] > 45 && c[2] * 2 < c[1] && c[0] >= c[1]; };

    // Not blank: many colours.
    std::set<int> colours;
    for (int y = 0; y < w.height(); y += 7)
        for (int x = 0; x < w.width(); x += 7) {
            const auto c = at(x, y);
            colours.insert((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
        }
    EXPECT_GT(colours.size(), 40u);

    // The forklift's yellow body boxes, projected through the view being drawn: their
    // rectangle on screen is mostly yellow, and little of the rest of the screen is.
    const desktop::View& view = rig.app().scene().view();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    GameObject* b = rig.engine().Find("Forklift/Body");
    ASSERT_NE(b, nullptr);
    for (const BoxCollider* c : b->GetComponents<BoxCollider>()) {
        if (c->center.y > 1.5f || c->size.z < 0.3f) continue;  // the canopy and the mast are not yellow
        for (int k = 0; k < 8; ++k) {
            const Vector3 corner{c->center.x + c->size.x * ((k & 1) ? 0.5f : -0.5f), c->center.y + c->size.y * ((k & 2) ? 0.5f : -0.5f),
                                 c->center.z + c->size.z * ((k & 4) ? 0.5f : -0.5f)};
            const Vector3 s = view.worldToScreen(b->transform().TransformPoint(corner));
            ASSERT_GT(s.z, 0.0f);
            ASSERT_LT(s.z, 1.0f);
            x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
        }
    }
    // With a scene camera, the view drawn is that camera's: points land where it says.
    if (const Camera* cam = Camera::main(rig.engine())) {
        const Vector3 p = b->transform().position();
        EXPECT_NEAR(view.worldToScreen(p).x, cam->WorldToScreenPoint(p).x, 0.5f);
        EXPECT_NEAR(view.worldToScreen(p).y, cam->WorldToScreenPoint(p).y, 0.5f);
    }
    ASSERT_GT(x1 - x0, 20.0f);
    ASSERT_GT(x0, 0.0f);
    ASSERT_LT(x1, static_cast<float>(w.width()));
    int inside = 0, insideYellow = 0, outside = 0, outsideYellow = 0;
    for (int y = 0; y < w.height(); y += 3)
        for (int x = 0; x < w.width(); x += 3) {
            const bool in = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            const bool ye = yellow(at(x, y));
            (in ? inside : outside) += 1;
            (in ? insideYellow : outsideYellow) += ye ? 1 : 0;
        }
    EXPECT_GT(insideYellow, inside / 4) << "the forklift's rectangle " << x0 << ".." << x1 << " x " << y0 << ".." << y1;
    EXPECT_LT(outsideYellow, outside / 50);

    // The interface over it: the pause button's flat look where its widget is.
    const Vector2 pause = rig.centreOf("PauseButton");
    const auto c = at(static_cast<int>(pause.x) - 12, static_cast<int>(pause.y));
    EXPECT_GT(c[0], 200) << "the pause symbol is white";
}

TEST(DesktopPlay, WidgetsInAScrollViewShowOnlyInsideIt) {
    DesktopRig rig("", "player", 640, 360);
    // A returning player: the first start would go to the tutorial instead of the menu.
    PlayerDataManager::Instance(rig.engine())->RemoveJustCreatedSaveFlag();
    ASSERT_TRUE(rig.framesUntil([&] { return rig.engine().IsSceneLoaded("mainMenu"); }, 100));
    // The menu's loading screen covers everything until its start-up sync has ended.
    ASSERT_TRUE(rig.framesUntil(
        [&] {
            const GameObject* menu = rig.engine().Find("UI Root");
            const GameObject* loading = menu ? menu->findChild("_LoadingScreen") : nullptr;
            return loading && !loading->activeSelf();
        },
        200));
    GameObject& root = rig.engine().CreateObject("Test Root");
    root.AddComponent<UIRoot>();
    GameObject& view = rig.engine().CreateObject("View");
    view.setParent(&root, false);
    ScrollView& scroll = view.AddComponent<ScrollView>();
    scroll.width = scroll.height = 400;
    auto sprite = [&](const char* name, GameObject& parent, Vector3 at) -> Sprite& {
        GameObject& o = rig.engine().CreateObject(name);
        o.setParent(&parent, false);
        o.transform().setLocalPosition(at);
        Sprite& s = o.AddComponent<Sprite>();
        s.spriteName = "button_red";
        s.width = s.height = 300;
        s.depth = 5;
        return s;
    };
    const Sprite& hidden = sprite("Below", view, {0, -300, 0});     // in the view's content, mostly below it
    const Sprite& shown = sprite("Beside", root, {-700, -350, 0});  // not in a scroll view
    rig.frames(3);
    const desktop::Window& w = rig.app().window();
    const std::vector<std::uint8_t> px = w.readPixels();
    auto red = [&](Vector2 at) {
        const std::size_t i = (static_cast<std::size_t>(w.height() - 1 - static_cast<int>(at.y)) * w.width() +
                               static_cast<std::size_t>(at.x)) * 4;
        return px[i] > 150 && px[i + 1] < 100 && px[i + 2] < 100;
    };
    EXPECT_TRUE(red(shown.screenCenter()));
    EXPECT_FALSE(red(hidden.screenCenter())) << "clipped to the scroll view";
    EXPECT_TRUE(red(Vector2{hidden.screenCenter().x, hidden.screenRect().yMax - 3})) << "its part inside the view shows";
}

TEST(DesktopPlay, BootsToTheMainMenu) {
    DesktopRig rig("");
    EXPECT_TRUE(rig.framesUntil([&] { return rig.engine().IsSceneLoaded("mainMenu"); }, 100));
}

TEST(DesktopPlay, TheBotDriverPlaysTheLevelItself) {
    DesktopRig rig("1", "bot");
    rig.frames(10);
    Odometer start(body(rig));
    rig.frames(400);
    EXPECT_GT((body(rig).position() - start.from).magnitude(), 1.0f);
    EXPECT_FALSE(rig.active("LevelStartPopup"));
}

TEST(DesktopPlay, AfterTheBotsRunTheKeyboardAloneLeavesTheSummaryForTheMenu) {
    // A small window: the level is played to its summary, drawn all the way.
    DesktopRig rig("1", "bot", 320, 180);
    ASSERT_TRUE(rig.framesUntil([&] { return rig.app().botFinished(); }, 300 * 50));
    ASSERT_TRUE(rig.framesUntil([&] { return rig.active("SummaryContinueButton"); }, 500));
    rig.frames(20);
    // Tab walks the summary's buttons to Continue; Enter shows the rewards page, and Enter again
    // goes on to the menu.
    const Widget* next = rig.engine().Find("SummaryContinueButton")->GetComponent<Widget>();
    // It has slid in: a person sees it inside the window.
    const UIRect shownAt = next->screenRect();
    const Vector2 window = UISystem::of(rig.engine()).screenSize;
    EXPECT_TRUE(shownAt.xMin >= 0 && shownAt.yMin >= 0 && shownAt.xMax <= window.x && shownAt.yMax <= window.y)
        << shownAt.xMin << " " << shownAt.yMin << " " << shownAt.xMax << " " << shownAt.yMax;
    // Three stars the first time: the reward box over the summary comes first. Enter with nothing
    // focused presses its green button: open, then collect.
    for (const char* box : {"BoxCollectButton", "RandomRewardCollectButton"}) {
        if (!rig.active(box)) continue;
        rig.frames(30);
        rig.tapKey(SDL_SCANCODE_RETURN);
        rig.frames(40);
    }
    EXPECT_FALSE(rig.active("BoxCollectPanelBG")) << "the reward box was opened and collected by keys";
    for (int i = 0; i < 12 && rig.app().input().focused() != next; ++i) {
        rig.tapKey(SDL_SCANCODE_TAB);
        rig.frames(2);
    }
    ASSERT_EQ(rig.app().input().focused(), next) << "Tab reaches the summary's continue button";
    for (int i = 0; i < 4 && !rig.engine().IsSceneLoaded("mainMenu"); ++i) {
        rig.tapKey(SDL_SCANCODE_RETURN);
        rig.framesUntil([&] { return rig.engine().IsSceneLoaded("mainMenu"); }, 100);
    }
    EXPECT_TRUE(rig.engine().IsSceneLoaded("mainMenu"));
}

TEST(DesktopPlay, AGamepadAnswersThePopupsAndDrivesThroughTheGamepadScheme) {
    DesktopRig rig("1");
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr);
    // Released triggers rest at the axis minimum.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    auto press = [&](SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(pad, b, 1);
        rig.frames(2);
        SDL_JoystickSetVirtualButton(pad, b, 0);
        rig.frames(2);
    };
    ASSERT_TRUE(rig.framesUntil([&] { return rig.app().input().gamepadConnected() && rig.active("StartButton"); }, 200));
    EXPECT_TRUE(rig.engine().input().gamepad.connected);
    EXPECT_FLOAT_EQ(rig.engine().input().gamepad.rightTrigger, 0.0f);

    press(SDL_CONTROLLER_BUTTON_A);  // the start popup's button
    ASSERT_TRUE(rig.framesUntil([&] { return !rig.active("LevelStartPopup"); }, 200));
    // The level offers the gamepad scheme; A takes it.
    ASSERT_TRUE(rig.framesUntil([&] { return rig.active("GamepadYesButton"); }, 300));
    rig.frames(5);
    press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(rig.framesUntil([&] { return !rig.active("GamepadDetectedPopup"); }, 100));
    rig.frames(10);

    Odometer drive(body(rig));
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    rig.frames(120);
    EXPECT_NEAR(rig.engine().input().gamepad.rightTrigger, 1.0f, 1e-3f);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    rig.frames(1);
    EXPECT_GT(drive.along(body(rig)), 1.0f) << "the right trigger drives on the gamepad scheme";
    EXPECT_FALSE(rig.active("ForwardPedal")) << "the on-screen controls are hidden on the gamepad scheme";

    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
}

}  // namespace trovanix::testing

TEST(DesktopMenu, QuitThenYesClosesTheWindowWithStatusZero) {
    trovanix::testing::DesktopRig rig("");
    // A returning player: the first start opens the tutorial, the next the menu.
    ASSERT_TRUE(rig.framesUntil([&] { return rig.engine().IsSceneLoaded("0"); }, 600));
    rig.frames(10);
    rig.restart();
    ASSERT_TRUE(rig.framesUntil([&] { return rig.active("Button_Quit"); }, 600));
    rig.frames(60);
    rig.click(rig.centreOf("Button_Quit"));
    ASSERT_TRUE(rig.framesUntil([&] { return rig.active("UI Root/AreYouSureQuestionScreen/Button_No"); }, 60));
    rig.frames(30);
    // No keeps the game running.
    rig.click(rig.centreOf("UI Root/AreYouSureQuestionScreen/Button_No"));
    rig.frames(10);
    EXPECT_FALSE(rig.engine().quitRequested());
    EXPECT_TRUE(rig.app().frame(0.02));
    rig.click(rig.centreOf("Button_Quit"));
    rig.frames(30);
    rig.click(rig.centreOf("UI Root/AreYouSureQuestionScreen/Button_Yes"));
    // The frame that takes the click is the last one; the program's run then ends with status 0.
    bool running = true;
    for (int i = 0; i < 10 && running; ++i) running = rig.app().frame(0.02);
    EXPECT_FALSE(running);
    EXPECT_TRUE(rig.engine().quitRequested());
    EXPECT_EQ(rig.app().run(), 0);
}
