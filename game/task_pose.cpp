#include "game/task_pose.h"

#include "engine/platform/log.h"
#include "engine/time/time.h"
#include "engine/ui/animator.h"
#include "game/controls/heading.h"
#include "game/controls/player_walker.h"

namespace game {

CRADLE_REGISTER(TaskPose)

namespace {

void CheckData(const TaskPose& p, std::vector<std::string>& faults) {
    if (p.seconds < 0) faults.push_back("seconds: negative; a step lasts zero seconds or more");
    if (!p.state.empty() && !p.actor) faults.push_back("actor: not set; state \"" + p.state + "\" has no one to pose");
    if (p.face && !p.actor) faults.push_back("face: set, but there is no actor to turn to it");
}

}  // namespace

void TaskPose::reflect(engine::Reflection<TaskPose>& r) {
    r.field("actor", &TaskPose::actor)
        .field("face", &TaskPose::face)
        .field("state", &TaskPose::state)
        .field("seconds", &TaskPose::seconds)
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
    posing = true;
    HoldActor(true);
    FaceTheTask();
    if (engine::Animator* a = actor.Get(); a && !state.empty()) a->Play(state);
    if (!onStart.empty()) onStart.Invoke();
    StartRoutine(Hold());
}

engine::Routine TaskPose::Hold() {
    co_await engine::WaitSeconds{seconds};
    End();
    if (engine::Animator* a = actor.Get(); a && !endState.empty()) a->Play(endState);
    if (!onEnd.empty()) onEnd.Invoke();
}

void TaskPose::End() {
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
    if (d.x * d.x + d.z * d.z < 1e-6f) return;  // standing on it: no way to face
    t.SetRotation(engine::Quat::Euler({0, heading::Of(d), 0}));
}

void TaskPose::HoldActor(bool on) const {
    if (engine::Animator* a = actor.Live())
        if (auto* walker = a->GetComponent<PlayerWalker>()) walker->held = on;
}

}  // namespace game
