// SceneHandOver: loads a named scene after a delay of scaled time, counted from the
// component's start, so that a scene placed in front of another reaches it
// without any tap.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace frontend {

class SceneHandOver : public engine::Component {
    CRADLE_COMPONENT(SceneHandOver)
public:
    std::string sceneName;  // the scene to load
    float delay = 1;        // seconds of scaled time before loading it

    void Start() override;

private:
    engine::Routine HandOver();
};

}  // namespace frontend
