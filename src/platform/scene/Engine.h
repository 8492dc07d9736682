#pragma once
// The engine: owns scenes, time, physics, input, preferences, files, clocks and services, and runs
// the deterministic main loop. Nothing here is global: tests create as many engines as they like.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/scene/ContentDir.h"
#include "platform/scene/Scene.h"
#include "platform/services/Device.h"
#include "platform/services/ServiceRegistry.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/Preferences.h"
#include "platform/time/Time.h"
#include "platform/time/Random.h"

namespace trovanix {

class PhysicsWorld;
class RoutineScheduler;
class TimerQueue;
class ComponentRegistry;

enum class LoadSceneMode { Single, Additive };

struct EngineOptions {
    // The persistent-data directory (save files, preferences). Empty: no files are written.
    std::filesystem::path dataDir;
    // The game's content (scenes, localisation, configuration).
    std::filesystem::path contentDir = DefaultContentDir();
    std::uint64_t seed = 1;
    // Seconds of one physics step.
    double fixedDeltaTime = 0.02;
};

// Per-type state of the single-instance base (see core/Singleton.h).
struct SingletonState {
    Component* instance = nullptr;
    bool shuttingDown = false;
    std::recursive_mutex lock;  // recursive: a creation step may ask for its own type again
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    const EngineOptions& options() const { return options_; }
    Log& log() { return log_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    Input& input() { return input_; }
    Preferences& prefs();
    FileSystem& files() { return *files_; }
    void setFileSystem(std::unique_ptr<FileSystem> files);
    DeviceInfo& device() { return device_; }
    Clock& clock() { return *clock_; }
    void setClock(std::unique_ptr<Clock> clock);
    ServiceRegistry& services() { return services_; }
    ComponentRegistry& componentTypes();

    PhysicsWorld* physics() { return physics_.get(); }
    void setPhysics(std::unique_ptr<PhysicsWorld> physics);

    // ---- Scenes -------------------------------------------------------------------------
    // Outside a frame the load happens at once (and a bad scene file throws SceneLoadError).
    // Inside a frame it happens at the end of that frame (a bad file is logged as an error).
    // Loads asked for while a scene is being created happen right after it, before any Start.
    void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    bool IsSceneLoaded(std::string_view name) const;
    std::string activeSceneName() const;
    std::string firstLoadedSceneName() const;
    Scene* activeScene() const { return active_; }
    Scene* findScene(std::string_view name) const;
    std::vector<Scene*> loadedScenes() const;
    // A scene built in code under a name; loading that name runs the builder instead of a file.
    void registerSceneBuilder(std::string name, std::function<void(Scene&)> builder);
    // An empty scene, loaded additively at once (made active when it is the first), for tests and
    // programs that build objects in code.
    Scene& CreateScene(std::string name);
    // The message of the last scene load that failed inside a frame.
    const std::string& lastSceneLoadError() const { return lastSceneError_; }
    // Off while a program reports such a failure itself (the boot, until the menu is reached), so
    // that it is said once; on, a failure inside a frame is logged as an error.
    void setSceneLoadErrorsLogged(bool logged) { logSceneLoadErrors_ = logged; }

    // ---- Objects ------------------------------------------------------------------------
    // An object in the active scene (a scene "Main" is created when none is loaded).
    GameObject& CreateObject(std::string name);
    // An object created directly in the scene that survives every load.
    GameObject& CreateObjectKeptAcrossLoads(std::string name);
    // Moves a root object into the scene that survives every load.
    void DontDestroyOnLoad(GameObject& object);
    bool isKeptAcrossLoads(const GameObject& object) const;
    // Inside a frame, destruction happens at the end of the frame; outside, at once.
    void Destroy(GameObject& object, double delaySeconds = 0);
    void Destroy(Component& component);
    void DestroyImmediate(GameObject& object);

    // ---- Copies -------------------------------------------------------------------------
    // A copy of `source` with its children and every component with all its registered fields,
    // under `parent` with the source's local pose (without one: a root of the active scene). The
    // copy keeps the names, tags and own active flags; references to objects and components inside
    // the source's hierarchy point into the copy, references outside it are kept. Its components
    // wake once the whole copy is in place (see docs/architecture.md); a component whose type is
    // not registered is left out, with a warning.
    GameObject& Instantiate(const GameObject& source, GameObject* parent = nullptr);
    // A copy of a template: one of the scene's own templates (the parent's scene, else the active
    // one), else data/templates/<name>.json. Throws SceneLoadError for a bad or missing template.
    GameObject& InstantiateTemplate(std::string_view name, GameObject* parent = nullptr);

    // Active objects only, by name or path.
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        forEachObject([&](GameObject& o) {
            if (found || (!includeInactive && !o.activeInHierarchy())) return;
            found = o.GetComponent<T>();
        });
        return found;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        forEachObject([&](GameObject& o) {
            if (!includeInactive && !o.activeInHierarchy()) return;
            for (auto* t : o.GetComponents<T>()) out.push_back(t);
        });
        return out;
    }
    void forEachObject(const std::function<void(GameObject&)>& visit) const;

    // ---- Main loop ----------------------------------------------------------------------
    // One frame of `unscaledDelta` seconds; see docs/architecture.md for the order of callbacks.
    void Step(double unscaledDelta);
    // Frames of `frameStep` seconds until `seconds` of unscaled time have passed.
    void Advance(double seconds, double frameStep = 1.0 / 60.0);
    // Frames until the predicate holds or `maxSeconds` have passed; true when it held.
    bool AdvanceUntil(const std::function<bool()>& predicate, double maxSeconds,
                      double frameStep = 1.0 / 60.0);
    bool inFrame() const { return inFrame_; }

    // ---- Application events -------------------------------------------------------------
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    // OnApplicationQuit on every component, then every scene is torn down.
    void Quit();
    bool isQuitting() const { return quitting_; }
    // The game asks the platform to quit: the program that runs the frames ends after this one
    // (the window closes, the agent session answers that the game quit).
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    SingletonState& singletonState(std::type_index type);

    // Internal: used by components and objects.
    RoutineScheduler& routines() { return *routines_; }
    TimerQueue& timers() { return *timers_; }
    void onComponentAttached(Component& component);
    void onActiveChanged(GameObject& object, bool nowActive);
    // A component was enabled: it may be ready to start, and joins the per-frame loops.
    void onComponentEnabled(Component& component) {
        startsDue_ = true;
        enlist(component);
    }
    // Changes whenever an object or component is added or destroyed, an object moves to another
    // parent, or an active or enabled flag changes: what is worked out from the hierarchy (a
    // collider's body, the wheels under a vehicle) can be kept while it stays the same.
    std::uint64_t structureVersion() const { return structureVersion_; }
    void structureChanged() { ++structureVersion_; }
    // Runs one callback; an exception is logged with the component and callback, never rethrown.
    template <class F>
    void invokeSafely(Component& component, const char* callback, F&& call) {
        ++dispatchDepth_;
        try {
            call(component);
        } catch (const std::exception& e) {
            reportCallbackError(component, callback, e.what());
        } catch (...) {
            reportCallbackError(component, callback, "unknown exception");
        }
        --dispatchDepth_;
    }

private:
    struct PendingLoad {
        std::string name;
        LoadSceneMode mode;
    };
    struct PendingDestroy {
        GameObject* object;
        double due;
    };

    void reportCallbackError(Component& component, const char* callback, const char* what);
    void processSceneLoads(bool rethrow);
    // Runs what was deferred to a safe point: destructions and scene loads.
    void settle();
    bool busy() const { return inFrame_ || dispatchDepth_ > 0 || constructionDepth_ > 0; }
    void wake(Component& c);
    void reap();
    void loadNow(const std::string& name, LoadSceneMode mode);
    void activateScene(Scene& scene);
    void runStarts();
    void runFixedStep();
    // The components an engine loop calls, in attach order: those whose type declares the
    // callback and that are enabled in an active object. A component joins when it is enabled
    // (OnEnable) and leaves when the loop next finds it disabled or destroyed; `cursor` is the
    // loop's place while it runs, kept on the same component when one joins before it.
    struct FrameList {
        unsigned callback = 0;
        std::vector<Component*> items;
        std::size_t cursor = 0;
        bool running = false;
    };
    template <class F>
    void forEachLive(FrameList& list, const char* callback, F&& call);
    // Takes a component into the loops: every live component, and later the per-frame lists.
    void takeIn(Component& component);
    void enlist(Component& component);
    void enlist(FrameList& list, Component& component);
    void destroyObjectNow(GameObject& object);
    void destroyComponentNow(Component& component);
    void notifyDisable(GameObject& object);
    void processDestroys(bool all);
    Scene& keptScene();
    void compactLive();
    void unloadScene(Scene& scene);

    EngineOptions options_;
    Log log_;
    Time time_;
    Random random_;
    Input input_;
    std::unique_ptr<Preferences> prefs_;
    std::unique_ptr<FileSystem> files_;
    std::unique_ptr<Clock> clock_;
    DeviceInfo device_;
    ServiceRegistry services_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<TimerQueue> timers_;

    std::vector<std::unique_ptr<Scene>> scenes_;   // loaded scenes in load order
    std::unique_ptr<Scene> keptScene_;             // objects kept across loads
    Scene* active_ = nullptr;
    std::map<std::string, std::function<void(Scene&)>, std::less<>> builders_;
    std::vector<PendingLoad> pendingLoads_;
    std::vector<PendingDestroy> pendingDestroys_;
    std::vector<Component*> pendingDestroyComponents_;
    std::string lastSceneError_;
    bool logSceneLoadErrors_ = true;
    int constructionDepth_ = 0;
    int dispatchDepth_ = 0;

    std::vector<Component*> live_;          // every live component, in attach order
    FrameList fixedUpdaters_{kCallsFixedUpdate, {}}, updaters_{kCallsUpdate, {}}, lateUpdaters_{kCallsLateUpdate, {}};
    std::uint64_t nextSequence_ = 0;
    std::vector<Component*> pendingStart_;  // attached, not yet started
    // Set whenever a component may have become ready to start (woken, enabled, attached).
    bool startsDue_ = false;
    std::uint64_t structureVersion_ = 1;
    bool liveDirty_ = false;
    bool reapNeeded_ = false;  // destroyed objects or components wait to be freed
    bool inFrame_ = false;
    bool quitting_ = false;
    bool quitRequested_ = false;
    double accumulator_ = 0;

    std::map<std::type_index, std::unique_ptr<SingletonState>> singletons_;
};

}  // namespace trovanix
