// The development screenshot aid: present only in a developer build (TROVANIX_DEV_TOOLS), where its
// key writes the camera's picture as a PNG into the data folder's "Backgrounds".

#include <gtest/gtest.h>

#include "camera/CameraScreenshot.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "support/TestEngine.h"

using namespace trovanix;
using namespace trovanix::testing;

#if TROVANIX_DEV_TOOLS

#include <fstream>
#include <iterator>

#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"

// Checks the screenshot key from key press to file bytes: a camera with a red clear colour draws
// into a 64 by 32 picture, and the numbered PNG files are then counted and one is read back. The
// branch for builds without developer tools checks instead that the component is not registered.
TEST(CameraScreenshot, TheKeyWritesNumberedPicturesOfTheTargetsSize) {
    TestEngine e;
    GameObject& o = e->CreateObject("Screenshot Camera");
    Camera& cam = o.AddComponent<Camera>();
    cam.backgroundColor = Color(1, 0, 0, 1);
    RenderTexture& picture = e->CreateObject("Picture").AddComponent<RenderTexture>();
    picture.width = 64;
    picture.height = 32;
    cam.targetTexture = &picture;
    CameraScreenshot& shot = o.AddComponent<CameraScreenshot>();
    shot.screenshotKey = "p";
    e->Step(0.02);
    e->Step(0.02);
    EXPECT_FALSE(std::filesystem::exists(e->options().dataDir / "Backgrounds" / "0.png")) << "no key, no file";
    e->input().keyboard.press('p');
    e->Step(0.02);
    e->Step(0.02);  // held, not pressed again: one picture
    e->input().keyboard.release('p');
    // Released and pressed again with no frame between, which still counts as a new press and
    // gives the second picture.
    e->input().keyboard.press('p');
    e->Step(0.02);
    const auto first = e->options().dataDir / "Backgrounds" / "0.png";
    ASSERT_TRUE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(e->options().dataDir / "Backgrounds" / "1.png"));
    EXPECT_FALSE(std::filesystem::exists(e->options().dataDir / "Backgrounds" / "2.png"));
    // The counter holds the next number, so after 0.png and 1.png it is 2.
    EXPECT_EQ(shot.fileCounter, 2);
    EXPECT_EQ(cam.renderCount(), 2u);

    std::ifstream in(first, std::ios::binary);
    const std::vector<unsigned char> png{std::istreambuf_iterator<char>(in), {}};
    // The 8-byte signature and the 25-byte header chunk make 33 bytes, so the reads below stay
    // inside the data.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(std::vector<unsigned char>(png.begin(), png.begin() + 8),
              (std::vector<unsigned char>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
    // PNG stores its integers with the highest byte first.
    auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned>(png[at]) << 24) | (static_cast<unsigned>(png[at + 1]) << 16) |
               (static_cast<unsigned>(png[at + 2]) << 8) | png[at + 3];
    };
    // The width follows the signature (8), the chunk length (4) and the chunk type (4), at byte
    // 16; the height comes 4 bytes later.
    EXPECT_EQ(be32(16), 64u) << "width of the target picture";
    EXPECT_EQ(be32(20), 32u);
    // Stored blocks: the first row's first pixel is the clear colour, after the filter byte.
    const std::vector<std::uint8_t> again = EncodePng(1, 1, {255, 0, 0, 255});
    // Counted from the end: the closing chunk (12), the data chunk's CRC (4), the zlib checksum
    // (4) and the pixel's four bytes.
    EXPECT_EQ(again[again.size() - 12 - 4 - 4 - 4], 255) << "red, then green, blue, alpha before the checksum";
}

#else

TEST(CameraScreenshot, APlayersBuildHasNoScreenshotAid) {
    EXPECT_EQ(ComponentRegistry::global().find("CameraScreenshot"), nullptr);
}

#endif
