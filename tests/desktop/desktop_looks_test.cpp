// What the window draws for the garage and the level: the garage's preview is a picture of the
// forklift in the paint being browsed, and the level's forklift wears what the profile equipped.
// With TROVANIX_LOOK_PICTURES set to a folder, the pictures looked at are written there as PNGs.

#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "InputBridge.h"
#include "SceneRenderer.h"
#include "Window.h"
#include "desktop_rig.h"
#include "core/Settings.h"
#include "garage/CustomizationComponent.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "profile/PlayerDataManager.h"

namespace trovanix::testing {

namespace {

// Does nothing unless the variable names a folder, so an ordinary run leaves no files. Callers run
// some frames first, so that the picture shows the screen after their last click.
void keepPicture(DesktopRig& rig, const std::string& name) {
    const char* folder = std::getenv("TROVANIX_LOOK_PICTURES");
    if (!folder || !*folder) return;
    desktop::Window& w = rig.app().window();
    desktop::WritePng(std::string(folder) + "/" + name, w.width(), w.height(), w.readPixels());
}

// A menu or loading screen that cannot be found counts as not settled, so framesUntil goes on
// waiting. Clicks must wait for this, because the loading screen can still be up after the scene
// has loaded.
bool menuSettled(DesktopRig& rig) {
    if (!rig.engine().IsSceneLoaded("mainMenu")) return false;
    const GameObject* menu = rig.engine().Find("UI Root");
    const GameObject* loading = menu ? menu->findChild("_LoadingScreen") : nullptr;
    return loading && !loading->activeSelf();
}

// The share of a picture's pixels that are yellow (red and green well over blue) or blue.
double share(const std::vector<std::uint8_t>& rgba, bool yellow) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
        // The margins keep greys out, as their channels are nearly equal. For example (200, 160,
        // 40) counts as yellow, since 200 > 90 and 160 > 70, and (40, 80, 160) as blue, since 160
        // > 75 and 160 > 95.
        n += yellow ? (r > b + 50 && g > b + 30) : (b > r + 35 && b > g + 15);
    }
    // An empty picture gives 0/0, a NaN, which fails both greater-than and less-than checks, so a
    // preview that was not drawn cannot pass.
    return static_cast<double>(n) / static_cast<double>(rgba.size() / 4);
}

// Reads the object's render texture back from OpenGL as RGBA bytes, four to a pixel. The result is
// empty when the renderer has no texture for it. The object must exist and carry a RenderTexture,
// since neither pointer is checked.
std::vector<std::uint8_t> pictureOf(DesktopRig& rig, const std::string& object) {
    const auto* texture = rig.engine().Find(object)->GetComponent<RenderTexture>();
    const GLuint id = rig.app().scene().textureOf(texture);
    if (!id) return {};
    std::vector<std::uint8_t> px(static_cast<std::size_t>(texture->width * texture->height * 4));
    glBindTexture(GL_TEXTURE_2D, id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return px;
}

}  // namespace

TEST(DesktopLooks, TheGaragePreviewShowsTheForkliftInThePaintBeingBrowsed) {
    DesktopRig rig("");
    ASSERT_TRUE(rig.framesUntil([&] { return rig.engine().IsSceneLoaded("0"); }, 600)) << "the first start opens the tutorial";
    rig.frames(10);
    // A first start goes to the tutorial, so the menu is reached only by starting again on the
    // same profile.
    rig.restart();
    ASSERT_TRUE(rig.framesUntil([&] { return menuSettled(rig) && rig.active("Button_Garage"); }, 600));
    rig.click(rig.centreOf("Button_Garage"));
    ASSERT_TRUE(rig.framesUntil([&] { return rig.active("UI Root/_ShopScreen/GarageScreen/Categories/0"); }, 200));
    rig.frames(20);
    keepPicture(rig, "garage_drivers.png");
    const std::vector<std::uint8_t> driver = pictureOf(rig, "UI Root/_ShopScreen/GarageScreen/PreviewPicture");
    ASSERT_FALSE(driver.empty()) << "the preview camera drew its picture";

    rig.click(rig.centreOf("UI Root/_ShopScreen/GarageScreen/Categories/2"));
    ASSERT_TRUE(rig.framesUntil([&] { return rig.active("UI Root/_ShopScreen/GarageScreen/ForkliftPreview"); }, 100));
    rig.frames(10);
    // The forklift in its yellow; then in paint 26, a blue owned from the start.
    const std::vector<std::uint8_t> before = pictureOf(rig, "UI Root/_ShopScreen/GarageScreen/PreviewPicture");
    EXPECT_GT(share(before, true), 0.03);
    EXPECT_LT(share(before, false), 0.01);
    rig.click(rig.centreOf("UI Root/_ShopScreen/GarageScreen/Paints/Scroll/Content/26"));
    rig.frames(10);
    keepPicture(rig, "garage_paints.png");
    const std::vector<std::uint8_t> after = pictureOf(rig, "UI Root/_ShopScreen/GarageScreen/PreviewPicture");
    EXPECT_GT(share(after, false), 0.03) << "the paint browsed";
    // The limit is relative because parts other than the paintwork may be yellowish too: a share
    // of 0.09 before must fall below 0.03.
    EXPECT_LT(share(after, true), share(before, true) / 3);

    rig.click(rig.centreOf("UI Root/_ShopScreen/GarageScreen/Categories/1"));
    rig.frames(10);
    keepPicture(rig, "garage_forklifts.png");
}

TEST(DesktopLooks, TheLevelsForkliftWearsThePaintAndDriverTheProfileEquipped) {
    DesktopRig rig("");
    ASSERT_TRUE(rig.framesUntil([&] { return rig.engine().IsSceneLoaded("0"); }, 600));
    auto* profile = PlayerDataManager::Instance(rig.engine());
    ASSERT_NE(profile, nullptr);
    // Set before LoadScene, so that the level finds the choice when it is built. These indexes are
    // not the garage's category numbers: paint is 1 here, but its button there is Categories/2.
    profile->profile.playerCurrentCustomizationDataTable[1] = 3;  // the paint
    profile->profile.playerCurrentCustomizationDataTable[2] = 7;  // the driver
    rig.engine().LoadScene("1");
    ASSERT_TRUE(rig.framesUntil([&] { return rig.active("Forklift/Body/Paintwork"); }, 300));
    rig.frames(5);
    EXPECT_EQ(rig.engine().Find("Forklift/Body/Paintwork")->GetComponent<Renderer>()->material, "paint_3");
    EXPECT_TRUE(rig.active("Forklift/Body/Cab/Driver/Models/Driver7"));
    // Catches a level that shows the chosen driver without hiding another one.
    EXPECT_FALSE(rig.active("Forklift/Body/Cab/Driver/Models/Driver0"));
    if (std::getenv("TROVANIX_LOOK_PICTURES")) {
        ASSERT_TRUE(rig.framesUntil([&] { return rig.active("StartButton"); }, 200));
        rig.click(rig.centreOf("StartButton"));
        rig.frames(250);
        keepPicture(rig, "level1_equipped.png");
    }
}

TEST(DesktopLooks, WithItsSettingOnTheCameraButtonReachesTheChaseViewBehindTheForklift) {
    DesktopRig rig("");
    ASSERT_TRUE(rig.framesUntil([&] { return rig.engine().IsSceneLoaded("0"); }, 600));
    rig.engine().LoadScene("1");
    ASSERT_TRUE(rig.framesUntil([&] { return rig.active("StartButton"); }, 300));
    // Switched on while the start popup is still up, so the setting already holds when driving
    // begins.
    PlayerDataManager::Instance(rig.engine())->ChangePlayerSettings(settings::kChaseCamera, 1);
    rig.click(rig.centreOf("StartButton"));
    ASSERT_TRUE(rig.framesUntil([&] { return rig.app().input().driving(); }, 300));
    ASSERT_TRUE(rig.framesUntil([&] { return rig.active("CameraButton"); }, 600));
    for (int i = 0; i < 3; ++i) {  // top-down, first person, chase
        // The frames after each click let one press take effect before the next, so that three
        // clicks count as three steps.
        rig.click(rig.centreOf("CameraButton"));
        rig.frames(30);
    }
    EXPECT_TRUE(rig.active("Forklift/ChaseCamera"));
    rig.frames(60);
    keepPicture(rig, "chase_view.png");
}

}  // namespace trovanix::testing
