/*
 * Registers the fields of both components for scene files and copies.
 */
#include "platform/render/RenderTexture.h"

#include "platform/scene/ComponentRegistry.h"

namespace trovanix {

TROVANIX_REGISTER_COMPONENT(RenderTexture) {
    fields.add("width", &RenderTexture::width);
    fields.add("height", &RenderTexture::height);
}

TROVANIX_REGISTER_COMPONENT(RawImage) {
    // The base class adds its own fields to the same table first.
    Widget::describeWidgetFields(fields);
    fields.add("texture", &RawImage::texture);
}

}  // namespace trovanix
