/*
 * Maintains the scene tree: world placement is computed lazily, and links, scene, world membership
 * and activation are kept in step as objects are created, moved or switched. Changing a local
 * value or a parent only marks cached world values stale; the next query recomputes them from the
 * nearest fresh ancestor down. Ownership sits in the parent's child list or the scene's root list,
 * while the parent and scene links are plain pointers. The engine is asked to activate or
 * deactivate only objects that are in the world.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/platform/log.h"

namespace engine {

CRADLE_REGISTER(GameObject)

void GameObject::reflect(Reflection<GameObject>& r) {
    r.op("SetActive", &GameObject::SetActive);
}

// --- Transform ---------------------------------------------------------------

Transform* Transform::parent() const {
    GameObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

void Transform::Invalidate() {
    // A stale transform's whole subtree is stale already: its children were marked
    // with it and can only be refreshed after it.
    if (world_.stale) return;
    // Set before the recursion, so a further change under a stale transform stops at once instead
    // of walking the subtree again.
    world_.stale = true;
    for (const auto& child : owner_->children()) child->transform().Invalidate();
}

void Transform::Refresh() const {
    const Quat q = localRotation;
    const Vec3 s = localScale, p = localPosition;
    // The rotation's columns (what Quat::Rotate does to each axis), scaled.
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    WorldCache local;
    // For example, a 90 degree turn about Z has z = w = 0.7071, so zz = wz = 0.5 and the X axis
    // becomes (0, 1, 0); with s.x = 2 it is stored as (0, 2, 0).
    local.axisX = Vec3{1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)} * s.x;
    local.axisY = Vec3{2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)} * s.y;
    local.axisZ = Vec3{2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)} * s.z;
    local.position = p;
    local.rotation = q;
    local.lossyScale = s;
    if (const Transform* parentTransform = parent()) {
        // Asking the parent for its cache refreshes it first if stale, so the recursion climbs
        // only as far as the first fresh ancestor.
        const WorldCache& up = parentTransform->World();
        auto apply = [&up](Vec3 v) { return up.axisX * v.x + up.axisY * v.y + up.axisZ * v.z; };
        world_.axisX = apply(local.axisX);
        world_.axisY = apply(local.axisY);
        world_.axisZ = apply(local.axisZ);
        world_.position = apply(p) + up.position;
        world_.rotation = up.rotation * q;
        world_.lossyScale = Scale(up.lossyScale, s);
    } else {
        // The whole cache is overwritten next, so the counter is carried over; otherwise a root's
        // version would restart and hide changes from whoever compares it.
        local.version = world_.version;
        world_ = local;
    }
    ++world_.version;
    // Must follow the assignments above, because the copied root cache arrives with its default
    // stale flag set.
    world_.stale = false;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    const WorldCache& w = World();
    return w.axisX * local.x + w.axisY * local.y + w.axisZ * local.z + w.position;
}

// Undoes the transforms from the root down, then this one in the order position, rotation, scale.
// With no parent or rotation, position (10, 0, 0) and scale 2, the world point (14, 0, 0) gives 4
// / 2 = 2 on X. An axis scaled to zero yields 0 rather than a division by zero.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    const Transform* p = parent();
    Vec3 v = p ? p->InverseTransformPoint(world) : world;
    v = localRotation.value().Inverse().Rotate(v - localPosition.value());
    const Vec3 s = localScale;
    auto safe = [](float a, float scale) { return scale != 0 ? a / scale : 0.0f; };
    return {safe(v.x, s.x), safe(v.y, s.y), safe(v.z, s.z)};
}

void Transform::SetPosition(Vec3 world) {
    const Transform* p = parent();
    localPosition = p ? p->InverseTransformPoint(world) : world;
}

void Transform::SetRotation(Quat world) {
    const Transform* p = parent();
    // World rotation is parent * local, so the parent's inverse goes on the left; assigning the
    // local value also marks the subtree stale.
    localRotation = p ? p->rotation().Inverse() * world : world;
}

// --- GameObject --------------------------------------------------------------

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

Ref<GameObject> GameObject::Create(std::string name, GameObject* parent) {
    auto go = std::make_shared<GameObject>(std::move(name));
    Engine& engine = Engine::Current();
    if (parent) {
        parent->AttachChild(go);
    } else {
        Scene* scene = engine.activeScene();
        if (!scene) {
            engine.EnterScene(std::make_unique<Scene>("Untitled", -1));
            scene = engine.activeScene();
        }
        scene->AddRoot(go);
    }
    const bool parentInWorld = parent ? parent->inWorld_ : true;
    // Under a parent that is not in the world, the new object stays out too, and is not activated
    // until its subtree enters through SetParent.
    if (parentInWorld) {
        go->inWorld_ = true;
        if (!parent || parent->activeInHierarchy_) engine.Activate(*go);
    }
    return Ref<GameObject>(go);
}

void GameObject::AttachChild(std::shared_ptr<GameObject> child) {
    child->parent_ = this;
    child->transform_.Invalidate();
    child->scene_ = scene_;
    children_.push_back(std::move(child));
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on || destroyed_) return;
    // The flag is kept even when nothing can happen yet: off-world or under an inactive parent, it
    // counts later, when activation is worked out.
    activeSelf_ = on;
    if (!inWorld_) return;
    const bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    if (!parentActive) return;
    if (on) Engine::Current().Activate(*this);
    else Engine::Current().Deactivate(*this);
}

void GameObject::SetParent(GameObject* parent) {
    if (parent == parent_ || parent == this || destroyed_) return;
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // Holds ownership during the move, since leaving the old list could otherwise free this
    // object.
    std::shared_ptr<GameObject> self;
    if (parent_) {
        auto& sib = parent_->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [this](const auto& c) { return c.get() == this; });
        if (it == sib.end()) return;
        self = std::move(*it);
        sib.erase(it);
    } else if (scene_) {
        self = scene_->RemoveRoot(this);
    }
    if (!self) self = std::static_pointer_cast<GameObject>(shared_from_this());
    // Read before relinking, to be compared with the state under the new parent.
    const bool wasActive = activeInHierarchy_;
    Scene* scene = scene_;
    parent_ = nullptr;
    transform_.Invalidate();
    if (parent) {
        parent->AttachChild(self);
    } else if (scene) {
        scene->AddRoot(self);
    }
    // The moved subtree belongs to its new scene, and an object built off-world
    // enters the world with a parent that is in it (and wakes if active there).
    const bool enters = !inWorld_ && parent && parent->inWorld_;
    // AttachChild and AddRoot set the scene of the moved object alone, so the descendants are
    // updated here.
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->scene_ = scene_;
        if (enters) o->inWorld_ = true;
        for (auto& c : o->children_) stack.push_back(c.get());
    }
    const bool nowActive = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    // Moving between two active parents triggers neither call; only a real change of state does.
    if (inWorld_ && wasActive != nowActive) {
        if (nowActive) Engine::Current().Activate(*this);
        else Engine::Current().Deactivate(*this);
    }
}

GameObject* GameObject::Find(std::string_view relativePath) const { return FindBelow(*this, relativePath); }

std::string GameObject::Path() const {
    if (!parent_) return name_;
    return parent_->Path() + "/" + name_;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.factory || destroyed_) return nullptr;
    auto c = type.factory();
    // Object and component now hold each other, so the link has to be broken explicitly for either
    // to be freed, as Scene's destructor does.
    c->gameObject_ = std::static_pointer_cast<GameObject>(shared_from_this());
    components_.push_back(c);
    // Comes after the component is listed, so code run by activation can already find it on this
    // object.
    if (inWorld_ && activeInHierarchy_) Engine::Current().ActivateComponent(*c);
    return c.get();
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (const auto& c : components_)
        if (!c->IsDestroyed() && type.isInstance(c.get())) return c.get();
    return nullptr;
}

Component* GameObject::GetComponent(std::string_view typeName) const {
    const TypeInfo* t = Registry::Get().Find(typeName);
    return t ? GetComponent(*t) : nullptr;
}

}  // namespace engine
