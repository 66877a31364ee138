// SceneManager: scene loading as operations that action lists and buttons can
// call ("SceneManager.LoadScene" with a scene name), and the same in code.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {

// Registered for its static operations only; it is never placed on an object.
class SceneManager final : public Component {
    CRADLE_COMPONENT(SceneManager)
public:
    // Replace the current scene at the end of this frame.
    static void LoadScene(std::string name);
    static void LoadSceneByIndex(int buildIndex);
    // Load the running scene again.
    static void ReloadActiveScene();
    static std::string ActiveSceneName();
    static int ActiveSceneBuildIndex();
    // How many loads of this run were refused for a fault (the scene that asked stays).
    static int FailedLoads();
};

}  // namespace engine
