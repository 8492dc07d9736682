#include "platform/render/Camera.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"

namespace trovanix {

Camera* Camera::main(Engine& engine) {
    for (GameObject* o : engine.FindGameObjectsWithTag("MainCamera"))
        if (Camera* c = o->GetComponent<Camera>(); c && c->enabled()) return c;
    return nullptr;
}

TROVANIX_REGISTER_COMPONENT(Camera) {
    fields.add("orthographic", &Camera::orthographic);
    fields.add("orthographicSize", &Camera::orthographicSize);
    fields.add("fieldOfView", &Camera::fieldOfView);
    fields.add("aspect", &Camera::aspect);
    fields.add("depth", &Camera::depth);
}

}  // namespace trovanix
