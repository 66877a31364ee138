/*
 * Asks the car each frame whether it is driven and switches the two pads to opposite states;
 * without a live car the walking pad is the one shown.
 */
#include "game/controls/touch_controls.h"

namespace game {

CRADLE_REGISTER(TouchControls)

namespace {

void CheckData(const TouchControls& tc, std::vector<std::string>& faults) {
    if (!tc.walkPad) faults.push_back("walkPad: not set");
    if (!tc.drivePad) faults.push_back("drivePad: not set");
    if (tc.walkPad && tc.walkPad == tc.drivePad) faults.push_back("drivePad: the same object as walkPad");
    if (!tc.car) faults.push_back("car: not set; the driving pad would never show");
}

}  // namespace

void TouchControls::reflect(engine::Reflection<TouchControls>& r) {
    r.field("car", &TouchControls::car)
        .field("walkPad", &TouchControls::walkPad)
        .field("drivePad", &TouchControls::drivePad)
        .op("Refresh", &TouchControls::Refresh)
        .check(&CheckData);
}

void TouchControls::Refresh() {
    const CarDriver* c = car.Live();
    const bool drive = c && c->Driving();
    // The walking pad is wrong when its own flag equals `drive`, the driving pad when it differs.
    // Testing first means SetActive is called on a change and not every frame.
    if (auto* w = walkPad.Live(); w && w->activeSelf() == drive) w->SetActive(!drive);
    if (auto* d = drivePad.Live(); d && d->activeSelf() != drive) d->SetActive(drive);
}

}  // namespace game
