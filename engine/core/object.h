// Base of everything that lives in a scene: game objects and their components.
// An object is owned by its parent (or its scene) and can outlive its destruction
// while a Ref still holds it, so its plain fields stay readable.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

struct TypeInfo;

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // The registered type of this object (see CRADLE_COMPONENT).
    virtual const TypeInfo& Type() const = 0;
    uint64_t InstanceId() const { return id_; }
    bool IsDestroyed() const { return destroyed_; }

protected:
    friend class Engine;
    friend class GameObject;
    bool destroyed_ = false;

private:
    uint64_t id_;
};

}  // namespace engine
