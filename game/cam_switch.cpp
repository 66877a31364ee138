/*
 * Gates a two-camera toggle on the state of a message handler. Switch checks in turn for a
 * handler, running text, used-up messages and both cameras, and flips the view if nothing stopped
 * it; Finish runs the closing actions without those checks.
 */
#include "game/cam_switch.h"

#include "engine/platform/log.h"

namespace game {

CRADLE_REGISTER(CamSwitch)

namespace {

// Which camera is enabled at load cannot be checked here: the second view is
// switched off by the level when its guide opens.
void CheckData(const CamSwitch& cs, std::vector<std::string>& faults) {
    if (!cs.cam_1) faults.push_back("cam_1: not set");
    if (!cs.cam_2) faults.push_back("cam_2: not set");
    if (cs.cam_1 && cs.cam_1 == cs.cam_2) faults.push_back("cam_2: the same camera as cam_1; there is no view to switch to");
    if (!cs.handler) faults.push_back("handler: not set; nothing tells the switch when the messages are used up");
}

}  // namespace

void CamSwitch::reflect(engine::Reflection<CamSwitch>& r) {
    r.field("cam_1", &CamSwitch::cam_1)
        .field("cam_2", &CamSwitch::cam_2)
        .field("handler", &CamSwitch::handler)
        .field("Finished", &CamSwitch::Finished)
        .op("Switch", &CamSwitch::Switch)
        .op("Finish", &CamSwitch::Finish)
        .check(&CheckData);
}

void CamSwitch::Switch() {
    TextHandler* h = handler.Live();
    if (!h) {
        engine::LogWarning("CamSwitch " + gameObject().Path() + ": no message handler; nothing switched");
        return;
    }
    if (h->TextAnimating()) return;
    // The last message still flips the view: with a total of 3, a current message of 3 switches
    // and 4 finishes.
    if (h->CurrentMessage() > h->TotalMessages()) {
        Finish();
        return;
    }
    engine::Camera* one = cam_1.Live();
    engine::Camera* two = cam_2.Live();
    // Both cameras are checked before either changes, so a missing one cannot leave the view half
    // switched.
    if (!one || !two) {
        engine::LogWarning("CamSwitch " + gameObject().Path() + ": a camera is missing; nothing switched");
        return;
    }
    // The first camera's state decides both, so even if both were enabled, one ends up on and the
    // other off.
    const bool toSecond = one->enabled();
    one->SetEnabled(!toSecond);
    two->SetEnabled(toSecond);
}

void CamSwitch::Finish() { Finished.Invoke(); }

}  // namespace game
