#include "platform/ui/UIRoot.h"

#include "platform/scene/ComponentRegistry.h"

namespace trovanix {

TROVANIX_REGISTER_COMPONENT(UIRoot) {
    fields.add("fitWidth", &UIRoot::fitWidth);
    fields.add("fitHeight", &UIRoot::fitHeight);
}

}  // namespace trovanix
