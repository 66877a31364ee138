/*
 * Holds the parts of the codecs that need complete object types or longer code: the wording of
 * field types for error messages, the colour reader, and the JSON descriptions of objects and
 * components. DescribeComponent builds on DescribeObject, and Codec<Ref<T>>::Write uses both, so a
 * reference is written as a description of what it points to.
 */
#include "engine/data/codec.h"

#include <cstdlib>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {

// Calls itself for lists, dictionaries and records, so a list of lists of ints reads "list of list
// of int".
std::string FieldType::Describe() const {
    switch (kind) {
        case FieldKind::Int: return "int";
        case FieldKind::Float: return "float";
        case FieldKind::Bool: return "bool";
        case FieldKind::String: return "string";
        case FieldKind::Vec2: return "vector [x, y]";
        case FieldKind::Vec3: return "vector [x, y, z]";
        case FieldKind::Color: return "colour [r, g, b(, a)] or \"#RRGGBB(AA)\"";
        case FieldKind::Enum: {
            std::string s = "one of";
            // The first name gets a space before it and later ones a comma: names A and B give:
            // one of "A", "B".
            for (size_t i = 0; i < enumNames.size(); ++i) s += (i ? ", \"" : " \"") + enumNames[i] + "\"";
            return s;
        }
        case FieldKind::ObjectRef: return "object path";
        case FieldKind::ComponentRef: return componentType + " reference (object path)";
        case FieldKind::Sprite: return "sprite asset name";
        case FieldKind::Sound: return "sound clip asset name";
        case FieldKind::Texture: return "texture asset name";
        case FieldKind::Actions: return "action list";
        case FieldKind::List: return "list of " + (element ? element->Describe() : std::string("?"));
        case FieldKind::DateTime: return "local date and time \"YYYY-MM-DDTHH:MM:SS\"";
        case FieldKind::Json: return "JSON value";
        case FieldKind::Map: return "dictionary of " + (element ? element->Describe() : std::string("?"));
        case FieldKind::Record: {
            std::string s = "object {";
            for (size_t i = 0; i < members.size(); ++i)
                s += (i ? ", \"" : "\"") + members[i].first + "\": " + members[i].second.Describe();
            return s + "}";
        }
    }
    // Reached only by a value with no case above.
    return "?";
}

bool FieldType::IsPlain() const {
    return kind == FieldKind::Int || kind == FieldKind::Float || kind == FieldKind::Bool || kind == FieldKind::String;
}

// Assigns the colour only once the whole value has passed, so a refused value leaves it unchanged.
// Alpha is 1 when not given.
bool Codec<Color>::Read(const json& j, Color& c, LoadContext&, std::string&) {
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        for (const auto& e : j)
            if (!e.is_number()) return false;
        c = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
        return true;
    }
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        // strtol would stop at a bad digit without complaint, so each one is checked first. The
        // cast matters because isxdigit is undefined for negative char values.
        for (size_t i = 1; i < s.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
        // For "#FF8000", byte(1) reads "FF", 255, as 1.0; byte(3) reads "80", 128, as about 0.502;
        // byte(5) gives 0.
        auto byte = [&](size_t at) { return static_cast<float>(std::strtol(s.substr(at, 2).c_str(), nullptr, 16)) / 255.0f; };
        c = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
        return true;
    }
    return false;
}

json DescribeObject(const GameObject* go) {
    if (!go || go->IsDestroyed()) return nullptr;
    const Transform& t = go->transform();
    json children = json::array();
    // Destroyed children can still be in the list, so they are filtered out, as are components
    // below.
    for (const auto& c : go->children())
        if (!c->IsDestroyed()) children.push_back(c->name());
    json components = json::array();
    for (const auto& c : go->components())
        if (!c->IsDestroyed()) components.push_back(c->Type().name);
    return {{"path", go->Path()},
            {"name", go->name()},
            {"tag", go->tag()},
            {"active", go->activeSelf()},
            {"activeInHierarchy", go->activeInHierarchy()},
            {"position", Codec<Vec3>::Write(t.position())},
            {"rotation", Codec<Vec3>::Write(t.eulerAngles())},
            {"localPosition", Codec<Vec3>::Write(t.localPosition)},
            {"children", children},
            {"components", components}};
}

// Extends the owner's description with the component's type and enabled state. A destroyed owner
// gives null too, even if the component itself is not marked destroyed.
json DescribeComponent(const Component* c) {
    if (!c || c->IsDestroyed()) return nullptr;
    json v = DescribeObject(&c->gameObject());
    if (v.is_null()) return v;
    v["type"] = c->Type().name;
    v["enabled"] = c->enabled();
    // Called last, when the common members are already in v.
    c->Describe(v);
    return v;
}

}  // namespace engine
