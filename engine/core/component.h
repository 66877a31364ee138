// Component: behaviour attached to a game object. The engine calls its lifecycle
// notifications in a fixed order (Awake, OnEnable, Start, then per frame
// FixedUpdate / Update / LateUpdate, and OnDisable, OnDestroy); a component
// starts routines, schedules registered operations by name and reacts to
// triggers, taps and application focus.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/data/reflection.h"
#include "engine/time/routine.h"

namespace engine {

class Collider;
class Collider2D;

class Component : public Object {
public:
    Component() = default;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const { return gameObject_->transform(); }
    const std::string& name() const { return gameObject_->name(); }
    bool CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled, on an object active in the hierarchy, and not destroyed.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const { return gameObject_->GetComponent<T>(); }

    // Routines: run until their first wait now, then resume from the frame loop.
    // They end when stopped, or when this object is deactivated or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Runs the registered operation `op` of this component after `seconds` of scaled
    // time, even if the object is deactivated meanwhile; destruction cancels it.
    void Invoke(std::string_view op, float seconds);
    void CancelInvoke(std::string_view op);
    void CancelInvoke();
    bool IsInvoking(std::string_view op) const;

    // Lifecycle notifications.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Trigger notifications, at physics steps, on both objects of an overlapping pair.
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnTriggerEnter2D(Collider2D&) {}
    virtual void OnTriggerStay2D(Collider2D&) {}
    virtual void OnTriggerExit2D(Collider2D&) {}
    // A tap (click) on this object's collider.
    virtual void OnTap() {}
    // The pointer (a finger, the mouse) went down on this UI object's rectangle and
    // came up again, wherever it was by then: held controls such as on-screen pedals.
    virtual void OnPointerDown() {}
    virtual void OnPointerUp() {}
    // Application notifications, sent to every live component.
    virtual void OnApplicationFocus(bool) {}
    virtual void OnApplicationPause(bool) {}
    // The animator's inverse-kinematics pass of this object, once per frame.
    virtual void OnAnimatorIK(int /*layer*/) {}

    // Extra members of this component's driver value ("text", "fill", ...).
    virtual void Describe(json&) const {}

private:
    friend class GameObject;
    friend class Engine;
    friend class RoutineScheduler;
    friend struct RoutinePromise;
    std::shared_ptr<GameObject> gameObject_;  // strong: the object stays readable through a Ref
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enableNotified_ = false;  // OnEnable sent and not yet matched by OnDisable
    int routineCount_ = 0;
};

}  // namespace engine
