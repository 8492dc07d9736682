#pragma once
// The single-instance base of the long-lived managers: hands out the one live instance of T,
// finding it in the loaded scenes or creating it (kept across scene loads) on first request.

#include <string>

#include "platform/scene/Engine.h"

namespace trovanix {

template <class T>
class Singleton : public Component {
public:
    // The one instance of T, created on demand; none once the type is going away.
    static T* Instance(Engine& engine) {
        SingletonState& state = engine.singletonState(typeid(T));
        if (state.shuttingDown) {
            engine.log().warning("[Singleton] Instance '" + std::string(T::TypeName()) +
                                 "' already destroyed. Returning null.");
            return nullptr;
        }
        std::lock_guard<std::recursive_mutex> lock(state.lock);
        if (state.instance && state.instance->destroyed()) state.instance = nullptr;
        if (!state.instance) state.instance = engine.FindObjectOfType<T>();
        if (!state.instance) {
            GameObject& object = engine.CreateObjectKeptAcrossLoads(std::string(T::TypeName()) + " (Singleton)");
            // The creation step (Awake) runs inside AddComponent, so the caller gets a ready instance.
            state.instance = &object.AddComponent<T>();
        }
        return static_cast<T*>(state.instance);
    }

    // Whether an instance exists now, without creating one.
    static bool HasInstance(Engine& engine) {
        SingletonState& state = engine.singletonState(typeid(T));
        return state.instance && !state.instance->destroyed();
    }

    void OnDestroy() override { markGoingAway(); }
    void OnApplicationQuit() override { markGoingAway(); }

protected:
    void markGoingAway() {
        SingletonState& state = engine().singletonState(typeid(T));
        // A process-wide instance going away ends the type for good. An instance that lived in one
        // scene (the in-level controller) only clears the slot, so that the next scene's own
        // instance is found again after a reload.
        if (engine().isQuitting() || engine().isKeptAcrossLoads(gameObject())) state.shuttingDown = true;
        if (state.instance == this) state.instance = nullptr;
    }
};

}  // namespace trovanix
