#pragma once
// What the driving bot knows of a level: the forklift's shape and controls geometry, the pallets
// with their delivery points, the finish, the floor and the obstacles on it. All of it is read
// from the scene objects and their colliders once the level has started; poses are read again
// whenever they are needed, since pallets and loose props move.

#include <vector>

#include "bot/Geometry.h"

namespace trovanix {
class BoxCollider;
class CollectibleObject;
class Collider;
class Engine;
class Forklift_Controller;
class GameObject;
class LevelManager;
class Nutcracker;
class paletaDolna;
class palletBase;
class Scene;
}  // namespace trovanix

namespace trovanix::bot {

// The forklift in its own body frame (x right, z forward, metres).
struct VehicleShape {
    float frontAxleZ = 0;   // the fixed (driven) axle: the point the bot steers by
    float wheelbase = 1;    // fixed axle to steered axle
    float maxSteerDegrees = 30;
    bool steeredAxleBehind = true;
    float halfWidth = 0.6f;
    float rearZ = -1;       // rear end of the chassis
    float frontZ = 1;       // front of the chassis (mast)
    float backrestZ = 1;    // front face of the fork backrest
    float forkTipZ = 2;     // tips of the forks
    float forkHalfSpread = 0.3f;  // centre line to each fork
};

struct PalletInfo {
    int index = 0;
    palletBase* pallet = nullptr;
    paletaDolna* body = nullptr;
    GameObject* bodyObject = nullptr;
    GameObject* deliveryPoint = nullptr;
    // The pallet's solid extent in its body frame (centre and half sizes on the floor plane).
    P2 localCenter;
    float halfX = 0.5f, halfZ = 0.5f;
    float bottomY = 0;  // lowest solid point, body frame

    // Where it is now.
    Footprint footprint() const;
    P2 center() const;
    // The fork pockets run along this direction (and its opposite).
    P2 pocketAxis() const;
    float height() const;  // world height of the body's origin
};

// A letter, the safety poster or a winter level's nutcracker on the floor, to be driven through.
struct CollectibleInfo {
    CollectibleObject* item = nullptr;  // none for a nutcracker
    bool poster = false;
    P2 at;  // where it stands
    Nutcracker* nutcracker = nullptr;
};

struct Obstacle {
    Collider* collider = nullptr;
    bool moves = false;  // has a non-kinematic body: read its pose again before planning
    Footprint footprint;
};

// What a mode asks the bot to deliver, in place of the level manager's pallets: the pallets, where
// each goes, which are done, the finish, and the folder whose colliders are the pallets' (a mode's
// driver fills it and keeps `status` up to date).
struct LevelGoals {
    std::vector<palletBase*> pallets;
    std::vector<GameObject*> targets;  // pallet i goes onto targets[i]
    const std::vector<bool>* status = nullptr;
    GameObject* finish = nullptr;
    GameObject* container = nullptr;
};

class LevelMap {
public:
    // Reads the level; false while it is not all there (no level manager, no forklift yet).
    bool read(Engine& engine);

    LevelManager* manager = nullptr;
    // Set before read(): the pallets and the finish come from here instead of the level manager.
    const LevelGoals* goals = nullptr;
    // Pallet i is delivered / every pallet is.
    bool palletDone(int index) const;
    bool allPalletsDone() const;
    Forklift_Controller* forklift = nullptr;
    GameObject* body = nullptr;   // the forklift's body (with the controller)
    GameObject* root = nullptr;   // the forklift's root object
    GameObject* forks = nullptr;  // the fork carriage
    VehicleShape shape;
    std::vector<PalletInfo> pallets;
    GameObject* finish = nullptr;
    BoxCollider* finishVolume = nullptr;
    // The forklift's collider that fires the finish, if it has one.
    Collider* finishProbe = nullptr;
    // Floor extent.
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
    std::vector<Obstacle> obstacles;
    // The letters and the poster the level shows (those hidden at its start are not listed), in
    // scene order, then the nutcrackers that crack at a touch (their collider a trigger).
    std::vector<CollectibleInfo> collectibles;

    // Poses of the moving obstacles brought up to date.
    void refreshMovingObstacles();

    // The forklift now: the fixed axle's centre on the floor and the body's forward direction.
    P2 axlePoint() const;
    P2 forward() const;
    // Speed along the body's forward direction (negative when reversing).
    float forwardSpeed() const;
    float forkHeight() const;  // fork carriage above its lowest position at start
    float forkRestOffset = 0;

    // The footprint of a collider as it stands now (its box, or its sphere's square).
    static bool footprintOf(const Collider& c, Footprint& out, float& minY, float& maxY);
};

}  // namespace trovanix::bot
