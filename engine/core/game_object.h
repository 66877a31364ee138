// GameObject and Transform: the scene tree. A game object has a name, a tag, an
// own activation flag, a transform (local position, rotation and scale under its
// parent), an optional UI rectangle, children and components.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/data/reflection.h"

namespace engine {

class GameObject;
class Component;
class Scene;

class Transform;

// A local value of a transform (position, rotation or scale). It reads as the value
// itself; assigning it marks the world values of the transform and of everything
// below it stale, so that queries recompute them once.
template <class T>
class LocalValue {
public:
    LocalValue(Transform& owner, T value) : owner_(&owner), value_(value) {}
    LocalValue(const LocalValue&) = delete;
    LocalValue& operator=(const T& v);
    LocalValue& operator=(const LocalValue& o) { return *this = o.value_; }
    operator const T&() const { return value_; }
    const T& value() const { return value_; }

private:
    Transform* owner_;
    T value_;
};

class Transform {
    // Local space to world space: the images of the local axes (rotated and scaled)
    // and the world position, with the world rotation and scale. What a query
    // reads (the flag, the position, the rotation) sits together at the front.
    struct WorldCache {
        Vec3 position;
        bool stale = true;  // a local value here or above changed since the last refresh
        Quat rotation;
        Vec3 lossyScale{1, 1, 1};
        uint64_t version = 0;
        Vec3 axisX{1, 0, 0}, axisY{0, 1, 0}, axisZ{0, 0, 1};
    };
    mutable WorldCache world_;
    const WorldCache& World() const {
        if (world_.stale) [[unlikely]] {
            Refresh();
            // Refresh leaves it fresh: a second query right after checks nothing.
            if (world_.stale) __builtin_unreachable();
        }
        return world_;
    }

public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    LocalValue<Vec3> localPosition{*this, {}};
    LocalValue<Quat> localRotation{*this, {}};
    LocalValue<Vec3> localScale{*this, {1, 1, 1}};

    // World values read a cache that a change of this transform or of any parent
    // above it marks stale.
    Vec3 position() const { return World().position; }
    void SetPosition(Vec3 world);
    Quat rotation() const { return World().rotation; }
    void SetRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().ToEuler(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    Vec3 localEulerAngles() const { return localRotation.value().ToEuler(); }
    void SetLocalEulerAngles(Vec3 degrees) { localRotation = Quat::Euler(degrees); }
    Vec3 lossyScale() const { return World().lossyScale; }
    // Turns by Euler angles about this object's own axes.
    void Rotate(Vec3 degrees) { localRotation = localRotation.value() * Quat::Euler(degrees); }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    // Counts the times the world values were recomputed: unchanged, nothing here or
    // above moved, turned or rescaled since it was last read.
    uint64_t worldVersion() const { return World().version; }

    GameObject& gameObject() const { return *owner_; }
    Transform* parent() const;

    // Marks the world values of this transform and its subtree stale (a local value
    // changed, or the parent did).
    void Invalidate();

private:
    void Refresh() const;

    GameObject* owner_;
};

template <class T>
LocalValue<T>& LocalValue<T>::operator=(const T& v) {
    value_ = v;
    owner_->Invalidate();
    return *this;
}

// The rectangle of a UI object in the 1280 x 720 reference canvas: anchored in its
// parent's rectangle, offset by `position`, of `size`, around `pivot`.
struct UIRect {
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position;
    Vec2 size{100, 100};
};

class GameObject final : public Object {
    CRADLE_COMPONENT(GameObject)
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    // A new object at run time, under `parent` or at the root of the active scene.
    static Ref<GameObject> Create(std::string name, GameObject* parent = nullptr);

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    std::optional<UIRect> rect;

    GameObject* parent() const { return parent_; }
    const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
    // Moves this object under `parent` (null: a root of its scene), keeping its local transform.
    void SetParent(GameObject* parent);
    // A descendant by relative path "Child/Grandchild", or null.
    GameObject* Find(std::string_view relativePath) const;
    // The path from the scene root, "Canvas/PausedPanel".
    std::string Path() const;
    Scene* scene() const { return scene_; }

    Component* AddComponent(const TypeInfo& type);
    template <class T>
    T* AddComponent() { return static_cast<T*>(AddComponent(T::StaticType())); }
    // The first component of the type (or a type derived from it), or null.
    Component* GetComponent(const TypeInfo& type) const;
    Component* GetComponent(std::string_view typeName) const;
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    bool inWorld() const { return inWorld_; }

private:
    friend class Engine;
    friend class Scene;
    friend class SceneLoader;
    void AttachChild(std::shared_ptr<GameObject> child);

    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool inWorld_ = false;        // entered into a running scene
    bool pendingDestroy_ = false;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    Transform transform_;
    std::vector<std::shared_ptr<GameObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& c : children_)
        if (auto* t = c->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

}  // namespace engine
