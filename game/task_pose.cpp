/*
 * Runs one timed step of a task on an actor. Begin marks the step as running, holds the actor's
 * walker, turns her, plays the state and starts the Hold routine, which moves her closer frame by
 * frame and then waits out the remaining time. End lets the walker go, and is reached both from
 * the routine and from OnDisable.
 */
#include "game/task_pose.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/character_controller.h"
#include "engine/platform/log.h"
#include "engine/time/time.h"
#include "engine/ui/animator.h"
#include "game/controls/heading.h"
#include "game/controls/player_walker.h"

namespace game {

CRADLE_REGISTER(TaskPose)

namespace {

constexpr float kStepSpeed = 2.5f;     // metres per second she steps in at
// At 2.5 metres per second for half a second she covers about 1.25 metres.
constexpr float kStepSeconds = 0.5f;   // the longest she steps in for

void CheckData(const TaskPose& p, std::vector<std::string>& faults) {
    if (p.seconds < 0) faults.push_back("seconds: negative; a step lasts zero seconds or more");
    if (!p.state.empty() && !p.actor) faults.push_back("actor: not set; state \"" + p.state + "\" has no one to pose");
    if (p.face && !p.actor) faults.push_back("face: set, but there is no actor to turn to it");
    if (p.stepIn < 0) faults.push_back("stepIn: negative; a distance is zero or more");
    if (p.stepIn > 0 && !p.face) faults.push_back("stepIn: set, but there is nothing to face and step up to");
}

}  // namespace

void TaskPose::reflect(engine::Reflection<TaskPose>& r) {
    r.field("actor", &TaskPose::actor)
        .field("face", &TaskPose::face)
        .field("state", &TaskPose::state)
        .field("seconds", &TaskPose::seconds)
        .field("stepIn", &TaskPose::stepIn)
        .field("endState", &TaskPose::endState)
        .field("onStart", &TaskPose::onStart)
        .field("onEnd", &TaskPose::onEnd)
        .field("posing", &TaskPose::posing)
        .op("Begin", &TaskPose::Begin)
        .check(&CheckData);
}

void TaskPose::Begin() {
    if (posing) return;
    if (!isActiveAndEnabled()) {
        engine::LogWarning("TaskPose " + gameObject().Path() + ": inactive, the step cannot run");
        return;
    }
    // Set before onStart runs, so a Begin called from that list returns at once.
    posing = true;
    HoldActor(true);
    FaceTheTask();
    if (engine::Animator* a = actor.Get(); a && !state.empty()) a->Play(state);
    if (!onStart.empty()) onStart.Invoke();
    StartRoutine(Hold());
}

engine::Routine TaskPose::Hold() {
    float stepped = 0;
    // The time spent stepping counts towards seconds: with seconds at 2 and 0.5 spent here, the
    // wait below is 1.5. The last frame may carry stepped past seconds, which is why that wait is
    // clamped at zero.
    while (stepIn > 0 && stepped < std::min(kStepSeconds, seconds)) {
        co_await engine::NextFrame{};
        const float dt = engine::Time::deltaTime();
        stepped += dt;
        // A frame with no scaled time is passed over; StepIn would see no movement in it and end
        // the approach during a pause.
        if (dt > 0 && !StepIn(dt)) break;
    }
    co_await engine::WaitSeconds{std::max(0.0f, seconds - stepped)};
    // End clears posing before onEnd runs, so an action in that list can begin this pose again.
    End();
    if (engine::Animator* a = actor.Get(); a && !endState.empty()) a->Play(endState);
    if (!onEnd.empty()) onEnd.Invoke();
}

void TaskPose::End() {
    // A disable with no step under way leaves the walker's held flag as it is.
    if (!posing) return;
    posing = false;
    HoldActor(false);
}

void TaskPose::FaceTheTask() const {
    engine::Animator* a = actor.Live();
    const engine::GameObject* target = face.Live();
    if (!a || !target) return;
    engine::Transform& t = a->transform();
    const engine::Vec3 d = target->transform().position() - t.position();
    // The comparison is on squared length, so the limit is one millimetre.
    if (d.x * d.x + d.z * d.z < 1e-6f) return;  // standing on it: no way to face
    t.SetRotation(engine::Quat::Euler({0, heading::Of(d), 0}));
}

bool TaskPose::StepIn(float dt) const {
    engine::Animator* a = actor.Live();
    const engine::GameObject* target = face.Live();
    if (!a || !target) return false;
    engine::Transform& t = a->transform();
    engine::Vec3 d = target->transform().position() - t.position();
    d.y = 0;
    const float gap = engine::Length(d) - stepIn;
    if (gap <= 1e-3f) return false;
    // At 0.02 seconds a frame the step is 0.05 metres, cut to the gap so that she does not
    // overshoot. Hold calls this only with stepIn above zero, so the length divided by is not
    // zero.
    const engine::Vec3 step = d * (std::min(gap, kStepSpeed * dt) / engine::Length(d));
    engine::Vec3 moved = step;
    if (auto* controller = a->GetComponent<engine::CharacterController>())
        moved = controller->Move(step);  // a solid in the way stops her against it
    else
        t.SetPosition(t.position() + step);
    // Moving a quarter of the wanted step or less counts as standing against something and ends
    // the approach.
    return engine::Length(moved) > 0.25f * engine::Length(step);
}

void TaskPose::HoldActor(bool on) const {
    if (engine::Animator* a = actor.Live())
        if (auto* walker = a->GetComponent<PlayerWalker>()) walker->held = on;
}

}  // namespace game
