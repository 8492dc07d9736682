/*
 * Runs the frame loop and takes each component from attachment through Awake, OnEnable, Start and
 * the per-frame callbacks to its destruction. Destroy and LoadScene put their requests in queues;
 * while a frame, a callback or a scene activation is in progress these wait, and settle() works
 * through them once busy() is false. Destruction has two stages: callbacks run and destroyed_ is
 * set first, and the memory is freed later by reap(). In between, compactLive() removes the raw
 * pointers from live_, pendingStart_ and the frame lists, so it has to come before anything that
 * frees components.
 */
#include "platform/scene/Engine.h"

#include <algorithm>
#include <cassert>

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneFile.h"
#include "platform/services/MainThreadQueue.h"
#include "platform/time/Scheduler.h"

namespace trovanix {

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      random_(options_.seed),
      files_(std::make_unique<LocalFileSystem>()),
      clock_(std::make_unique<SystemClock>()),
      routines_(std::make_unique<RoutineScheduler>(*this)),
      timers_(std::make_unique<TimerQueue>(*this)) {
    // Has to be above zero: Step takes it off the accumulator until less than one step is left.
    time_.fixedDeltaTime_ = options_.fixedDeltaTime;
    // Components join and leave the per-frame lists as they are enabled and disabled: room up
    // front keeps that from reaching the heap during play.
    for (FrameList* list : {&fixedUpdaters_, &updaters_, &lateUpdaters_}) list->items.reserve(256);
}

// Loaded on first use, not in the constructor: by then the program has chosen the engine's files
// (a read-only command's make no broken copy) and added its log sinks (what the load reports is
// seen).
Preferences& Engine::prefs() {
    if (!prefs_)
        prefs_ = std::make_unique<Preferences>(
            *files_, log_, options_.dataDir.empty() ? std::filesystem::path() : options_.dataDir / "prefs.json");
    return *prefs_;
}

// The lists hold raw pointers to components that the scenes own, so they are emptied first. The
// body sends no OnDisable or OnDestroy itself; Quit does that by unloading.
Engine::~Engine() {
    // Routines and timers refer to components: end them before the scenes go.
    routines_.reset();
    timers_.reset();
    live_.clear();
    fixedUpdaters_.items.clear();
    updaters_.items.clear();
    lateUpdaters_.items.clear();
    pendingStart_.clear();
    scenes_.clear();
    keptScene_.reset();
}

// A reference obtained from prefs() before this call is no longer valid after it, because the
// object behind it is destroyed here.
void Engine::setFileSystem(std::unique_ptr<FileSystem> files) {
    files_ = std::move(files);
    prefs_.reset();  // read again, through the new files, when next used
}

void Engine::setClock(std::unique_ptr<Clock> clock) { clock_ = std::move(clock); }
void Engine::setPhysics(std::unique_ptr<PhysicsWorld> physics) { physics_ = std::move(physics); }

ComponentRegistry& Engine::componentTypes() { return ComponentRegistry::global(); }

// The state is made on the first request for a type and returned again on later ones, so the
// instance pointer and lock are shared by all who ask for that type.
SingletonState& Engine::singletonState(std::type_index type) {
    auto& slot = singletons_[type];
    if (!slot) slot = std::make_unique<SingletonState>();
    return *slot;
}

// ---- Callbacks ------------------------------------------------------------------------------

void Engine::reportCallbackError(Component& component, const char* callback, const char* what) {
    log_.error("Exception in " + std::string(component.typeName()) + "." + callback + ": " + what);
}

// Awake is sent once in a component's life, OnEnable each time it becomes enabled on an active
// object. Each flag is set before its callback, so a callback that leads back here does not get
// the same call twice.
void Engine::wake(Component& c) {
    if (c.destroyed_ || !c.owner_->activeInHierarchy()) return;
    startsDue_ = true;
    if (!c.awoken_) {
        c.awoken_ = true;
        invokeSafely(c, "Awake", [](Component& x) { x.Awake(); });
    }
    // Asked again in full because Awake may have destroyed or disabled the component, or switched
    // its object off. OnEnable then waits for a later wake.
    if (!c.destroyed_ && c.enabled_ && !c.enableCalled_ && c.owner_->activeInHierarchy()) {
        // Set before OnEnable runs: if OnEnable switches its own object off, onActiveChanged finds
        // the flag and sends the matching OnDisable.
        c.enableCalled_ = true;
        enlist(c);
        invokeSafely(c, "OnEnable", [](Component& x) { x.OnEnable(); });
    }
}

void Engine::onComponentAttached(Component& component) {
    if (component.owner_->scene().constructing()) return;  // woken with its scene
    takeIn(component);
    wake(component);
    // When the engine is idle, a Destroy or LoadScene asked for in Awake has already been carried
    // out by the time this returns.
    if (!busy()) settle();
}

// Deals with this one object and does not descend to its children. The index loop reads the size
// again on each round, since a callback may add components to the object and move the vector's
// storage.
void Engine::onActiveChanged(GameObject& object, bool nowActive) {
    if (object.scene().constructing() || object.destroyed()) return;
    auto& comps = object.components_;
    for (std::size_t i = 0; i < comps.size(); ++i) {
        Component& c = *comps[i];
        if (c.destroyed_) continue;
        if (nowActive) {
            wake(c);
        } else {
            // OnDisable goes to components whose OnEnable was delivered, which keeps the two
            // paired. The component stays in the frame lists for now; forEachLive drops it when it
            // next comes to it.
            if (c.enableCalled_) {
                c.enableCalled_ = false;
                invokeSafely(c, "OnDisable", [](Component& x) { x.OnDisable(); });
            }
            // Outside the test above on purpose of order: a component that was itself disabled
            // also loses its routines when its object goes inactive.
            routines_->stopAll(c);
        }
    }
}

void Engine::takeIn(Component& c) {
    // A class derived from a component type without a TROVANIX_COMPONENT of its own may declare
    // callbacks the macro's type does not: it is visited for all of them.
    c.callbacks_ = typeid(c) == c.declaringType() ? c.declaredCallbacks() : kCallsAll;
    c.owner_->callbacks_ |= c.callbacks_;
    if (c.calls(kCallsCollision | kCallsTrigger)) c.owner_->contactListeners_.push_back(&c);
    // The first number given is 1, which leaves 0 to mean "not taken in", the case enlist tests
    // for. Numbers rise in attach order and are the sort key of the frame lists.
    c.sequence_ = ++nextSequence_;
    live_.push_back(&c);
    pendingStart_.push_back(&c);
    startsDue_ = true;
}

void Engine::enlist(Component& c) {
    if (c.sequence_ == 0) return;  // not taken in yet: it joins when its scene wakes
    enlist(fixedUpdaters_, c);
    enlist(updaters_, c);
    enlist(lateUpdaters_, c);
}

void Engine::enlist(FrameList& list, Component& c) {
    // A component disabled and enabled again before the loop has dropped it is still in the list;
    // its bit in listed_ prevents a second entry and so a double call per frame.
    if (!c.calls(list.callback) || (c.listed_ & list.callback)) return;
    c.listed_ |= list.callback;
    // Keeps the list sorted by sequence. With items 3, 7, 9 and the loop on 7 (cursor 1),
    // component 5 goes in at index 1 and the cursor moves to 2, still on 7, so 5 waits for the
    // next pass. Component 8 would go in at index 2, after the cursor, and be reached in this
    // pass.
    auto at = std::upper_bound(list.items.begin(), list.items.end(), c.sequence_,
                               [](std::uint64_t s, const Component* x) { return s < x->sequence_; });
    const auto index = static_cast<std::size_t>(at - list.items.begin());
    list.items.insert(at, &c);
    // Joining before the running loop's place: the loop stays on the component it was on.
    if (list.running && index <= list.cursor) ++list.cursor;
}

// Walks by index through list.cursor, not by iterator, because a callback may enable components
// and so insert into this same list. enlist corrects the cursor while running is set.
template <class F>
void Engine::forEachLive(FrameList& list, const char* callback, F&& call) {
    auto& items = list.items;
    list.running = true;
    for (list.cursor = 0; list.cursor < items.size();) {
        Component* c = items[list.cursor];
        if (c->destroyed_ || !c->enableCalled_) {
            // Disabled or gone: out of the list until it is enabled again.
            c->listed_ &= ~list.callback;
            // The next component slides into this place, so the cursor is not advanced.
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(list.cursor));
            continue;
        }
        // OnEnable delivered and not matched by OnDisable means enabled on an active object: only
        // its start is left to ask (its object need not be looked at).
        assert(c->enabled_ && c->owner_->activeInHierarchy_);
        // A component attached during this loop may be reached before its Start. It is passed over
        // but stays listed, and gets its first call after a later runStarts.
        if (c->started_) invokeSafely(*c, callback, call);
        ++list.cursor;
    }
    list.running = false;
}

void Engine::runStarts() {
    // Nothing became ready since the last pass: the waiting components (inactive ones, mostly)
    // need no look.
    if (!startsDue_) return;
    // Cleared before the loop, so that anything attached or enabled by a Start sets it again for
    // the next pass.
    startsDue_ = false;
    // The size is read on each round: a component attached by a Start is appended and can be
    // started in this same pass.
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!c) continue;
        if (c->destroyed_) { pendingStart_[i] = nullptr; continue; }
        // Keeps its place in the list; being woken or enabled later sets startsDue_ and brings it
        // back here.
        if (!c->isActiveAndEnabled() || !c->awoken_) continue;
        // Set before the call, so a Start that throws still counts as done and the component goes
        // on to receive its per-frame callbacks.
        c->started_ = true;
        // Emptied rather than erased, so the indexes of the running loop hold; the empty places
        // are removed after it.
        pendingStart_[i] = nullptr;
        invokeSafely(*c, "Start", [](Component& x) { x.Start(); });
    }
    pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), nullptr), pendingStart_.end());
}

// ---- Main loop ------------------------------------------------------------------------------

void Engine::Step(double unscaledDelta) {
    if (inFrame_) return;  // a frame never nests
    inFrame_ = true;
    // Written as a negation so that NaN, which fails every comparison, becomes 0 along with
    // negative values.
    if (!(unscaledDelta >= 0)) unscaledDelta = 0;
    double scaled = unscaledDelta * time_.timeScale_;
    // Limits the scaled time, and with it the number of fixed steps one long frame can cause.
    // unscaledTime_ still receives the full delta.
    if (scaled > time_.maximumDeltaTime) scaled = time_.maximumDeltaTime;
    ++time_.frameCount_;
    time_.unscaledDeltaTime_ = unscaledDelta;
    time_.deltaTime_ = scaled;
    time_.unscaledTime_ += unscaledDelta;
    time_.time_ += scaled;

    runStarts();
    accumulator_ += scaled;
    const double fixed = time_.fixedDeltaTime_;
    // Time that does not fill a step is carried to the next frame. With steps of 0.02 and frames
    // of 1/60, the first frame runs none and the next five run one each: six frames make 0.1
    // seconds, five steps. The small tolerance lets that last step run even if rounding leaves the
    // sum just short of 0.02.
    while (accumulator_ >= fixed - 1e-9) {
        accumulator_ -= fixed;
        runFixedStep();
    }
    forEachLive(updaters_, "Update", [](Component& c) { c.Update(); });
    timers_->runDue(time_.time_);
    routines_->resume(ResumePoint::AfterUpdate);
    forEachLive(lateUpdaters_, "LateUpdate", [](Component& c) { c.LateUpdate(); });
    routines_->resume(ResumePoint::EndOfFrame);
    input_.endFrame();
    // Must be cleared before settle, which returns at once while busy() is true.
    inFrame_ = false;
    settle();
}

void Engine::runFixedStep() {
    time_.inFixedStep_ = true;
    time_.fixedTime_ += time_.fixedDeltaTime_;
    ++time_.fixedStepCount_;
    // Repeated for each step, so that a component attached in one step's FixedUpdate can start
    // before the next step.
    runStarts();
    forEachLive(fixedUpdaters_, "FixedUpdate", [](Component& c) { c.FixedUpdate(); });
    if (physics_) physics_->simulate(time_.fixedDeltaTime_);
    routines_->resume(ResumePoint::AfterFixedStep);
    time_.inFixedStep_ = false;
}

// The 1e-9 makes up for rounding in the division: 0.3 / 0.1 gives slightly less than 3 and would
// be cut to 2 frames. A remainder becomes one shorter frame, so 0.25 seconds in frames of 0.1 is
// two full frames and one of 0.05.
void Engine::Advance(double seconds, double frameStep) {
    if (frameStep <= 0) frameStep = 1.0 / 60.0;
    // Whole frames, counted rather than summed, so that the number of frames is exact.
    const auto frames = static_cast<long long>(seconds / frameStep + 1e-9);
    for (long long i = 0; i < frames; ++i) Step(frameStep);
    const double rest = seconds - static_cast<double>(frames) * frameStep;
    if (rest > 1e-9) Step(rest);
}

// The predicate is asked before the first frame and again after each one, the last included, so a
// condition already met costs no frame. frameStep has to be above zero, as elapsed grows by
// nothing else.
bool Engine::AdvanceUntil(const std::function<bool()>& predicate, double maxSeconds, double frameStep) {
    double elapsed = 0;
    while (!predicate()) {
        if (elapsed >= maxSeconds) return false;
        Step(frameStep);
        elapsed += frameStep;
    }
    return true;
}

// The order matters: loads come after the destructions already asked for, and compactLive drops
// the raw pointers before reap frees what they point to.
void Engine::settle() {
    if (busy()) return;
    processDestroys(false);
    processSceneLoads(false);
    compactLive();
    reap();
}

// ---- Scenes ---------------------------------------------------------------------------------

void Engine::registerSceneBuilder(std::string name, std::function<void(Scene&)> builder) {
    // Registering a name again replaces its earlier builder.
    builders_[std::move(name)] = std::move(builder);
}

void Engine::LoadScene(std::string_view name, LoadSceneMode mode) {
    pendingLoads_.push_back({std::string(name), mode});
    if (!busy()) {
        processSceneLoads(true);
        settle();
    }
}

void Engine::processSceneLoads(bool rethrow) {
    while (!pendingLoads_.empty()) {
        // Taken out of the queue before loading, because an Awake in the new scene may append
        // further loads and move the storage. Those are served by this same loop.
        PendingLoad load = std::move(pendingLoads_.front());
        pendingLoads_.erase(pendingLoads_.begin());
        try {
            loadNow(load.name, load.mode);
        } catch (const SceneLoadError& e) {
            lastSceneError_ = e.what();
            if (rethrow) {
                // The caller has the message: logging it too would show it twice.
                pendingLoads_.clear();
                throw;
            }
            if (logSceneLoadErrors_) log_.error(e.what());
        }
    }
}

void Engine::loadNow(const std::string& name, LoadSceneMode mode) {
    auto scene = std::make_unique<Scene>(*this, name);
    // While this is set, onComponentAttached and onActiveChanged do nothing, so no callback runs
    // in a half-built scene. If building throws, the new scene is discarded and the loaded ones
    // remain as they were.
    scene->constructing_ = true;
    if (auto it = builders_.find(name); it != builders_.end()) {
        it->second(*scene);
    } else {
        SceneFileLoader(*this).load(*scene, options_.contentDir / "scenes" / (name + ".json"));
    }
    // The new scene is complete: only now are the loaded ones unloaded.
    if (mode == LoadSceneMode::Single) {
        // Last loaded goes first. The new scene is not in scenes_ yet, so searches made by the
        // OnDisable and OnDestroy callbacks do not find its objects.
        while (!scenes_.empty()) {
            unloadScene(*scenes_.back());
            scenes_.pop_back();
        }
        active_ = nullptr;
    }
    Scene& ref = *scene;
    scenes_.push_back(std::move(scene));
    if (!active_) active_ = &ref;
    activateScene(ref);
}

void Engine::activateScene(Scene& scene) {
    scene.constructing_ = false;
    // Keeps busy() true between the individual Awakes, so what they ask to destroy or load waits
    // until the whole scene is awake and the pointers in comps stay valid.
    ++constructionDepth_;
    // Every component is known to the loop before the first Awake, in file order.
    const std::size_t count = scene.objects_.size();
    std::vector<Component*> comps;
    for (std::size_t i = 0; i < count; ++i)
        for (auto& c : scene.objects_[i]->components_) comps.push_back(c.get());
    // Two passes over a list fixed beforehand. Components that an Awake adds are not in it:
    // constructing_ is already off, so onComponentAttached takes them in, and they get their
    // sequence number once.
    for (auto* c : comps) takeIn(*c);
    for (auto* c : comps) wake(*c);
    --constructionDepth_;
}

void Engine::unloadScene(Scene& scene) {
    for (std::size_t i = scene.roots_.size(); i-- > 0;) destroyObjectNow(*scene.roots_[i]);
    // The caller frees the scene right after this, without waiting for reap, so the engine's lists
    // must let go of its components here.
    compactLive();
    if (active_ == &scene) active_ = nullptr;
}

Scene& Engine::CreateScene(std::string name) {
    auto scene = std::make_unique<Scene>(*this, std::move(name));
    Scene& ref = *scene;
    scenes_.push_back(std::move(scene));
    if (!active_) active_ = &ref;
    return ref;
}

bool Engine::IsSceneLoaded(std::string_view name) const { return findScene(name) != nullptr; }

// Returns the first match in load order when several scenes share a name. The scene kept across
// loads is not in scenes_ and is not found here.
Scene* Engine::findScene(std::string_view name) const {
    for (auto& s : scenes_)
        if (s->name() == name) return s.get();
    return nullptr;
}

std::string Engine::activeSceneName() const { return active_ ? active_->name() : std::string(); }
std::string Engine::firstLoadedSceneName() const { return scenes_.empty() ? std::string() : scenes_.front()->name(); }

std::vector<Scene*> Engine::loadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_) out.push_back(s.get());
    return out;
}

// ---- Objects --------------------------------------------------------------------------------

GameObject& Engine::CreateObject(std::string name) {
    Scene* scene = active_ ? active_ : &CreateScene("Main");
    return scene->CreateObject(std::move(name));
}

Scene& Engine::keptScene() {
    if (!keptScene_) keptScene_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad");
    return *keptScene_;
}

GameObject& Engine::CreateObjectKeptAcrossLoads(std::string name) {
    return keptScene().CreateObject(std::move(name));
}

// Given a child, moves the whole hierarchy it belongs to, starting from the topmost parent.
void Engine::DontDestroyOnLoad(GameObject& object) {
    GameObject* root = &object;
    while (root->parent()) root = root->parent();
    Scene& kept = keptScene();
    if (&root->scene() == &kept) return;
    root->scene().dropRoot(*root);
    root->scene().moveHierarchyTo(*root, kept);
    kept.adoptRoot(*root);
}

bool Engine::isKeptAcrossLoads(const GameObject& object) const {
    return keptScene_ && &object.scene() == keptScene_.get();
}

void Engine::Destroy(GameObject& object, double delaySeconds) {
    if (object.destroyed()) return;
    // The due time is in scaled game time: a delay of 0.5 asked for at 2.0 falls due at 2.5, and
    // does not come nearer while the time scale is 0. A negative delay counts as none.
    pendingDestroys_.push_back({&object, time_.time_ + (delaySeconds > 0 ? delaySeconds : 0)});
    if (!busy() && delaySeconds <= 0) settle();
}

void Engine::Destroy(Component& component) {
    if (component.destroyed_) return;
    pendingDestroyComponents_.push_back(&component);
    if (!busy()) settle();
}

// Callbacks run at once even inside a frame, but the memory is then kept until the next reap, so
// loops in progress can still read destroyed_.
void Engine::DestroyImmediate(GameObject& object) {
    destroyObjectNow(object);
    if (!busy()) {
        compactLive();
        reap();
    }
}

void Engine::processDestroys(bool all) {
    // Entries may be added while callbacks run: index loop, then drop the handled ones.
    for (std::size_t i = 0; i < pendingDestroys_.size(); ++i) {
        auto& d = pendingDestroys_[i];
        if (!d.object) continue;
        if (all || d.due <= time_.time_) {
            // Copied out and the entry emptied before the call: callbacks may append to
            // pendingDestroys_, after which the reference d can no longer be used.
            GameObject* o = d.object;
            pendingDestroys_[i].object = nullptr;
            destroyObjectNow(*o);
        }
    }
    pendingDestroys_.erase(std::remove_if(pendingDestroys_.begin(), pendingDestroys_.end(),
                                          [](const PendingDestroy& d) { return d.object == nullptr; }),
                           pendingDestroys_.end());
    for (std::size_t i = 0; i < pendingDestroyComponents_.size(); ++i)
        destroyComponentNow(*pendingDestroyComponents_[i]);
    pendingDestroyComponents_.clear();
}

// destroyed_ is set after both callbacks, so they still run on a component that counts as alive.
// One that was never awoken gets no OnDestroy.
void Engine::destroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        invokeSafely(c, "OnDisable", [](Component& x) { x.OnDisable(); });
    }
    if (c.awoken_) invokeSafely(c, "OnDestroy", [](Component& x) { x.OnDestroy(); });
    c.destroyed_ = true;
    ++structureVersion_;
    // Comes after the callbacks, so timers and routines begun in OnDisable or OnDestroy are ended
    // too.
    timers_->cancelAll(c);
    routines_->stopAll(c);
    liveDirty_ = true;
    reapNeeded_ = true;
}

void Engine::destroyObjectNow(GameObject& object) {
    if (object.destroyed_) return;
    // The whole hierarchy, parents before children.
    std::vector<GameObject*> all{&object};
    // The list grows while it is read, which yields the hierarchy level by level: A with children
    // B and C, and D under B, gives A, B, C, D.
    for (std::size_t i = 0; i < all.size(); ++i)
        for (auto* c : all[i]->children_) all.push_back(c);
    for (auto* o : all) o->destroyed_ = true;  // no new work is started on them from here on
    ++structureVersion_;
    for (auto* o : all)
        for (auto& c : o->components_)
            if (c->enableCalled_) {
                // The whole hierarchy gets OnDisable before any part of it gets OnDestroy in the
                // loop below.
                c->enableCalled_ = false;
                invokeSafely(*c, "OnDisable", [](Component& x) { x.OnDisable(); });
            }
    for (auto* o : all)
        for (auto& c : o->components_) {
            if (c->destroyed_) continue;
            if (c->awoken_) invokeSafely(*c, "OnDestroy", [](Component& x) { x.OnDestroy(); });
            c->destroyed_ = true;
            timers_->cancelAll(*c);
            routines_->stopAll(*c);
        }
    // Further requests for these objects would point to freed memory after reap. They are emptied,
    // not erased, since processDestroys may be going through this vector by index.
    for (auto& d : pendingDestroys_)
        for (auto* o : all)
            if (d.object == o) d.object = nullptr;
    // Just the top object is detached; its descendants keep their links to one another and are
    // freed along with it.
    if (GameObject* p = object.parent_) {
        auto& siblings = p->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &object), siblings.end());
        object.parent_ = nullptr;
        object.transform_.invalidate();
    } else {
        object.scene().dropRoot(object);
    }
    liveDirty_ = true;
    reapNeeded_ = true;
}

// Erases without correcting any cursor, so no frame loop may be running.
void Engine::compactLive() {
    if (!liveDirty_) return;
    const auto gone = [](Component* c) { return c->destroyed_; };
    std::erase_if(live_, gone);
    std::erase_if(fixedUpdaters_.items, gone);
    std::erase_if(updaters_.items, gone);
    std::erase_if(lateUpdaters_.items, gone);
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                       [](Component* c) { return !c || c->destroyed_; }),
                        pendingStart_.end());
    liveDirty_ = false;
}

void Engine::reap() {
    if (!reapNeeded_) return;
    reapNeeded_ = false;
    auto reapScene = [](Scene& s) {
        auto& objs = s.objects_;
        for (auto& o : objs) {
            if (o->destroyed_) continue;
            // contactListeners_ holds raw pointers into components_, so it is cleared of destroyed
            // ones before they are freed below.
            std::erase_if(o->contactListeners_, [](const Component* c) { return c->destroyed_; });
            auto& comps = o->components_;
            comps.erase(std::remove_if(comps.begin(), comps.end(), [](auto& c) { return c->destroyed_; }),
                        comps.end());
        }
        objs.erase(std::remove_if(objs.begin(), objs.end(), [](auto& o) { return o->destroyed_; }), objs.end());
    };
    for (auto& s : scenes_) reapScene(*s);
    if (keptScene_) reapScene(*keptScene_);
    // Scenes unloaded by a replacing load are empty and gone from scenes_ already.
}

// Scenes are searched in load order, the kept one last. With a path, a scene whose match is
// inactive is passed over for the next scene; the second search below is for bare names.
GameObject* Engine::Find(std::string_view nameOrPath) const {
    auto search = [&](const Scene& s) -> GameObject* {
        GameObject* o = s.find(nameOrPath);
        return (o && o->activeInHierarchy()) ? o : nullptr;
    };
    for (auto& s : scenes_)
        if (auto* o = search(*s)) return o;
    if (keptScene_)
        if (auto* o = search(*keptScene_)) return o;
    // A bare name may belong to an inactive first match while an active one exists elsewhere.
    if (nameOrPath.find('/') == std::string_view::npos) {
        GameObject* found = nullptr;
        forEachObject([&](GameObject& o) {
            if (!found && o.activeInHierarchy() && o.name() == nameOrPath) found = &o;
        });
        return found;
    }
    return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    forEachObject([&](GameObject& o) {
        // The walk cannot be stopped early, so the test on found is what keeps the first match.
        if (!found && o.activeInHierarchy() && o.tag() == tag) found = &o;
    });
    return found;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    forEachObject([&](GameObject& o) {
        if (o.activeInHierarchy() && o.tag() == tag) out.push_back(&o);
    });
    return out;
}

// Index loops allow visit to create objects or scenes; those added behind the current place are
// visited in the same walk.
void Engine::forEachObject(const std::function<void(GameObject&)>& visit) const {
    auto walk = [&](const Scene& s) {
        for (std::size_t i = 0; i < s.objects_.size(); ++i) {
            GameObject& o = *s.objects_[i];
            if (!o.destroyed()) visit(o);
        }
    };
    for (std::size_t i = 0; i < scenes_.size(); ++i) walk(*scenes_[i]);
    if (keptScene_) walk(*keptScene_);
}

// ---- Application events ---------------------------------------------------------------------

void Engine::SendApplicationPause(bool paused) {
    for (std::size_t i = 0; i < live_.size(); ++i) {
        Component* c = live_[i];
        // enabled_ is not asked, so a disabled component on an active object is told as well,
        // provided it has had its Awake.
        if (c->destroyed_ || !c->awoken_ || !c->owner_->activeInHierarchy_) continue;
        invokeSafely(*c, "OnApplicationPause", [paused](Component& x) { x.OnApplicationPause(paused); });
    }
    settle();
}

void Engine::SendApplicationFocus(bool focused) {
    for (std::size_t i = 0; i < live_.size(); ++i) {
        Component* c = live_[i];
        if (c->destroyed_ || !c->awoken_ || !c->owner_->activeInHierarchy_) continue;
        invokeSafely(*c, "OnApplicationFocus", [focused](Component& x) { x.OnApplicationFocus(focused); });
    }
    settle();
}

void Engine::Quit() {
    if (quitting_) return;
    // Set first, so a component that calls Quit from its own callback does not start the teardown
    // again.
    quitting_ = true;
    for (std::size_t i = 0; i < live_.size(); ++i) {
        Component* c = live_[i];
        if (c->destroyed_ || !c->awoken_ || !c->owner_->activeInHierarchy_) continue;
        invokeSafely(*c, "OnApplicationQuit", [](Component& x) { x.OnApplicationQuit(); });
    }
    // What the quit asked of outside services (the quit-time cloud upload) completes while the
    // components it reports to are still alive.
    if (MainThreadQueue* queue = services().get<MainThreadQueue>()) queue->drain();
    while (!scenes_.empty()) {
        unloadScene(*scenes_.back());
        scenes_.pop_back();
    }
    // Kept objects go last, so callbacks of the other scenes can still reach them.
    if (keptScene_) {
        for (std::size_t i = keptScene_->roots_.size(); i-- > 0;) destroyObjectNow(*keptScene_->roots_[i]);
    }
    active_ = nullptr;
    // Loads asked for by the callbacks above are dropped, so they do not bring a scene back after
    // the teardown.
    pendingLoads_.clear();
    compactLive();
    reap();
}

}  // namespace trovanix
