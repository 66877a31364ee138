/*
 * Waits for a set delay after the component starts and then loads one named scene, or does nothing
 * when no name is set.
 */
#include "frontend/scene_hand_over.h"

#include <sstream>
#include <vector>

#include "engine/core/scene_manager.h"

namespace frontend {

CRADLE_REGISTER(SceneHandOver)

namespace {

std::string Seconds(float s) {
    std::ostringstream out;
    out << s;
    return out.str();
}

void CheckData(const SceneHandOver& s, std::vector<std::string>& faults) {
    if (s.sceneName.empty()) faults.push_back("sceneName: no scene named");
    // Written as a negation so that NaN is reported too; a plain test for less than 0 would let it
    // pass.
    if (!(s.delay >= 0)) faults.push_back("delay: must be 0 seconds or more, is " + Seconds(s.delay));
}

}  // namespace

void SceneHandOver::reflect(engine::Reflection<SceneHandOver>& r) {
    r.field("sceneName", &SceneHandOver::sceneName).field("delay", &SceneHandOver::delay).check(&CheckData);
}

void SceneHandOver::Start() {
    if (sceneName.empty()) return;  // reported by the data check
    StartRoutine(HandOver());
}

engine::Routine SceneHandOver::HandOver() {
    // A negative or NaN delay becomes 0 here, so the scene still loads.
    co_await engine::WaitSeconds{delay > 0 ? delay : 0};
    engine::SceneManager::LoadScene(sceneName);
}

}  // namespace frontend
