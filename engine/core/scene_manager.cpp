/*
 * Forwards each scene request to the current Engine and keeps no state of its own. What reflect
 * registers are the static operations, so they run without a receiver object.
 */
#include "engine/core/scene_manager.h"

#include "engine/core/engine.h"

namespace engine {

CRADLE_REGISTER(SceneManager)

void SceneManager::reflect(Reflection<SceneManager>& r) {
    r.staticOp("LoadScene", &SceneManager::LoadScene)
        .staticOp("LoadSceneByIndex", &SceneManager::LoadSceneByIndex)
        .staticOp("ReloadActiveScene", &SceneManager::ReloadActiveScene)
        .staticOp("ActiveSceneName", &SceneManager::ActiveSceneName)
        .staticOp("ActiveSceneBuildIndex", &SceneManager::ActiveSceneBuildIndex)
        .staticOp("FailedLoads", &SceneManager::FailedLoads);
}

void SceneManager::LoadScene(std::string name) { Engine::Current().LoadScene(name); }

void SceneManager::LoadSceneByIndex(int buildIndex) { Engine::Current().LoadScene(buildIndex); }

// Goes through the same load by name as LoadScene, and does nothing when no scene is active.
void SceneManager::ReloadActiveScene() {
    if (Scene* s = Engine::Current().activeScene()) Engine::Current().LoadScene(s->name());
}

std::string SceneManager::ActiveSceneName() {
    Scene* s = Engine::Current().activeScene();
    return s ? s->name() : std::string();
}

int SceneManager::ActiveSceneBuildIndex() {
    Scene* s = Engine::Current().activeScene();
    // Without an active scene the index is -1, where ActiveSceneName gives an empty string.
    return s ? s->buildIndex() : -1;
}

int SceneManager::FailedLoads() { return Engine::Current().failedSceneLoads(); }

}  // namespace engine
