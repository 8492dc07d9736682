/*
 * Hands out an engine's one set of render settings, made on the first request and shared by later
 * callers, and registers the light's fields by name with the component registry.
 */
#include "platform/render/Light.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"

namespace trovanix {

RenderSettings& RenderSettings::of(Engine& engine) { return engine.services().getOrCreate<RenderSettings>(); }

TROVANIX_REGISTER_COMPONENT(Light) {
    fields.add("type", &Light::type);
    fields.add("color", &Light::color);
    fields.add("intensity", &Light::intensity);
    fields.add("range", &Light::range);
    fields.add("spotAngle", &Light::spotAngle);
    fields.add("shadows", &Light::shadows);
    fields.add("cullingMask", &Light::cullingMask);
}

}  // namespace trovanix
