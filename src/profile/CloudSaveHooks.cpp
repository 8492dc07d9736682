#include "profile/CloudSaveHooks.h"

#include "platform/scene/Engine.h"

namespace trovanix {

namespace {
// The registry holds shared services by type; the hooks are a non-owning slot inside it, so that
// the cloud manager (a scene component) keeps owning itself and can leave again.
struct CloudSaveHooksSlot {
    CloudSaveHooks* hooks = nullptr;
};
}  // namespace

CloudSaveHooks* FindCloudSaveHooks(Engine& engine) {
    const auto* slot = engine.services().get<CloudSaveHooksSlot>();
    return slot ? slot->hooks : nullptr;
}

void RegisterCloudSaveHooks(Engine& engine, CloudSaveHooks& hooks) {
    engine.services().getOrCreate<CloudSaveHooksSlot>().hooks = &hooks;
}

void UnregisterCloudSaveHooks(Engine& engine, const CloudSaveHooks& hooks) {
    if (auto* slot = engine.services().get<CloudSaveHooksSlot>(); slot && slot->hooks == &hooks) slot->hooks = nullptr;
}

}  // namespace trovanix
