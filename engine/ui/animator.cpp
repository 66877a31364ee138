/*
 * Plays clips through a state machine and turns the result into model-space joint matrices once a
 * frame. Evaluate is the hub: it advances the current state, tests the transitions, then has Pose
 * sample, cross-fade and convert the joints before ApplyIK bends limbs and head. The setters for
 * triggers, parameters and IK goals just store values, so these must arrive before the frame's
 * first Evaluate to show in that frame. Play, the transitions and the pose share current_, from_
 * and the fade times. The checks at the top report scene data whose names match nothing.
 */
#include "engine/ui/animator.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/anim/clip.h"
#include "engine/anim/ik.h"
#include "engine/anim/model_cache.h"
#include "engine/anim/model_renderer.h"
#include "engine/core/engine.h"

namespace engine {

CRADLE_REGISTER(Animator)

namespace {
// `cradle validate`: transitions name states, and states name clips of the object's model.
void CheckStates(const Animator& a, std::vector<std::string>& faults) {
    auto known = [&](const std::string& name) {
        for (const auto& s : a.states)
            if (s.name == name) return true;
        return false;
    };
    for (size_t i = 0; i < a.transitions.size(); ++i) {
        const auto& t = a.transitions[i];
        const std::string where = "transitions[" + std::to_string(i) + "]: ";
        // An empty `from` is no fault: RunTransitions takes it to mean any state.
        if (!t.from.empty() && !known(t.from)) faults.push_back(where + "from \"" + t.from + "\" is not a state");
        if (!known(t.to)) faults.push_back(where + "to \"" + t.to + "\" is not a state");
    }
    // Transitions are checked before this exit, so those of an animator without states are still
    // reported.
    if (a.states.empty()) return;
    const auto* renderer = a.gameObject().GetComponent<ModelRenderer>();
    if (!renderer) {
        faults.push_back("states: they play clips, but the object has no ModelRenderer");
        return;
    }
    const auto entry = anim::Models().Get(renderer->model);
    if (!entry.model) return;  // the ModelRenderer reports its file
    for (size_t i = 0; i < a.states.size(); ++i)
        if (!entry.model->FindClip(a.states[i].clip))
            faults.push_back("states[" + std::to_string(i) + "]: clip \"" + a.states[i].clip + "\" is not a clip of " +
                             renderer->model);
}

// `cradle validate`: a trigger that scene data fires at an animator with states
// starts one of its transitions.
void CheckTrigger(const Animator& a, const OpArg& arg, std::vector<std::string>& faults) {
    // Null when the argument holds something other than a string; such an argument is passed over
    // here.
    const auto* name = std::get_if<std::string>(&arg);
    if (!name || a.states.empty()) return;
    for (const auto& t : a.transitions)
        if (t.trigger == *name) return;
    faults.push_back("trigger \"" + *name + "\" starts no transition of the Animator on " + a.gameObject().Path());
}

// `cradle validate`: a state that scene data asks an animator with states to play is one of them.
void CheckPlay(const Animator& a, const OpArg& arg, std::vector<std::string>& faults) {
    const auto* name = std::get_if<std::string>(&arg);
    if (!name || a.states.empty()) return;
    for (const auto& s : a.states)
        if (s.name == *name) return;
    faults.push_back("state \"" + *name + "\" is not a state of the Animator on " + a.gameObject().Path());
}

// Limits a weight to 0..1: 1.7 gives 1 and -0.2 gives 0.
float Weight(float w) {
    if (!(w > 0)) return 0;  // NaN too
    return w < 1 ? w : 1;
}
}  // namespace

void Animator::reflect(Reflection<Animator>& r) {
    r.field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .field("triggers", &Animator::triggers)
        .field("state", &Animator::state)
        .field("states", &Animator::states)
        .field("transitions", &Animator::transitions)
        .field("clipTime", &Animator::clipTime)
        .op("SetTrigger", &Animator::SetTrigger)
        .op("ResetTrigger", &Animator::ResetTrigger)
        .op("Play", &Animator::Play)
        .op("SetEnabled", &Component::SetEnabled)
        .assetCheck(&CheckStates)
        .argCheck("SetTrigger", &CheckTrigger)
        .argCheck("Play", &CheckPlay);
}

void Animator::SetTrigger(std::string name) {
    // Inserted by copy first, because the next line moves the name away. As a set, pending_ holds
    // a trigger fired twice before it is consumed just once, while `triggers` lists both.
    pending_.insert(name);
    triggers.push_back(std::move(name));
}

// Withdraws a trigger no transition has consumed yet; the record in `triggers` stays.
void Animator::ResetTrigger(std::string name) { pending_.erase(name); }

// A parameter that was never set reads as false, so a transition with the False condition can fire
// on it.
bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

// An unset parameter reads as 0, so a Less condition with threshold 0.5 holds before the game sets
// anything.
float Animator::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

int Animator::GetInteger(const std::string& name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}

void Animator::BeginIKWrite() {
    if (!Engine::HasCurrent()) return;
    const uint64_t frame = Engine::Current().time().frameCount;
    // Later writes of the same frame add to the first; clearing again would wipe goals other calls
    // have just set.
    if (frame == ikFrame_) return;
    ikFrame_ = frame;
    goals_ = {};
    hints_ = {};
    lookAtWeight_ = 0;
    lookAtPosition_ = {};
}

void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    BeginIKWrite();
    goals_[Index(goal)].positionWeight = Weight(weight);
}

void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    BeginIKWrite();
    goals_[Index(goal)].rotationWeight = Weight(weight);
}

// The position is in world space; ApplyIK converts it with the object's transform when the pose is
// made.
void Animator::SetIKPosition(AvatarIKGoal goal, Vec3 position) {
    BeginIKWrite();
    goals_[Index(goal)].position = position;
}

// World space as well; ApplyIK multiplies it by the inverse of the object's rotation.
void Animator::SetIKRotation(AvatarIKGoal goal, Quat rotation) {
    BeginIKWrite();
    goals_[Index(goal)].rotation = rotation;
}

void Animator::SetIKHintPositionWeight(AvatarIKHint hint, float weight) {
    BeginIKWrite();
    hints_[Index(hint)].positionWeight = Weight(weight);
}

void Animator::SetIKHintPosition(AvatarIKHint hint, Vec3 position) {
    BeginIKWrite();
    hints_[Index(hint)].position = position;
}

void Animator::SetLookAtWeight(float weight) {
    BeginIKWrite();
    lookAtWeight_ = Weight(weight);
}

void Animator::SetLookAtPosition(Vec3 position) {
    BeginIKWrite();
    lookAtPosition_ = position;
}

void Animator::OnEnable() { Engine::Current().AddIKSource(*this); }

void Animator::OnDisable() {
    if (Engine::HasCurrent()) Engine::Current().RemoveIKSource(*this);
}

void Animator::OnDestroy() {
    if (Engine::HasCurrent()) Engine::Current().RemoveIKSource(*this);
}

// Clears last frame's goals even if no component writes new ones, so the weights drop to 0.
void Animator::OnAnimatorIK(int) { BeginIKWrite(); }

void Animator::Describe(json& v) const {
    v["triggers"] = triggers;
    if (const AnimatorState* s = CurrentState()) {
        v["state"] = s->name;
        v["clip"] = s->clip;
        v["time"] = clipTime;
    }
}

// --- States, transitions and the pose ---------------------------------------------

void Animator::Play(std::string stateName) {
    // An unknown name is still recorded here, but the state being played goes on. Before the first
    // Evaluate, such a name makes the animator start in the first state.
    state = std::move(stateName);
    const int i = StateIndex(state);
    if (i < 0) return;
    // Marks the entry as done, so the next Evaluate advances this state instead of entering it
    // afresh.
    entered_ = true;
    StartTransition(i, 0);
}

// With duplicate names the first one wins; -1 means there is no such state.
int Animator::StateIndex(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

const AnimatorState* Animator::CurrentState() const {
    return current_.state >= 0 && static_cast<size_t>(current_.state) < states.size() ? &states[static_cast<size_t>(current_.state)]
                                                                                      : nullptr;
}

// Null for a frozen fade too, since a frozen pose may mix several states.
const AnimatorState* Animator::FadingFromState() const {
    if (!IsFading() || fromFrozen_ || from_.state < 0 || static_cast<size_t>(from_.state) >= states.size()) return nullptr;
    return &states[static_cast<size_t>(from_.state)];
}

// At 0.1 s into a 0.4 s fade this gives {0.75, 0.25}. IsFading guarantees a duration above 0, so
// the division is sound.
std::pair<float, float> Animator::FadeWeights() const {
    if (!IsFading()) return {0.0f, 1.0f};
    const float w = fadeTime_ / fadeDuration_;
    return {1 - w, w};
}

// Returns 0 when the renderer, model or clip is missing; callers take 0 as "no known length".
float Animator::ClipDuration(int s) const {
    const auto* renderer = GetComponent<ModelRenderer>();
    const anim::Model* model = renderer ? renderer->GetModel() : nullptr;
    if (!model || s < 0) return 0;
    const anim::Clip* clip = model->FindClip(states[static_cast<size_t>(s)].clip);
    return clip ? clip->duration : 0;
}

// `to` must be a valid index into `states`. Both callers that look up a name reject -1 first.
void Animator::StartTransition(int to, float fade) {
    if (fade > 0 && current_.state >= 0) {
        // locals_ still holds the last pose made, because Pose samples the new state after the
        // transition has begun.
        if (IsFading()) {
            // Fade on from what was shown; the fade under way is dropped.
            frozen_ = locals_;
            fromFrozen_ = true;
        } else {
            // Copied with its time, so the old state plays on from where it was while it fades
            // out. This must precede the change of current_ below.
            from_ = current_;
            fromFrozen_ = false;
        }
        fadeTime_ = 0;
        fadeDuration_ = fade;
    } else {
        // Zero for both makes IsFading false, which also ends a fade under way.
        fadeTime_ = fadeDuration_ = 0;
    }
    current_ = {to, 0};
    state = states[static_cast<size_t>(to)].name;
    clipTime = 0;
}

void Animator::RunTransitions() {
    const std::string& now = states[static_cast<size_t>(current_.state)].name;
    // List order is priority: the first transition that fires ends the search, so at most one
    // starts per call.
    for (const auto& t : transitions) {
        if (!t.from.empty() && t.from != now) continue;
        const int to = StateIndex(t.to);
        // Skipped before the erase below, so a transition to an unknown state does not use up its
        // trigger.
        if (to < 0) continue;
        bool fire = false;
        if (!t.trigger.empty()) {
            // Erasing consumes the trigger, so it fires one transition. Unlike the conditions
            // below, a trigger may restart the current state; one whose transition does not apply
            // now stays pending.
            fire = pending_.erase(t.trigger) > 0;
        } else if (to != current_.state) {
            // The target differs from the current state here; otherwise a condition that stays
            // true would restart the state every frame.
            if (!t.parameter.empty()) {
                switch (t.condition) {
                    case AnimatorCondition::Greater: fire = GetFloat(t.parameter) > t.threshold; break;
                    case AnimatorCondition::Less: fire = GetFloat(t.parameter) < t.threshold; break;
                    case AnimatorCondition::True: fire = GetBool(t.parameter); break;
                    case AnimatorCondition::False: fire = !GetBool(t.parameter); break;
                }
            } else if (!t.from.empty()) {
                const AnimatorState& s = states[static_cast<size_t>(current_.state)];
                const float d = ClipDuration(current_.state);
                // With neither trigger nor parameter, a named `from` is left when its clip ends.
                // Advance clamps the time to exactly d, so >= is met; looping states and clips of
                // unknown length do not leave this way.
                fire = !s.loop && d > 0 && current_.time >= d;
            }
        }
        if (fire) {
            StartTransition(to, t.fade);
            return;
        }
    }
}

void Animator::Advance(Playing& p, float dt) {
    const AnimatorState& s = states[static_cast<size_t>(p.state)];
    p.time += dt * s.speed;
    const float d = ClipDuration(p.state);
    if (d <= 0) return;
    if (s.loop) {
        // In a 1 s clip, 1.3 wraps to 0.3. Backward play needs the next line: fmod keeps the sign,
        // so -0.25 becomes 0.75.
        p.time = std::fmod(p.time, d);
        if (p.time < 0) p.time += d;
    } else {
        // Holds a finished clip on its last pose, or on its first when played backward.
        p.time = std::clamp(p.time, 0.0f, d);
    }
}

void Animator::Evaluate() {
    if (!Engine::HasCurrent()) return;
    const uint64_t frame = Engine::Current().time().frameCount;
    // LateUpdate and ModelMatrices both come here; whichever is first does the work, so time does
    // not advance twice.
    if (frame == evaluatedFrame_) return;
    evaluatedFrame_ = frame;
    // The animator's speed scales fades as well as clips: at speed 2 a 0.4 s fade takes 0.2 s.
    const float dt = static_cast<float>(Engine::Current().time().deltaTime) * speed;

    if (!states.empty()) {
        if (!entered_ || current_.state < 0) {
            entered_ = true;
            const int first = StateIndex(state);
            // The first state is the fallback. It is entered at time 0 without a fade, and is not
            // advanced in this frame.
            StartTransition(first >= 0 ? first : 0, 0);
        } else {
            Advance(current_, dt);
            if (IsFading()) {
                fadeTime_ += dt;
                if (!fromFrozen_) Advance(from_, dt);
            }
        }
        // Runs after the advance, so a clip that ends in this frame is left in this frame and the
        // new state is posed from time 0.
        RunTransitions();
        if (!IsFading()) fadeTime_ = fadeDuration_ = 0;
        clipTime = current_.time;
    }
    Pose();
}

void Animator::Pose() {
    auto* renderer = GetComponent<ModelRenderer>();
    const anim::Model* model = renderer ? renderer->Load() : nullptr;
    if (!model) {
        // Emptied so that ModelMatrices does not return the pose of a model that is gone.
        models_.clear();
        return;
    }
    const anim::Skeleton& skeleton = model->skeleton;
    auto sample = [&](const Playing& p, std::vector<anim::JointTransform>& out) {
        // Starting from the rest pose gives joints the clip does not drive a defined value;
        // without a state or clip the whole skeleton rests.
        out = skeleton.rest;
        if (p.state < 0) return;
        if (const anim::Clip* clip = model->FindClip(states[static_cast<size_t>(p.state)].clip))
            anim::SampleClip(*clip, p.time, out);
    };
    sample(current_, locals_);
    if (IsFading()) {
        // The size can differ if the model changed during the fade; the frozen pose then no longer
        // fits, and from_ is sampled instead.
        if (fromFrozen_ && frozen_.size() == skeleton.size())
            scratch_ = frozen_;
        else
            sample(from_, scratch_);
        anim::BlendPoses(scratch_, locals_, FadeWeights().second, locals_);
    }
    // Applied after the blend so a fade cannot weaken them, and before the conversion so child
    // joints follow.
    for (const auto& [joint, rotation] : jointRotations_)
        if (const int j = skeleton.Find(joint); j >= 0) locals_[static_cast<size_t>(j)].rotation = rotation;
    models_.resize(skeleton.size());
    anim::LocalToModel(skeleton, locals_, models_);
    ApplyIK();
}

void Animator::ApplyIK() {
    // Goals left from an earlier frame are ignored.
    if (!Engine::HasCurrent() || ikFrame_ != Engine::Current().time().frameCount) return;
    // Pose, the sole caller, has already returned if there is no renderer or model.
    const anim::Model* model = GetComponent<ModelRenderer>()->GetModel();
    const anim::Skeleton& s = model->skeleton;
    const Transform& t = transform();
    const Quat toModel = t.rotation().Inverse();
    struct Limb {
        AvatarIKGoal goal;
        AvatarIKHint hint;
        const char *upper, *lower, *end;
    };
    static const Limb limbs[] = {
        {AvatarIKGoal::LeftHand, AvatarIKHint::LeftElbow, "upperarm.L", "forearm.L", "hand.L"},
        {AvatarIKGoal::RightHand, AvatarIKHint::RightElbow, "upperarm.R", "forearm.R", "hand.R"},
        {AvatarIKGoal::LeftFoot, AvatarIKHint::LeftKnee, "thigh.L", "shin.L", "foot.L"},
        {AvatarIKGoal::RightFoot, AvatarIKHint::RightKnee, "thigh.R", "shin.R", "foot.R"},
    };
    for (const Limb& l : limbs) {
        const Goal& g = goals_[Index(l.goal)];
        if (!(g.positionWeight > 0) && !(g.rotationWeight > 0)) continue;
        const anim::LimbChain chain = anim::FindLimb(s, l.upper, l.lower, l.end);
        // A skeleton without these joint names keeps its animated limb.
        if (!chain.valid()) continue;
        const Hint& h = hints_[Index(l.hint)];
        std::optional<Vec3> pole;
        if (h.positionWeight > 0) {
            const Vec3 elbow = models_[static_cast<size_t>(chain.lower)].Translation();
            // The hint weight slides the pole from the joint's animated place toward the hint: 0.5
            // puts it halfway. Without a hint the pole stays unset.
            pole = anim::Lerp(elbow, t.InverseTransformPoint(h.position), h.positionWeight);
        }
        anim::SolveTwoBone(s, locals_, models_, chain, t.InverseTransformPoint(g.position), pole, g.positionWeight);
        // Follows the position solve, because bending the limb also turns the hand or foot at its
        // end.
        anim::SolveEndRotation(s, locals_, models_, chain.end, toModel * g.rotation, g.rotationWeight);
    }
    if (lookAtWeight_ > 0)
        anim::SolveLookAt(s, locals_, models_, s.Find("head"), {0, 0, 1}, t.InverseTransformPoint(lookAtPosition_),
                          lookAtWeight_);
}

}  // namespace engine
