/*
 * Hands a prop over between a carrier and a resting place. PickUp ties it to the carrier by one of
 * two ways, bone or parent, and PutDown undoes either and makes the place its parent; carried
 * tells which of the two ran last.
 */
#include "game/task_prop.h"

#include "engine/anim/bone_attachment.h"
#include "engine/platform/log.h"

namespace game {

CRADLE_REGISTER(TaskProp)

namespace {

void CheckData(const TaskProp& p, std::vector<std::string>& faults) {
    if (!p.carrier) faults.push_back("carrier: not set; PickUp has no one to hand the prop to");
    if (!p.bone.empty() && !p.GetComponent<engine::BoneAttachment>())
        faults.push_back("bone: \"" + p.bone + "\" is named, but the object has no BoneAttachment to follow it");
}

}  // namespace

void TaskProp::reflect(engine::Reflection<TaskProp>& r) {
    r.field("carrier", &TaskProp::carrier)
        .field("bone", &TaskProp::bone)
        .field("carryOffset", &TaskProp::carryOffset)
        .field("carryRotation", &TaskProp::carryRotation)
        .field("carried", &TaskProp::carried)
        .op("PickUp", &TaskProp::PickUp)
        .op("PutDown", &TaskProp::PutDown)
        .check(&CheckData);
}

void TaskProp::PickUp() {
    engine::GameObject* who = carrier.Get();
    if (!who) {
        engine::LogWarning("TaskProp " + gameObject().Path() + ": no carrier to pick it up");
        return;
    }
    const engine::Quat turn = engine::Quat::Euler(carryRotation);
    auto* onBone = GetComponent<engine::BoneAttachment>();
    // The bone way needs both the component and a bone name; with either lacking, the prop becomes
    // a child of the carrier. On a bone, its parent in the hierarchy stays unchanged.
    if (onBone && !bone.empty()) {
        onBone->AttachTo(who);
        onBone->offsetPosition = carryOffset;
        onBone->offsetRotation = turn;
        onBone->SetBone(bone);
    } else {
        // The parent changes first because the local position and rotation set next are relative
        // to it.
        gameObject().SetParent(who);
        transform().localPosition = carryOffset;
        transform().localRotation = turn;
    }
    carried = true;
}

void TaskProp::PutDown(engine::GameObject* place) {
    if (!place) {
        engine::LogWarning("TaskProp " + gameObject().Path() + ": no place to put it down");
        return;
    }
    // Detaches without asking how the prop was picked up, so PutDown also works on one that was
    // never carried.
    if (auto* onBone = GetComponent<engine::BoneAttachment>()) onBone->Detach();
    gameObject().SetParent(place);
    transform().localPosition = engine::Vec3{};
    transform().localRotation = engine::Quat{};
    carried = false;
}

}  // namespace game
