#include "engine/data/reflection.h"

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {

const char* ArgKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "none";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::Bool: return "bool";
        case ArgKind::String: return "string";
        case ArgKind::Object: return "object";
    }
    return "?";
}

const FieldInfo* TypeInfo::Field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::Op(std::string_view n) const {
    for (const auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

Registry& Registry::Get() {
    static Registry registry;
    return registry;
}

TypeInfo& Registry::Add(std::string name) {
    auto& slot = types_[name];
    if (!slot) {
        slot = std::make_unique<TypeInfo>();
        slot->name = std::move(name);
        ordered_.push_back(slot.get());
    }
    return *slot;
}

const TypeInfo* Registry::Find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

namespace detail {
Component* ComponentOfType(GameObject* go, std::string_view type) { return go->GetComponent(type); }
}  // namespace detail

}  // namespace engine
