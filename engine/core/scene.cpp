#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {

Scene::~Scene() {
    // Objects still here were never entered (a load that gave up halfway): objects
    // and their components hold each other, so break those links, as destruction
    // does, for them to be freed.
    std::vector<std::shared_ptr<GameObject>> stack = std::move(roots_);
    roots_.clear();
    while (!stack.empty()) {
        auto o = std::move(stack.back());
        stack.pop_back();
        for (auto& c : o->components_)
            c->Type().ReleaseRefs(c.get());
        for (auto& child : o->children_) {
            child->parent_ = nullptr;
            stack.push_back(child);
        }
        o->components_.clear();
        o->children_.clear();
    }
}

void Scene::AddRoot(std::shared_ptr<GameObject> go) {
    go->scene_ = this;
    roots_.push_back(std::move(go));
}

std::shared_ptr<GameObject> Scene::RemoveRoot(GameObject* go) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [go](const auto& r) { return r.get() == go; });
    if (it == roots_.end()) return nullptr;
    auto kept = std::move(*it);
    roots_.erase(it);
    return kept;
}

namespace {

// The first object, depth first in order, whose names from `list` on are `parts`:
// siblings may share a name, and a path goes on through whichever of them leads on.
GameObject* FindAlong(const std::vector<std::shared_ptr<GameObject>>& list, const std::vector<std::string_view>& parts,
                      size_t at) {
    for (const auto& o : list) {
        if (o->IsDestroyed() || o->name() != parts[at]) continue;
        if (at + 1 == parts.size()) return o.get();
        if (GameObject* found = FindAlong(o->children(), parts, at + 1)) return found;
    }
    return nullptr;
}

}  // namespace

GameObject* Scene::Find(std::string_view path) const {
    const auto parts = SplitPath(path);
    return parts.empty() ? nullptr : FindAlong(roots_, parts, 0);
}

GameObject* FindBelow(const GameObject& from, std::string_view relativePath) {
    const auto parts = SplitPath(relativePath);
    if (parts.empty()) return const_cast<GameObject*>(&from);
    return FindAlong(from.children(), parts, 0);
}

std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

}  // namespace engine
