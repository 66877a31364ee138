/*
 * Holds the table that finds reflected types by name. Start-up code passes Declare one builder per
 * type; Find and All run builders, which come back through Register and Add to fill the entry, so
 * a lookup can add to the registry. Each TypeInfo is allocated on its own, so pointers to it
 * survive later additions.
 */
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
    // A function-local static is made on first use, so Declare can be called from any source
    // file's start-up code, whatever order those files run in.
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

void Registry::Declare(std::string_view name, Builder build) {
    if (declared_.try_emplace(name, build).second) declaredOrder_.push_back(build);
}

const TypeInfo* Registry::Find(std::string_view name) const {
    if (auto it = types_.find(name); it != types_.end()) return it->second.get();
    const auto declared = declared_.find(name);
    return declared == declared_.end() ? nullptr : &declared->second();
}

const std::vector<const TypeInfo*>& Registry::All() const {
    // Builders may run again: StaticType keeps its result in a local static, so a type built
    // before is not registered twice.
    for (const Builder build : declaredOrder_) build();
    return ordered_;
}

namespace detail {
Component* ComponentOfType(GameObject* go, std::string_view type) { return go->GetComponent(type); }
}  // namespace detail

}  // namespace engine
