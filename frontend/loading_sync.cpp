#include "frontend/loading_sync.h"

#include <sstream>
#include <string>
#include <vector>

#include "engine/core/scene_manager.h"
#include "engine/platform/log.h"
#include "engine/time/time.h"
#include "frontend/main_menu.h"

namespace frontend {

CRADLE_REGISTER(LoadingSync)

namespace {

std::string Seconds(float s) {
    std::ostringstream out;
    out << s;
    return out.str();
}

void CheckData(const LoadingSync& s, std::vector<std::string>& faults) {
    if (!(s.waitTime > 0)) faults.push_back("waitTime: must be more than 0 seconds, is " + Seconds(s.waitTime));
    if (!s.fillerAsync) faults.push_back("fillerAsync: no image set; the bar cannot fill");
}

}  // namespace

void LoadingSync::reflect(engine::Reflection<LoadingSync>& r) {
    r.field("fillerAsync", &LoadingSync::fillerAsync)
        .field("waitTime", &LoadingSync::waitTime)
        .op("SetEnabled", &engine::Component::SetEnabled)
        .check(&CheckData);
}

void LoadingSync::OnEnable() { loadRequested_ = false; }

void LoadingSync::Update() {
    if (!fillerAsync || !(waitTime > 0)) return;  // reported by the data check
    engine::Image& bar = *fillerAsync;
    if (loadRequested_ && engine::SceneManager::FailedLoads() > failedLoadsAtRequest_) {
        bar.fillAmount = 0.0f;
        gameObject().SetActive(false);  // OnEnable clears the request for the next try
        return;
    }
    bar.fillAmount += (1.0f / waitTime) * engine::Time::deltaTime();
    if (bar.fillAmount.value() < 1.0f || loadRequested_) return;

    // The menu's mode number stays readable through the reference after the menu
    // scene is gone; only a run that never showed the menu has none.
    const MainMenu* menu = MainMenu::instance.Get();
    if (!menu) {
        if (!warnedNoMenu_) engine::LogWarning("LoadingSync: no main menu has run, so no play mode is chosen; the bar stays full");
        warnedNoMenu_ = true;
        return;
    }
    if (menu->Number == 1 || menu->Number == 2) {
        loadRequested_ = true;
        failedLoadsAtRequest_ = engine::SceneManager::FailedLoads();
        engine::SceneManager::LoadScene("GamePlay");
    }
}

}  // namespace frontend
