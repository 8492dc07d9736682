/*
 * Builds test levels as JSON scene data, loads them through the scene-file loader and plays
 * forklift moves on scripted physics. MakeLevelScene turns a layout into objects that refer to
 * each other by path strings, so the names produced by the small builders and the paths written
 * into the LevelManager entry must agree. The LevelRig constructor wires physics, profile and
 * scene builders before load() runs the first frame. The accessors then find objects by those same
 * paths, and the move methods send contact events in a fixed order, which scripts see only as the
 * clock advances.
 */
#include "level/level_rig.h"

#include <stdexcept>

#include "level/LevelManager.h"
#include "level/Pallet.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/SceneFile.h"

namespace trovanix::testing {

using nlohmann::json;

namespace {

// The BoxCollider is the first component, and callers push further ones behind it. json::array is
// spelled out because nlohmann decides from a bare braced list's contents whether it means an
// object or an array. An empty tag leaves the key out instead of writing an empty string.
json box(const std::string& name, json pos, json size, const std::string& tag = "", bool trigger = false) {
    json o = {{"name", name},
              {"position", pos},
              {"components", json::array({{{"type", "BoxCollider"}, {"size", size}, {"isTrigger", trigger}}})}};
    if (!tag.empty()) o["tag"] = tag;
    return o;
}

// Loot and ordinary pallets share one shape and differ only in name and _isLootBox. The rigidbody
// sits on the Body child, while palletBase is on the root. The root's _weight is 100 + i and is
// separate from the body's mass: pallet 1 has weight 101 but still a mass of 25.
json pallet(int i, float x, float z, bool loot) {
    json body = box("Body", {0, 0, 0}, {1.2, 0.15, 1.0}, "Paleta");
    body["components"].push_back({{"type", "Rigidbody"}, {"mass", 25}});
    body["components"].push_back({{"type", "paletaDolna"}, {"_isLootBox", loot}});
    // The trigger probe hangs under Body, so both colliders belong to one rigidbody. The conveyor
    // test needs this to count two colliders as one pallet.
    body["children"] = json::array({box("Probe", {0, 0.05, 0}, {0.6, 0.1, 0.5}, "PaletaDeliveryPoint", true),
                                    {{"name", "Deck"}, {"components", json::array({{{"type", "Renderer"}}})}}});
    return {{"name", loot ? std::string("LootPallet") : "Pallet" + std::to_string(i)},
            {"position", {x, 0, z}},
            {"components", json::array({{{"type", "palletBase"}, {"_weight", 100 + i}}, {{"type", "Renderer"}}})},
            {"children", json::array({{{"name", "Hang"}, {"position", {0, 1.5, 0}}},
                                      {{"name", "Wait"}, {"position", {0, 0.15, 0}}},
                                      body})}};
}

// Animator and Renderer sit on the Arrow child, which leaves the marker root a bare node that
// carries them along when it is re-parented.
json markerObject(int i) {
    return {{"name", "Marker" + std::to_string(i)},
            {"children", json::array({{{"name", "Arrow"},
                                       {"components", json::array({{{"type", "Animator"},
                                                                    {"parameters", {"Delivered", "FinalDestination"}}},
                                                                   {{"type", "Renderer"}}})}}})}};
}

// Point i lies at z = 4 * i, in line with pallet i but 10 units away along x, so no point's volume
// covers a pallet at load. Marking must stay the first child, because a test reaches it as
// children()[0].
json deliveryPoint(int i, bool withAnimator) {
    json o = box("Point" + std::to_string(i), {10, 0, 4.0 * i}, {1.6, 0.5, 1.4}, "", true);
    o["components"].push_back({{"type", "DeliveryTrigger"}});
    if (withAnimator) o["components"].push_back({{"type", "Animator"}});
    o["children"] = json::array({{{"name", "Marking"}, {"components", json::array({{{"type", "Renderer"}}})}}});
    return o;
}

}  // namespace

json MakeLevelScene(const LevelLayout& layout) {
    // A negative count means one per pallet, while 0 really means none. With two pallets, -1 gives
    // 2 markers and 0 gives an empty list, so tests can also build lists that do not match.
    const int markers = layout.markers < 0 ? layout.pallets : layout.markers;
    const int points = layout.points < 0 ? layout.pallets : layout.points;
    json objects = json::array();
    objects.push_back({{"name", "Level UI"}, {"components", json::array({{{"type", "ui_loader"}}})}});
    objects.push_back(box("Floor", {0, -0.1, 0}, {40, 0.2, 30}, "WallColliders"));

    // One rigidbody on the root and three tagged boxes below it: a test chooses which part of the
    // forklift touches something by passing that child's collider.
    json forklift = {{"name", "Forklift"}, {"position", {-10, 0, 0}},
                     {"components", json::array({{{"type", "Rigidbody"}, {"mass", 3000}}})}};
    forklift["children"] = json::array({box("Chassis", {0, 0.8, 0}, {1.2, 1.6, 2.4}, "Widlak"),
                                        box("Forks", {0, 0.1, 1.6}, {0.9, 0.05, 1.1}, "Forks"),
                                        box("FinishProbe", {0, 0.5, 0}, {1, 1, 1}, "FinishCollider")});
    objects.push_back(forklift);

    json pallets = {{"name", "Pallets"}, {"children", json::array()}};
    for (int i = 0; i < layout.pallets; ++i) pallets["children"].push_back(pallet(i, 0, 4.0f * i, false));
    objects.push_back(pallets);
    // The loot pallet goes to the scene root, outside the Pallets folder. It is therefore not
    // among the container's pallets, and pallet(i) cannot reach it; tests look it up as
    // "LootPallet".
    if (layout.lootbox) objects.push_back(pallet(0, -5, -5, true));

    json markerFolder = {{"name", "Markers"}, {"children", json::array()}};
    for (int i = 0; i < markers; ++i) markerFolder["children"].push_back(markerObject(i));
    objects.push_back(markerFolder);
    json pointFolder = {{"name", "DeliveryPoints"}, {"children", json::array()}};
    for (int i = 0; i < points; ++i) pointFolder["children"].push_back(deliveryPoint(i, layout.reversed && i == 0));
    objects.push_back(pointFolder);

    // Object references are written as paths from the scene root. The two location lists start as
    // empty arrays, so the keys are present even when a count is 0. The entry is completed by the
    // optional blocks below and added to the scene last.
    json lm = {{"type", "LevelManager"},
               {"_palletsContainer", "Pallets"},
               {"_palletsDeliveryLocationsFolder", "DeliveryPoints"},
               {"_ReversedMode", layout.reversed},
               {"_survivalMode", layout.survival},
               {"_finishInTimeHardChallenge", layout.finishInTimeHard},
               {"_palletsPickupLocations", json::array()},
               {"_palletsDeliveryLocations", json::array()}};
    for (int i = 0; i < markers; ++i) lm["_palletsPickupLocations"].push_back("Markers/Marker" + std::to_string(i));
    for (int i = 0; i < points; ++i)
        lm["_palletsDeliveryLocations"].push_back("DeliveryPoints/Point" + std::to_string(i));

    // Without a finish, both the object and the _finishLocation key are absent. With one, the
    // object starts inactive, so a test can see when the level shows it.
    if (layout.finish) {
        json finish = box("Finish", {-12, 0, -8}, {3.5, 2, 5}, "", true);
        finish["active"] = false;
        finish["components"].push_back({{"type", "FinishLine"}});
        finish["children"] = json::array({{{"name", "Sign"}, {"components", json::array({{{"type", "Animator"}}})}}});
        objects.push_back(finish);
        lm["_finishLocation"] = "Finish";
    }
    if (layout.lootbox) lm["_lootbox"] = "LootPallet";
    if (layout.difficultyGroups) {
        objects.push_back({{"name", "EasyHides"}});
        objects.push_back({{"name", "HardOnly"}, {"active", false}});
        // The null puts an empty slot beside the real path, so every level with difficulty groups
        // also loads a list with a gap.
        lm["_easyModeToHide"] = {"EasyHides", nullptr};
        lm["_hardModeToShow"] = "HardOnly";
    }
    // Any positive count marks the level as training. Checkpoints stand 5 units apart along x and
    // start inactive with both state children hidden, so whichever is visible after load was
    // switched on by the level's own code.
    if (layout.checkpoints > 0) {
        json course = {{"name", "Course"}, {"children", json::array()}};
        lm["_thisIsTraining"] = true;
        lm["_Checkpoints"] = json::array();
        for (int i = 0; i < layout.checkpoints; ++i) {
            const std::string name = "Checkpoint" + std::to_string(i);
            json cp = box(name, {5.0 * i, 0, 0}, {3, 2, 1}, "", true);
            cp["active"] = false;
            cp["components"].push_back(
                {{"type", "checkpoint"}, {"_ActiveState", "Course/" + name + "/Active"},
                 {"_CollectedState", "Course/" + name + "/Collected"}});
            cp["children"] = json::array({{{"name", "Active"}, {"active", false}},
                                          {{"name", "Collected"}, {"active", false}}});
            course["children"].push_back(cp);
            lm["_Checkpoints"].push_back("Course/" + name);
        }
        objects.push_back(course);
    }
    // After the pallets: the markers are hung on them at start, after the pallets have listed their renderers.
    objects.push_back({{"name", "LevelManager"}, {"components", json::array({lm})}});
    return {{"objects", objects}};
}

LevelRig::LevelRig(const LevelLayout& layout, const std::function<void(PlayerDataManager&)>& setup, bool doLoad)
    : LevelRig(MakeLevelScene(layout), setup, doLoad) {}

// The scene is copied into scene_ because the builder registered below dumps it to text whenever
// level "7" is loaded, which may be long after the caller's JSON is gone. That builder captures
// this, so the rig must stay where it was constructed.
LevelRig::LevelRig(const json& scene, const std::function<void(PlayerDataManager&)>& setup, bool doLoad)
    : scene_(scene) {
    test = std::make_unique<TestEngine>();
    auto world = std::make_unique<ScriptedPhysicsWorld>();
    // The raw pointer is taken before the move, since world is empty afterwards. It lets tests
    // keep scripting contacts on the backend handed to the engine.
    physics = world.get();
    engine().setPhysics(std::move(world));
    profile = PlayerDataManager::Instance(engine());
    profile->SetLevelId(7);
    // Runs after the level id is set and before any load, so settings such as the difficulty are
    // in place when the level starts.
    if (setup) setup(*profile);
    // Through the scene-file loader, as a level file would be.
    engine().registerSceneBuilder("7", [this](Scene& s) { SceneFileLoader(engine()).loadText(s, scene_.dump(), "7.json"); });
    // This is where the "UI Root" object comes from, so session() throws until the scene
    // "Ingame_UI" has been loaded.
    engine().registerSceneBuilder("Ingame_UI", [](Scene& s) { s.CreateObject("UI Root").AddComponent<RecordingSession>(); });
    if (doLoad) load();
}

// The order matters: markers are collected and floor contacts begun after the scene exists but
// before the first frame. Errors from loading pass through to the caller, which the tests for
// refused scenes rely on. Clearing markers_ first keeps a second load from appending to stale
// pointers.
void LevelRig::load() {
    engine().LoadScene("7");
    // Markers are re-parented at start: keep them by their first place.
    markers_.clear();
    if (GameObject* folder = engine().Find("Markers"))
        for (GameObject* m : folder->children()) markers_.push_back(m);
    // Every pallet rests on the floor.
    for (paletaDolna* b : engine().FindObjectsOfType<paletaDolna>())
        physics->beginContact(*b->gameObject().GetComponent<Collider>(), floor());
    run(0.01);  // first frame: every Start
}

// Searches the loaded scenes in turn and returns the first match, so level and UI objects are
// reached the same way. Inactive objects are found too. A missing path throws and thereby names
// itself in the test output.
GameObject& LevelRig::object(const std::string& path) {
    for (Scene* s : engine().loadedScenes())
        if (GameObject* o = s->find(path)) return *o;
    throw std::runtime_error("no object " + path);
}

RecordingSession& LevelRig::session() { return component<RecordingSession>("UI Root"); }
LevelManager& LevelRig::manager() { return component<LevelManager>("LevelManager"); }
palletBase& LevelRig::palletOf(int i) { return *pallet(i).GetComponent<palletBase>(); }
paletaDolna& LevelRig::body(int i) { return *pallet(i).findChild("Body")->GetComponent<paletaDolna>(); }
Rigidbody& LevelRig::bodyRb(int i) { return *pallet(i).findChild("Body")->GetComponent<Rigidbody>(); }
Collider& LevelRig::bodyCollider(int i) { return *pallet(i).findChild("Body")->GetComponent<Collider>(); }
Collider& LevelRig::probe(int i) { return *pallet(i).findChild("Body/Probe")->GetComponent<Collider>(); }
Collider& LevelRig::pointTrigger(int i) { return *point(i).GetComponent<Collider>(); }
Collider& LevelRig::forkliftBody() { return component<BoxCollider>("Forklift/Chassis"); }
Collider& LevelRig::forks() { return component<BoxCollider>("Forklift/Forks"); }
Collider& LevelRig::finishProbe() { return component<BoxCollider>("Forklift/FinishProbe"); }
Collider& LevelRig::floor() { return component<BoxCollider>("Floor"); }

// Begins the fork contact before the chassis contact, then runs ten frames so that the scripts
// react before the caller goes on.
void LevelRig::engage(int i) {
    physics->beginContact(bodyCollider(i), forks());
    physics->beginContact(bodyCollider(i), forkliftBody());
    run(0.1);
}

// The floor contact ends only after engage, so the pallet goes from floor to forks without a
// moment of touching nothing.
void LevelRig::pickUp(int i) {
    engage(i);
    physics->endContact(bodyCollider(i), floor());
    ScriptedPhysicsWorld::raiseBody(bodyRb(i), 0.1f);
    run(1.2);
}

// Undoes the 0.1 raise of pickUp and begins the floor contact before the forklift contacts end. A
// negative onPoint enters no delivery volume. No time passes here, so the caller must run the
// clock before checking results. The body is not moved to the point; only the trigger event is
// sent.
void LevelRig::setDown(int i, int onPoint) {
    ScriptedPhysicsWorld::raiseBody(bodyRb(i), -0.1f);
    physics->beginContact(bodyCollider(i), floor());
    if (onPoint >= 0) physics->enterTrigger(pointTrigger(onPoint), probe(i));
    physics->endContact(bodyCollider(i), forkliftBody());
    physics->endContact(bodyCollider(i), forks());
}

void LevelRig::takeOff(int i, int fromPoint) {
    physics->exitTrigger(pointTrigger(fromPoint), probe(i));
}

}  // namespace trovanix::testing
