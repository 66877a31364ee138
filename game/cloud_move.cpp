/*
 * Each physics step adds a fixed amount to a stored width and writes that width into the object's
 * rectangle, if the object has both a picture and a rectangle.
 */
#include "game/cloud_move.h"

#include "engine/platform/log.h"

namespace game {

CRADLE_REGISTER(CloudMove)

namespace {

void CheckData(const CloudMove& cm, std::vector<std::string>& faults) {
    if (!cm.GetComponent<engine::Image>()) faults.push_back("the object has no Image to draw the cloud with");
    if (!cm.gameObject().rect) faults.push_back("the object has no rect to size the cloud by");
}

}  // namespace

void CloudMove::reflect(engine::Reflection<CloudMove>& r) {
    r.field("changeValue", &CloudMove::changeValue).field("stilValue", &CloudMove::stilValue).check(&CheckData);
}

void CloudMove::Start() {
    sprite_ = GetComponent<engine::Image>();
    if (!sprite_ || !gameObject().rect)
        engine::LogWarning("CloudMove " + gameObject().Path() + ": no picture with a rect to grow; only the width is counted");
}

void CloudMove::FixedUpdate() {
    // Counted before the test below, so the width goes on without a picture; 1 with a change of
    // -0.5 runs 0.5, 0, -0.5.
    stilValue += changeValue;
    if (sprite_ && gameObject().rect) gameObject().rect->size = {stilValue, kHeight};
}

}  // namespace game
