// Animator: drives a character's animation set (`controller`). The game fires
// triggers, sets parameters and asks for states; the animator records them all
// (the renderer and the driver read them) and runs the inverse-kinematics pass.
//
// Inverse kinematics: while the animator is enabled on an active object, the
// engine calls OnAnimatorIK(0) on every component of the object once a frame,
// after routines and tweens and before LateUpdate. Goals, hints and the look-at
// target set during a frame hold for that frame: the first IK write of a frame,
// or the animator's own pass notification, whichever comes first, clears the
// previous frame's values, whatever the order of the object's components. So a
// limb whose target is gone falls back to the animation (weight 0) next frame.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/avatar_ik.h"

namespace engine {

class Animator : public Component {
    CRADLE_COMPONENT(Animator)
public:
    std::string controller;             // the animation set's name
    float speed = 1;
    std::vector<std::string> triggers;  // every trigger fired, in order (runtime)
    std::string state;                  // the state last asked for by Play (runtime)

    void SetTrigger(std::string name);
    void ResetTrigger(std::string name);
    // Whether a trigger is set and not reset since.
    bool IsTriggerSet(const std::string& name) const { return pending_.count(name) > 0; }
    void Play(std::string stateName) { state = std::move(stateName); }

    void SetBool(const std::string& name, bool v) { bools_[name] = v; }
    void SetFloat(const std::string& name, float v) { floats_[name] = v; }
    void SetInteger(const std::string& name, int v) { ints_[name] = v; }
    bool GetBool(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    int GetInteger(const std::string& name) const;

    // Inverse kinematics; weights are kept within 0..1 (NaN: 0).
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    void SetIKPosition(AvatarIKGoal goal, Vec3 position);
    void SetIKRotation(AvatarIKGoal goal, Quat rotation);
    void SetIKHintPositionWeight(AvatarIKHint hint, float weight);
    void SetIKHintPosition(AvatarIKHint hint, Vec3 position);
    void SetLookAtWeight(float weight);
    void SetLookAtPosition(Vec3 position);

    float GetIKPositionWeight(AvatarIKGoal goal) const { return goals_[Index(goal)].positionWeight; }
    float GetIKRotationWeight(AvatarIKGoal goal) const { return goals_[Index(goal)].rotationWeight; }
    Vec3 GetIKPosition(AvatarIKGoal goal) const { return goals_[Index(goal)].position; }
    Quat GetIKRotation(AvatarIKGoal goal) const { return goals_[Index(goal)].rotation; }
    float GetIKHintPositionWeight(AvatarIKHint hint) const { return hints_[Index(hint)].positionWeight; }
    Vec3 GetIKHintPosition(AvatarIKHint hint) const { return hints_[Index(hint)].position; }
    float GetLookAtWeight() const { return lookAtWeight_; }
    Vec3 GetLookAtPosition() const { return lookAtPosition_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnAnimatorIK(int layer) override;
    void Describe(json& v) const override;

private:
    struct Goal {
        float positionWeight = 0, rotationWeight = 0;
        Vec3 position;
        Quat rotation;
    };
    struct Hint {
        float positionWeight = 0;
        Vec3 position;
    };
    template <class E>
    static size_t Index(E e) { return static_cast<size_t>(e) & 3; }
    // Clears the IK values of an earlier frame before the first write of this one.
    void BeginIKWrite();

    std::set<std::string> pending_;
    std::map<std::string, bool> bools_;
    std::map<std::string, float> floats_;
    std::map<std::string, int> ints_;
    std::array<Goal, 4> goals_{};
    std::array<Hint, 4> hints_{};
    float lookAtWeight_ = 0;
    Vec3 lookAtPosition_;
    uint64_t ikFrame_ = 0;  // the frame whose IK values are held
};

}  // namespace engine
