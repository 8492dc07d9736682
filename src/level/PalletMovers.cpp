/*
 * Drives a pallet along the waypoints held by a separate PalletMoverBase, one physics step at a
 * time, and spins the loot pallet. _currentWaypoint carries the progress and only goes up here, so
 * the route ends once it passes the last entry.
 */
#include "level/PalletMovers.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"

namespace trovanix {

namespace {
constexpr float kReached = 0.3f;
constexpr float kFaceWithin = 0.5f;
}  // namespace

void movingPallet::FixedUpdate() {
    if (!_pmb || _pmb->_waypoints.empty()) return;
    const auto& points = _pmb->_waypoints;
    // Past the last waypoint the pallet stays where it is.
    if (_currentWaypoint < 0 || static_cast<std::size_t>(_currentWaypoint) >= points.size()) return;
    Transform& t = transform();
    const Vector3 target = points[static_cast<std::size_t>(_currentWaypoint)];
    // A step that reaches a waypoint only advances the index; movement resumes on the next step.
    // The pallet may therefore stop up to 0.3 short of the last point.
    if (Vector3::distance(t.position(), target) < kReached) {
        ++_currentWaypoint;
    } else {
        t.setPosition(Vector3::moveTowards(t.position(), target, speed * engine().time().deltaTime()));
    }
    // The increment above may have passed the end, and the read below would then be out of range.
    if (static_cast<std::size_t>(_currentWaypoint) >= points.size()) return;
    const Vector3 next = points[static_cast<std::size_t>(_currentWaypoint)];
    const float distance = Vector3::distance(t.position(), next);
    // At almost zero distance there is no usable direction to look in.
    if (distance < kFaceWithin && distance > 1e-4f) t.LookAt(next);
}

// Not scaled by time: a _speed of 1 turns 60 degrees per second at 60 frames per second.
void rotateLootPallet::Update() { transform().Rotate(Vector3(0, -_speed, 0), Space::Self); }

TROVANIX_REGISTER_COMPONENT(PalletMoverBase) {
    fields.add("_waypoints", &PalletMoverBase::_waypoints);
    fields.add("_palletsContainer", &PalletMoverBase::_palletsContainer);
    fields.add("_loop", &PalletMoverBase::_loop);
    fields.add("_pingpong", &PalletMoverBase::_pingpong);
    fields.add("_waitTimeAtEachPoint", &PalletMoverBase::_waitTimeAtEachPoint);
}

TROVANIX_REGISTER_COMPONENT(movingPallet) {
    fields.add("_pmb", &movingPallet::_pmb);
    fields.add("_currentWaypoint", &movingPallet::_currentWaypoint);
    fields.add("speed", &movingPallet::speed);
}

TROVANIX_REGISTER_COMPONENT(rotateLootPallet) {
    fields.add("_speed", &rotateLootPallet::_speed);
}

}  // namespace trovanix
