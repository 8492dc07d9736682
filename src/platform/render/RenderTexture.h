#pragma once
// A picture a camera draws into (`Camera::targetTexture`) and widgets show (`RawImage`). Headless it
// holds no pixels: its size, and a version that changes whenever a camera draws into it, are what
// a window program needs to keep its own copy of the picture current.

#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/ui/Widget.h"

namespace trovanix {

class RenderTexture : public Component {
    TROVANIX_COMPONENT(RenderTexture)
public:
    int width = 256;   // pixels
    int height = 256;

    std::uint64_t version() const { return version_; }
    // A camera drew into the picture.
    void markDrawn() { ++version_; }
    // Drops what was drawn: the picture is empty until a camera draws into it again.
    void Release() { ++version_; }

private:
    std::uint64_t version_ = 0;
};

// A widget that shows a picture (`texture`) over its rectangle; nothing without one.
class RawImage : public Widget {
    TROVANIX_COMPONENT(RawImage)
public:
    RenderTexture* texture = nullptr;
};

}  // namespace trovanix
