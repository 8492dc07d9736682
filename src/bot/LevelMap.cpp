/*
 * Turns the running scene into the plain measurements that planning and steering work on. One pass
 * finds the forklift and measures it in its own body frame, then collects pallets, collectibles,
 * obstacles and the floor's bounds in world space. Box corners feed both kinds of measurement: an
 * extent in a chosen frame for vehicle and pallets, an oriented rectangle on the floor for
 * obstacles. After a successful read, pallet poses, delivery status, speed and fork height are
 * taken live from the scene objects, while the shape and the obstacles that cannot move stay as
 * measured. The position queries go through pointers that the read sets, so it has to succeed
 * first.
 */
#include "bot/LevelMap.h"

#include <cmath>
#include <limits>

#include "level/Checkpoint.h"
#include "level/Collectibles.h"
#include "level/LevelManager.h"
#include "level/Mechanisms.h"
#include "level/Pallet.h"
#include "level/Props.h"
#include "level/RodeoLevelManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/scene/Engine.h"
#include "session/UIManager.h"
#include "vehicle/Forklift_Controller.h"

namespace trovanix::bot {

namespace {

// Obstacles that reach no higher than this are floor; those that start above the forklift's
// roof are overhead.
constexpr float kFloorTop = 0.06f;
constexpr float kOverhead = 2.6f;

// Counts the object itself as under the ancestor, so passing the forklift's root also matches
// colliders that sit directly on it.
bool isUnder(const GameObject* object, const GameObject* ancestor) {
    for (const GameObject* o = object; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// The corners of a collider's box in world space.
bool cornersOf(const Collider& c, Vector3 (&out)[8]) {
    // Only boxes and spheres have corners here; a sphere is treated as the cube around it. For
    // other collider kinds the result is false and `out` stays unwritten, so callers must check
    // before using it.
    Vector3 half;
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) half = box->size * 0.5f;
    else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) half = Vector3::one() * sphere->radius;
    else return false;
    const Transform& t = c.transform();
    int i = 0;
    // The x sign varies slowest and z fastest: index 0 is (-,-,-), 1 is (-,-,+) and 4 is (+,-,-).
    // footprintOf relies on corners 0 and 4 differing in x alone, so the loops cannot be reordered
    // freely.
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sy = -1; sy <= 1; sy += 2)
            for (int sz = -1; sz <= 1; sz += 2)
                out[i++] = t.TransformPoint(c.center + Vector3{half.x * float(sx), half.y * float(sy), half.z * float(sz)});
    return true;
}

// Starts inside out, with minimum above maximum, so the first point added sets both ends. Each
// point updates all three axes, which is why the emptiness test needs to look at x only.
struct Extent {
    float minX = std::numeric_limits<float>::max(), maxX = -std::numeric_limits<float>::max();
    float minY = std::numeric_limits<float>::max(), maxY = -std::numeric_limits<float>::max();
    float minZ = std::numeric_limits<float>::max(), maxZ = -std::numeric_limits<float>::max();
    void add(Vector3 p) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
    bool empty() const { return minX > maxX; }
};

// The extent of a collider's corners in the frame of `frame`.
void addInFrame(Extent& e, const Collider& c, const Transform& frame) {
    Vector3 corners[8];
    if (!cornersOf(c, corners)) return;
    // The result is aligned to the target frame, so a box turned within it measures larger than it
    // is: a 1 x 1 m box at 45 degrees spans about 1.41 m.
    for (const Vector3& p : corners) e.add(frame.InverseTransformPoint(p));
}

}  // namespace

bool LevelMap::footprintOf(const Collider& c, Footprint& out, float& minY, float& maxY) {
    Vector3 corners[8];
    if (!cornersOf(c, corners)) return false;
    // The box's own x axis on the floor gives the rectangle's orientation.
    P2 ax = flat(corners[4] - corners[0]).normalized();
    // A box standing on end has its x axis vertical, so both corners fall on one floor point and
    // the direction normalizes to zero. World x is used then; the rectangle still encloses all
    // corners, though not always tightly.
    if (ax.length() < 0.5f) ax = {1, 0};
    const P2 az{-ax.z, ax.x};
    float u0 = std::numeric_limits<float>::max(), u1 = -u0, v0 = u0, v1 = -u0;
    minY = std::numeric_limits<float>::max();
    maxY = -minY;
    // All eight corners are projected, not just the bottom four, so a tilted box gets the
    // rectangle that covers its whole shadow on the floor.
    for (const Vector3& p : corners) {
        const P2 q = flat(p);
        u0 = std::min(u0, dot(q, ax)), u1 = std::max(u1, dot(q, ax));
        v0 = std::min(v0, dot(q, az)), v1 = std::max(v1, dot(q, az));
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    out.axisX = ax;
    out.axisZ = az;
    out.halfX = (u1 - u0) / 2;
    out.halfZ = (v1 - v0) / 2;
    // The ranges are measured from the world origin along the two axes, so their midpoints add up
    // to a world position. An unturned box spanning x 2 to 6 and z 1 to 3 gives centre (4, 2) and
    // halves 2 and 1.
    out.center = ax * ((u0 + u1) / 2) + az * ((v0 + v1) / 2);
    return true;
}

// Worked out anew on each call from the body's current transform, so it follows a pallet that is
// carried or pushed. Only the local centre and half sizes date from the read.
Footprint PalletInfo::footprint() const {
    const Transform& t = bodyObject->transform();
    Footprint f;
    f.center = flat(t.TransformPoint({localCenter.x, 0, localCenter.z}));
    f.axisX = flat(t.right()).normalized();
    f.axisZ = flat(t.forward()).normalized();
    f.halfX = halfX;
    f.halfZ = halfZ;
    return f;
}

P2 PalletInfo::center() const { return footprint().center; }

// Becomes {0, 0} if the pallet is tipped so far that its forward axis is vertical.
P2 PalletInfo::pocketAxis() const { return flat(bodyObject->transform().forward()).normalized(); }

// The height of the body's origin, not of its underside; `bottomY` holds the underside relative to
// that origin.
float PalletInfo::height() const { return bodyObject->transform().position().y; }

// Returns false while there is neither a level manager nor goals, or no controlled forklift yet.
// It can be called again: the shape is reset and the lists are cleared before being refilled. Past
// the first check, `manager` may be null only when `goals` is set, and the later choices between
// the two depend on that.
bool LevelMap::read(Engine& engine) {
    GameObject* managerObject = engine.Find("LevelManager");
    manager = managerObject ? managerObject->GetComponent<LevelManager>() : nullptr;
    if (!manager && !goals) return false;
    UIManager* ui = engine.FindObjectOfType<UIManager>();
    forklift = ui ? ui->controls().controlledForklift() : nullptr;
    if (!forklift) return false;
    body = &forklift->gameObject();
    root = body->parent() ? body->parent() : body;
    forks = forklift->Widelki;
    const Transform& frame = body->transform();

    // ---- The vehicle -----------------------------------------------------------------------
    shape = VehicleShape{};
    shape.maxSteerDegrees = forklift->maxSteeringAngle;
    float fixedZ = 0, steeredZ = 0;
    bool haveFixed = false, haveSteered = false;
    // The axle's z is the mean of its two wheels in the body frame. With the fixed axle at 0.6 and
    // the steered one at -0.7, the wheelbase is 1.3 and the steered axle counts as behind. If
    // several axles are of one kind, the last one wins.
    for (const AxleInfo& axle : forklift->axleInfos) {
        if (!axle.leftWheel || !axle.rightWheel) continue;
        const Vector3 l = frame.InverseTransformPoint(axle.leftWheel->transform().position());
        const Vector3 r = frame.InverseTransformPoint(axle.rightWheel->transform().position());
        const float z = (l.z + r.z) / 2;
        if (axle.steering) steeredZ = z, haveSteered = true;
        else fixedZ = z, haveFixed = true;
    }
    if (haveFixed) shape.frontAxleZ = fixedZ;
    if (haveFixed && haveSteered) {
        // The floor of 0.3 m keeps the wheelbase from reaching zero when both axles measure at
        // nearly the same place.
        shape.wheelbase = std::max(0.3f, std::fabs(fixedZ - steeredZ));
        shape.steeredAxleBehind = steeredZ < fixedZ;
    }
    Extent chassis;
    // Colliders attached to another rigidbody below the body are left out, since they can move
    // relative to the chassis.
    for (Collider* c : body->GetComponentsInChildren<Collider>())
        if (!c->isTrigger && c->attachedRigidbody() == body->GetComponent<Rigidbody>()) addInFrame(chassis, *c, frame);
    if (!chassis.empty()) {
        // The wider side is used for both, keeping the outline symmetric about the centre line:
        // -0.5 to 0.6 gives a half width of 0.6.
        shape.halfWidth = std::max(std::fabs(chassis.minX), std::fabs(chassis.maxX));
        shape.rearZ = chassis.minZ;
        shape.frontZ = chassis.maxZ;
    }
    if (forks) {
        // The backrest is the carriage's tallest solid; the forks reach furthest forward.
        float tallest = -1;
        Extent tines;
        bool haveTines = false;
        for (Collider* c : forks->GetComponentsInChildren<Collider>()) {
            if (c->isTrigger) continue;
            Extent e;
            addInFrame(e, *c, frame);
            if (e.empty()) continue;
            if (e.maxY - e.minY > tallest) {
                tallest = e.maxY - e.minY;
                shape.backrestZ = e.maxZ;
            }
        }
        // A second pass is needed because the backrest's front face is known only once all solids
        // have been compared. What reaches more than 5 cm beyond that face counts as a tine.
        for (Collider* c : forks->GetComponentsInChildren<Collider>()) {
            if (c->isTrigger) continue;
            Extent e;
            addInFrame(e, *c, frame);
            if (e.empty() || e.maxZ <= shape.backrestZ + 0.05f) continue;
            tines.add({e.minX, e.minY, e.minZ});
            tines.add({e.maxX, e.maxY, e.maxZ});
            haveTines = true;
        }
        if (haveTines) {
            shape.forkTipZ = tines.maxZ;
            shape.forkHalfSpread = (tines.maxX - tines.minX) / 2;
        }
        // The body's front takes in the backrest but not the tines, whose reach is kept apart in
        // `forkTipZ`.
        shape.frontZ = std::max(shape.frontZ, shape.backrestZ);
        // Taken as the zero of forkHeight(), so the read has to happen while the forks are at
        // rest. If this is 0.10 and the difference later reads 0.32, the forks are at 0.22.
        forkRestOffset = forks->transform().localPosition().y - body->transform().localPosition().y;
    }
    finishProbe = nullptr;
    for (Collider* c : root->GetComponentsInChildren<Collider>(true))
        if (c->CompareTag("FinishCollider")) {
            finishProbe = c;
            break;
        }

    // ---- Pallets and their points ---------------------------------------------------------
    pallets.clear();
    const std::vector<palletBase*>& listed = goals ? goals->pallets : manager->_pallets;
    const std::vector<GameObject*>& points = goals ? goals->targets : manager->_palletsDeliveryLocations;
    GameObject* container = goals ? goals->container : manager->_palletsContainer;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        PalletInfo p;
        // The index is the place in the source list, which the status list shares. Null entries
        // are skipped, so a list of A, null, C yields indices 0 and 2, and position in `pallets`
        // need not equal `index`.
        p.index = static_cast<int>(i);
        p.pallet = listed[i];
        if (!p.pallet) continue;
        p.body = p.pallet->gameObject().GetComponentInChildren<paletaDolna>(true);
        p.bodyObject = p.body ? &p.body->gameObject() : &p.pallet->gameObject();
        p.deliveryPoint = i < points.size() ? points[i] : nullptr;
        // In the manager's reversed mode all pallets share the first delivery point.
        if (!goals && manager->_ReversedMode && !points.empty()) p.deliveryPoint = points.front();
        Extent e;
        // Measured in the pallet body's own frame, so the sizes do not depend on how the pallet is
        // turned at the time of the read.
        for (Collider* c : p.bodyObject->GetComponentsInChildren<Collider>(true))
            if (!c->isTrigger) addInFrame(e, *c, p.bodyObject->transform());
        if (!e.empty()) {
            p.localCenter = {(e.minX + e.maxX) / 2, (e.minZ + e.maxZ) / 2};
            p.halfX = (e.maxX - e.minX) / 2;
            p.halfZ = (e.maxZ - e.minZ) / 2;
            p.bottomY = e.minY;
        }
        pallets.push_back(p);
    }
    finish = goals ? goals->finish : manager->_finishLocation;
    finishVolume = finish ? finish->GetComponent<BoxCollider>() : nullptr;
    collectibles.clear();
    for (CollectibleObject* c : engine.FindObjectsOfType<CollectibleObject>())
        collectibles.push_back({c, c->_thisIsSafetyPoster, flat(c->transform().position()), nullptr});
    for (Nutcracker* n : engine.FindObjectsOfType<Nutcracker>()) {
        const Collider* c = n->gameObject().GetComponent<Collider>();
        // Nutcrackers share the list with the other collectibles, told apart by a null first
        // member; those without a trigger collider are not listed.
        if (c && c->isTrigger) collectibles.push_back({nullptr, false, flat(n->transform().position()), n});
    }

    // ---- Floor and obstacles --------------------------------------------------------------
    Extent floor;
    obstacles.clear();
    for (Collider* c : engine.FindObjectsOfType<Collider>()) {
        {
            // A trigger that fails the level (a disqualification zone, a pedestrian's reach) is
            // kept clear of, as a player keeps clear of it, and so is a conveyor's belt, which
            // carries off whatever reaches into it, the forklift too; other triggers are passed
            // through.
            GameObject& o = c->gameObject();
            const bool keptClear = c->isTrigger && (o.GetComponent<DiscqualifyScript>() || o.GetComponent<RodeoHuman>() ||
                                                    o.GetComponent<ConveyorBelt>());
            if ((c->isTrigger && !keptClear) || !c->isActiveAndEnabled()) continue;
            // The forklift must not block itself, and pallets in the container are tracked through
            // `pallets` instead.
            if (isUnder(&o, root)) continue;
            if (container && isUnder(&o, container)) continue;
            Footprint f;
            float y0 = 0, y1 = 0;
            if (!footprintOf(*c, f, y0, y1)) continue;
            // Judged by the top face: a slab from -0.2 to 0 widens the floor's bounds, while a
            // kerb with its top at 0.1 becomes an obstacle.
            if (y1 <= kFloorTop) {
                Vector3 corners[8];
                cornersOf(*c, corners);
                for (const Vector3& p : corners) floor.add(p);
                continue;
            }
            if (y0 >= kOverhead) continue;
            const Rigidbody* rb = c->attachedRigidbody();
            // A body that physics can push is marked as moving, so that refreshMovingObstacles()
            // measures it again; the rest keep this footprint.
            obstacles.push_back({c, rb && !rb->isKinematic, f});
        }
    }
    // With no floor collider found, a 100 m square around the origin stands in, so the bounds are
    // never inside out.
    if (floor.empty()) {
        floor.add({-50, 0, -50});
        floor.add({50, 0, 50});
    }
    minX = floor.minX, maxX = floor.maxX, minZ = floor.minZ, maxZ = floor.maxZ;
    return true;
}

// An index outside the status list, or no list at all, counts as not delivered.
bool LevelMap::palletDone(int index) const {
    const std::vector<bool>* status = goals ? goals->status : manager ? &manager->_palletsDeliveryStatus : nullptr;
    return status && index >= 0 && static_cast<std::size_t>(index) < status->size() &&
           (*status)[static_cast<std::size_t>(index)];
}

bool LevelMap::allPalletsDone() const {
    if (!goals) return manager && manager->AllPalletsDelivered();
    // Goals without a status list count as complete here, although palletDone() answers false for
    // each of their pallets.
    if (!goals->status) return true;
    for (bool done : *goals->status)
        if (!done) return false;
    return true;
}

// Updates footprints in place; obstacles are neither added nor dropped, and the new heights are
// not used to sort them again into floor or overhead. The stored colliders must still exist.
void LevelMap::refreshMovingObstacles() {
    for (Obstacle& o : obstacles) {
        if (!o.moves) continue;
        float y0 = 0, y1 = 0;
        footprintOf(*o.collider, o.footprint, y0, y1);
    }
}

// The middle of the fixed axle, the point a vehicle steered by its other axle turns about without
// sliding sideways.
P2 LevelMap::axlePoint() const { return flat(body->transform().TransformPoint({0, 0, shape.frontAxleZ})); }

P2 LevelMap::forward() const { return flat(body->transform().forward()).normalized(); }

// Signed: negative in reverse. Sideways and vertical motion do not count.
float LevelMap::forwardSpeed() const {
    const Rigidbody* rb = body->GetComponent<Rigidbody>();
    return rb ? dot(flat(rb->velocity), forward()) : 0.0f;
}

float LevelMap::forkHeight() const {
    if (!forks) return 0;
    return forks->transform().localPosition().y - body->transform().localPosition().y - forkRestOffset;
}

}  // namespace trovanix::bot
