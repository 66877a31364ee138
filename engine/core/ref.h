// Ref<T>: a handle to an object or component that tests false once its target has
// been destroyed, yet keeps the target itself readable (a gone menu's mode number
// can still be read). Comparing a Ref with nullptr asks the same question.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/core/object.h"

namespace engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(std::shared_ptr<T> p) : p_(std::move(p)) {}
    Ref(T* raw) {
        if (raw) p_ = std::static_pointer_cast<T>(std::const_pointer_cast<Object>(
                     static_cast<const Object*>(raw)->shared_from_this()));
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) : p_(o.Shared()) {}

    // True while the target exists and has not been destroyed.
    explicit operator bool() const { return p_ && !p_->IsDestroyed(); }
    bool operator==(std::nullptr_t) const { return !static_cast<bool>(*this); }
    template <class U>
    bool operator==(const Ref<U>& o) const { return Get() == o.Get(); }

    // The target, destroyed or not; null only when the Ref was never set.
    T* Get() const { return p_.get(); }
    T* operator->() const { assert(p_); return p_.get(); }
    T& operator*() const { assert(p_); return *p_; }
    // The target while it lives, else null.
    T* Live() const { return *this ? p_.get() : nullptr; }

    const std::shared_ptr<T>& Shared() const { return p_; }
    void Reset() { p_.reset(); }

private:
    std::shared_ptr<T> p_;
};

template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
    return Ref<T>(std::dynamic_pointer_cast<T>(r.Shared()));
}

}  // namespace engine
