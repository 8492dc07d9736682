#pragma once
// A development aid, built only with the CMake option TROVANIX_DEV_TOOLS (never in a player's
// build): after every frame in which `screenshotKey` was pressed, the camera draws into its target
// picture, the picture is read and written as "<data folder>/Backgrounds/<fileCounter>.png", and the
// counter rises. The pixels come from RenderSettings::readPixels (a window program's), else the
// picture is what a headless camera holds: its clear colour.

#if TROVANIX_DEV_TOOLS

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/scene/Component.h"

namespace trovanix {

class Camera;

class CameraScreenshot : public Component {
    TROVANIX_COMPONENT(CameraScreenshot)
public:
    int fileCounter = 0;
    std::string screenshotKey = "k";  // one keyboard key, by its character
    Camera* _camera = nullptr;

    void Start() override;
    void LateUpdate() override;
    // Draws, reads and writes one screenshot now; the written file, or empty when it failed.
    std::filesystem::path TakeScreenshot();
};

// A PNG of 8-bit RGBA pixels, rows from the top (uncompressed deflate blocks: no library needed).
std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace trovanix

#endif
