// The single-instance pattern of the long-lived ad components: the first one
// created becomes its type's static `instance` and survives scene changes; a
// later one (the next scene's copy of the same object) destroys its own object.
#pragma once

#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace ads {

// Called from Awake. True when `self` is (now) the instance; false when it is a
// duplicate, whose object then goes at the end of the frame.
template <class T>
bool ClaimInstance(T& self) {
    if (T::instance && T::instance.Get() != &self) {
        engine::Destroy(&self.gameObject());
        return false;
    }
    T::instance = engine::Ref<T>(&self);
    engine::DontDestroyOnLoad(self.gameObject());
    return true;
}

// A duplicate lives on until the end of its first frame; it does nothing meanwhile.
template <class T>
bool IsInstance(const T& self) {
    return T::instance.Live() == &self;
}

}  // namespace ads
