/*
 * Holds the component's enabled state and passes routines and delayed operations on to the running
 * engine, with the component itself as their owner.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/platform/log.h"

namespace engine {

void Component::SetEnabled(bool on) {
    if (enabled_ == on || destroyed_) return;
    enabled_ = on;
    // The flag is kept in any case, but the engine is told only about a component that is awake on
    // an active object in the world.
    if (gameObject_ && gameObject_->inWorld() && gameObject_->activeInHierarchy() && awoken_)
        Engine::Current().SetComponentEnabled(*this, on);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // An inactive object gets an empty handle and a warning; the component's type name stands in
    // when it has no object.
    if (destroyed_ || !gameObject_ || !gameObject_->activeInHierarchy()) {
        LogWarning("A routine could not start: " + (gameObject_ ? gameObject_->name() : std::string(Type().name)) +
                   " is not active");
        return {};
    }
    return Engine::Current().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { Engine::Current().routines().Stop(handle); }

void Component::StopAllRoutines() { Engine::Current().routines().StopAll(*this); }

void Component::Invoke(std::string_view op, float seconds) {
    const OpInfo* info = Type().Op(op);
    // A delayed call has no way to supply arguments, so only operations without parameters are
    // accepted.
    if (!info || !info->params.empty()) {
        LogError(std::string(Type().name) + " has no operation '" + std::string(op) + "' without an argument to invoke");
        return;
    }
    // Tested after the lookup, so a wrong name is logged even for a destroyed component.
    if (destroyed_) return;
    Engine::Current().Schedule(*this, *info, seconds);
}

void Component::CancelInvoke(std::string_view op) { Engine::Current().Cancel(*this, op); }

void Component::CancelInvoke() { Engine::Current().Cancel(*this, {}); }

bool Component::IsInvoking(std::string_view op) const { return Engine::Current().IsScheduled(*this, op); }

}  // namespace engine
