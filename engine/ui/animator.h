// Animator: drives a character's animation set (`controller`). The game fires
// triggers, sets parameters and asks for states; the animator records them all
// (the renderer and the driver read them) and runs the inverse-kinematics pass.
//
// States and transitions come from scene data (see animator_states.h). With a
// ModelRenderer on the same object, the animator poses its model once a frame,
// after the inverse-kinematics pass: the current state's clip, cross-faded from
// the state before during a transition (a transition during a fade fades from
// the pose shown when it began), then the arms and legs moved to their goals
// (two-bone IK bending toward the hints) and the head turned to the look-at
// point, each by its weight. Clips advance on scaled time, so a pause stops them.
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
#include <span>
#include <string>
#include <vector>

#include "engine/anim/animator_states.h"
#include "engine/anim/pose_math.h"
#include "engine/core/component.h"
#include "engine/ui/avatar_ik.h"

namespace engine {

class Animator : public Component {
    CRADLE_COMPONENT(Animator)
public:
    std::string controller;             // the animation set's name
    float speed = 1;
    std::vector<std::string> triggers;  // every trigger fired, in order (runtime)
    std::string state;                  // the state last asked for by Play, or the current state (runtime)
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    float clipTime = 0;                 // seconds into the current state's clip (runtime)

    void SetTrigger(std::string name);
    void ResetTrigger(std::string name);
    // Whether a trigger is set and not reset since.
    bool IsTriggerSet(const std::string& name) const { return pending_.count(name) > 0; }
    // Asks for a state; one of `states` is entered at once, without a fade.
    void Play(std::string stateName);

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

    // The state being played (null without states), and the one faded from.
    const AnimatorState* CurrentState() const;
    const AnimatorState* FadingFromState() const;
    // The cross-fade's weights: {the state faded from, the current state}; {0, 1} outside a fade.
    std::pair<float, float> FadeWeights() const;
    bool IsFading() const { return fadeDuration_ > 0 && fadeTime_ < fadeDuration_; }

    // Holds a joint of the model at a local rotation over what the clips give it, from
    // the next pose on (a car's steering pivots); cleared by ClearJointRotation.
    void SetJointRotation(const std::string& joint, Quat rotation) { jointRotations_[joint] = rotation; }
    void ClearJointRotation(const std::string& joint) { jointRotations_.erase(joint); }

    // Runs this frame's state machine and pose once; later calls in the frame do nothing.
    void Evaluate();
    // Model-space matrices of the posed skeleton (empty without a model).
    std::span<const anim::Mat4> ModelMatrices() {
        Evaluate();
        return models_;
    }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnAnimatorIK(int layer) override;
    void LateUpdate() override { Evaluate(); }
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
    struct Playing {
        int state = -1;
        float time = 0;
    };
    // Clears the IK values of an earlier frame before the first write of this one.
    void BeginIKWrite();
    int StateIndex(const std::string& name) const;
    void StartTransition(int to, float fade);
    void RunTransitions();
    void Advance(Playing& p, float dt);
    float ClipDuration(int state) const;
    void Pose();
    void ApplyIK();

    std::set<std::string> pending_;
    std::map<std::string, bool> bools_;
    std::map<std::string, float> floats_;
    std::map<std::string, int> ints_;
    std::array<Goal, 4> goals_{};
    std::array<Hint, 4> hints_{};
    float lookAtWeight_ = 0;
    Vec3 lookAtPosition_;
    uint64_t ikFrame_ = 0;  // the frame whose IK values are held

    Playing current_, from_;
    bool fromFrozen_ = false;  // fading from `frozen_`, the pose shown when the fade began
    float fadeTime_ = 0, fadeDuration_ = 0;
    uint64_t evaluatedFrame_ = 0;
    bool entered_ = false;
    std::vector<anim::JointTransform> locals_, scratch_, frozen_;
    std::vector<anim::Mat4> models_;
    std::map<std::string, Quat> jointRotations_;
};

}  // namespace engine
