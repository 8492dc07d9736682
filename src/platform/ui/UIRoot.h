#pragma once
// The interface root: how the interface scales to the screen.

#include "platform/scene/Component.h"

namespace trovanix {

class UIRoot : public Component {
    TROVANIX_COMPONENT(UIRoot)
public:
    bool fitWidth = false;
    bool fitHeight = true;
};

}  // namespace trovanix
