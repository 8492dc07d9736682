/*
 * Registers the fields of Renderer, so that scene files can set them by name and Instantiate can
 * copy them.
 */
#include "platform/render/Renderer.h"

#include "platform/scene/ComponentRegistry.h"

namespace trovanix {

TROVANIX_REGISTER_COMPONENT(Renderer) {
    fields.add("mesh", &Renderer::mesh);
    fields.add("size", &Renderer::size);
    fields.add("material", &Renderer::material);
    fields.add("color", &Renderer::color);
    fields.add("layer", &Renderer::layer);
    fields.add("textureOffset", &Renderer::textureOffset);
}

}  // namespace trovanix
