// TaskPose: one visible step of a level's task. `Begin` plays the actor's
// animator state (the mother rocks, feeds, waters; the baby sleeps, giggles)
// and runs `onStart` (props move); after `seconds` of scaled time the actor
// returns to `endState` and `onEnd` runs (the next marker opens, the level
// completes). A pose already running is not restarted. As it begins the actor
// turns to `face` (the high chair she feeds at, the tub); while it runs, the
// actor's PlayerWalker (the mother's) holds her where she stands, so she cannot
// walk off in the middle of feeding or rocking. With `stepIn` she first steps
// up to what she faces, until she is that close to it or stands against it, so
// that a cot or a tub is not tended from a metre away.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/data/action_list.h"
#include "engine/time/routine.h"

namespace engine {
class Animator;
}

namespace game {

class TaskPose : public engine::Component {
    CRADLE_COMPONENT(TaskPose)
public:
    engine::Ref<engine::Animator> actor;  // who is posed
    engine::Ref<engine::GameObject> face;  // what the actor turns to as the step begins; empty: she stays turned as she is
    std::string state;                    // the animator state held during the step
    float seconds = 2;                    // scaled seconds the step lasts
    float stepIn = 0;                     // metres from `face` she steps up to as the step begins; 0: she stays put
    std::string endState = "Idle";        // played when the step ends; empty: left as it is
    engine::ActionList onStart;           // run as the step begins
    engine::ActionList onEnd;             // run when the step is over
    bool posing = false;                  // runtime: the step is under way

    void Begin();

    void OnDisable() override { End(); }

private:
    engine::Routine Hold();
    // The step is over: the actor may walk again.
    void End();
    void HoldActor(bool on) const;
    // Turns the actor about the vertical towards `face`.
    void FaceTheTask() const;
    // One frame's step of the actor towards `face`; false once she is close
    // enough, against it, or has nothing to step to.
    bool StepIn(float dt) const;
};

}  // namespace game
