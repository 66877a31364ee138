// GameObject and Transform: the scene tree. A game object has a name, a tag, an
// own activation flag, a transform (local position, rotation and scale under its
// parent), an optional UI rectangle, children and components.
#pragma once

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

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale{1, 1, 1};

    Vec3 position() const;
    void SetPosition(Vec3 world);
    Quat rotation() const;
    void SetRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().ToEuler(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    Vec3 localEulerAngles() const { return localRotation.ToEuler(); }
    void SetLocalEulerAngles(Vec3 degrees) { localRotation = Quat::Euler(degrees); }
    Vec3 lossyScale() const;
    // Turns by Euler angles about this object's own axes.
    void Rotate(Vec3 degrees) { localRotation = localRotation * Quat::Euler(degrees); }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    GameObject& gameObject() const { return *owner_; }
    Transform* parent() const;

private:
    GameObject* owner_;
};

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
