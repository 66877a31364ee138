// The driver's commands on components and objects: find, call, get, set, quality,
// object, tap, move and focus.
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/driver.h"
#include "app/parse.h"
#include "engine/anim/bone_attachment.h"
#include "engine/anim/model_renderer.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/action_list.h"
#include "engine/data/codec.h"
#include "engine/data/reflection.h"
#include "engine/ui/animator.h"
#include "engine/ui/audio_listener.h"
#include "engine/ui/quality_settings.h"
#include "engine/ui/tap.h"

namespace cradle {

using nlohmann::json;

namespace {

// Makes script text fit for an error message: it is put in quotes, control characters are escaped
// and invalid UTF-8 is replaced instead of throwing.
std::string Quoted(const std::string& s) { return json(s).dump(-1, ' ', false, json::error_handler_t::replace); }

// An animator posing a model: its state, clip and clip time; an object on a bone: the bone.
void AddAnimationMembers(engine::GameObject& go, json& value) {
    auto* animator = go.GetComponent<engine::Animator>();
    auto* renderer = go.GetComponent<engine::ModelRenderer>();
    // An animator is described only beside a renderer that has a model; without one the member is
    // left out altogether.
    if (animator && renderer && !animator->IsDestroyed() && renderer->GetModel()) {
        const engine::AnimatorState* s = animator->CurrentState();
        // With no current state, state and clip are null, but the time is still given.
        value["animator"] = {{"state", s ? json(s->name) : json(nullptr)},
                             {"clip", s ? json(s->clip) : json(nullptr)},
                             {"time", animator->clipTime}};
    }
    auto* bone = go.GetComponent<engine::BoneAttachment>();
    if (bone && !bone->IsDestroyed() && !bone->bone.empty()) value["bone"] = bone->bone;
}

}  // namespace

// --- Helpers ----------------------------------------------------------------------

bool Driver::Target(CommandLine& args, bool& hasPath, std::string& path, const engine::TypeInfo*& type,
                    std::string& member, Reply& reply) {
    // The first word decides the form. In "@Canvas/Play Type.Member" it is the path and a second
    // word must follow; without the @ it is already TYPE.MEMBER. The words after the target are
    // left for the caller to read.
    std::string word;
    if (!Word(args, "TYPE.MEMBER", word, reply)) return false;
    hasPath = !word.empty() && word[0] == '@';
    if (hasPath) {
        // Quotes are already removed by the word reader, so a path with spaces arrives here whole.
        path = word.substr(1);
        if (path.empty()) {
            reply.Fail("expected an object path after @");
            return false;
        }
        if (!Word(args, "TYPE.MEMBER", word, reply)) return false;
    }
    // Splits at the first dot, so "A.b.c" means type A and member "b.c". A dot at either end would
    // leave one of the names empty and is refused.
    const size_t dot = word.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == word.size()) {
        reply.Fail("expected TYPE.MEMBER, got " + Quoted(word));
        return false;
    }
    const std::string typeName = word.substr(0, dot);
    member = word.substr(dot + 1);
    // Only the type is looked up here. Whether the member is an operation or a field depends on
    // the command, so the caller resolves it.
    type = engine::Registry::Get().Find(typeName);
    if (!type) {
        reply.Fail("unknown type " + Quoted(typeName));
        return false;
    }
    return true;
}

// Each null return has already failed the reply, so callers test the pointer and just return.
engine::Object* Driver::Receiver(const engine::TypeInfo& type, bool hasPath, const std::string& path, Reply& reply) {
    if (hasPath) {
        engine::GameObject* go = engine_.FindObject(path);
        if (!go) {
            reply.Fail("no object at " + Quoted(path));
            return nullptr;
        }
        // A type that is not a component has nothing to look up on the object, so the object found
        // at the path is the receiver.
        if (!type.isComponent) return go;
        engine::Component* c = go->GetComponent(type);
        if (!c) reply.Fail("object " + Quoted(path) + " has no " + type.name);
        return c;
    }
    // Without a path, "the first one" has a meaning only for components, so any other type must
    // name its object.
    if (!type.isComponent) {
        reply.Fail(type.name + " is not a component type; name the object with @PATH");
        return nullptr;
    }
    engine::Component* found = nullptr;
    engine_.ForEachObjectInLoadOrder([&](engine::GameObject& go) {
        // The walk goes on over the remaining objects after a match; the test keeps the first one
        // from being replaced.
        if (!found) found = go.GetComponent(type);
    });
    if (!found) reply.Fail("no live " + type.name);
    return found;
}

// Reads one word and leaves the rest, so that move can go on to its coordinates. Null means the
// reply has already failed.
engine::GameObject* Driver::ObjectAt(CommandLine& args, Reply& reply) {
    std::string path;
    if (!Word(args, "PATH (an object)", path, reply)) return nullptr;
    if (!path.empty() && path[0] == '@') path.erase(0, 1);  // the form call and get take
    engine::GameObject* go = engine_.FindObject(path);
    if (!go) reply.Fail("no object at " + Quoted(path));
    return go;
}

// --- Commands ---------------------------------------------------------------------

void Driver::Find(CommandLine& args, Reply& reply) {
    std::string name;
    if (!Word(args, "TYPE", name, reply) || !End(args, reply)) return;
    const engine::TypeInfo* type = engine::Registry::Get().Find(name);
    if (!type) {
        reply.Fail("unknown type " + Quoted(name));
        return;
    }
    // One path for every component of the type: an object holding two shows twice.
    json paths = json::array();
    engine_.ForEachObjectInLoadOrder([&](engine::GameObject& go) {
        // For a type that is not a component, each object visited is listed once.
        if (!type->isComponent) {
            paths.push_back(go.Path());
            return;
        }
        // Goes through the component list itself, because GetComponent returns a single component
        // and would hide a second one on the same object.
        for (const auto& c : go.components())
            if (!c->IsDestroyed() && type->isInstance(c.get())) paths.push_back(go.Path());
    });
    // When nothing matches, this is an empty array and the command still succeeds.
    reply.members["paths"] = std::move(paths);
}

// Works in stages: resolve the operation, read the words, parse them, find the receiver, invoke. A
// failure in an earlier stage returns before the operation runs, so a refused call has not run it
// in part.
void Driver::Call(CommandLine& args, Reply& reply) {
    bool hasPath = false;
    std::string path, opName;
    const engine::TypeInfo* type = nullptr;
    if (!Target(args, hasPath, path, type, opName, reply)) return;
    const engine::OpInfo* op = type->Op(opName);
    if (!op) {
        reply.Fail("unknown operation " + Quoted(opName) + " of " + type->name);
        return;
    }

    // One word per parameter; a string last in the list takes the rest of the line.
    // Every word is read before any is parsed, so a line of the wrong length is
    // answered as such first.
    const size_t count = op->params.size();
    // "ARG" and "argument" carry the place only when there are several.
    const auto ordinal = [count](size_t i) {
        // With three parameters, index 1 gives " 2 of 3"; with a single one the text is empty.
        return count == 1 ? std::string() : " " + std::to_string(i + 1) + " of " + std::to_string(count);
    };
    std::vector<std::string> texts(count);
    for (size_t i = 0; i < count; ++i) {
        const engine::ArgKind kind = op->params[i].kind;
        if (kind == engine::ArgKind::String && i + 1 == count) {
            // Rest cannot fail, so a last string that is absent becomes an empty argument instead
            // of a "missing" error. Quotes in it are kept as part of the text.
            texts[i] = args.Rest();
        } else {
            const std::string what = "ARG" + ordinal(i) + " (" + engine::ArgKindName(kind) + ")";
            if (!Word(args, what.c_str(), texts[i], reply)) return;
        }
    }
    if (!End(args, reply)) return;

    // Runs parallel to texts and the parameter list: index i is the same argument in all three.
    std::vector<engine::OpArg> argv(count);
    const auto findObject = [this](const std::string& p) { return engine_.FindObject(p); };
    for (size_t i = 0; i < count; ++i) {
        const engine::ParamInfo& param = op->params[i];
        const std::string whose = "argument" + ordinal(i) + " of " + type->name + "." + op->name + ": ";
        std::string fault;
        // Object arguments are written as paths, and findObject resolves them against the engine.
        if (!engine::ParseOpArg(param.kind, texts[i], findObject, argv[i], fault)) {
            reply.Fail(whose + fault);
            return;
        }
        // A parameter may require a component on the object passed to it. That is checked here, so
        // the script gets an error naming the argument.
        if (param.kind == engine::ArgKind::Object && !param.componentType.empty()) {
            const auto& target = std::get<engine::Ref<engine::GameObject>>(argv[i]);
            if (!target->GetComponent(param.componentType)) {
                reply.Fail(whose + "object " + Quoted(texts[i]) + " has no " + param.componentType);
                return;
            }
        }
    }

    engine::Object* receiver = nullptr;
    // A static operation is invoked with a null receiver, and a path given for it is not looked
    // up.
    if (!op->isStatic) {
        receiver = Receiver(*type, hasPath, path, reply);
        if (!receiver) return;
    }
    json value = op->invoke(receiver, argv);
    // For an operation without a return value the result is dropped, and the answer has no value
    // member.
    if (op->returnsValue) reply.members["value"] = std::move(value);
}

void Driver::Get(CommandLine& args, Reply& reply) {
    bool hasPath = false;
    std::string path, fieldName;
    const engine::TypeInfo* type = nullptr;
    // Nothing may follow the target, unlike in call and set, which read further words from the
    // same line.
    if (!Target(args, hasPath, path, type, fieldName, reply) || !End(args, reply)) return;
    const engine::FieldInfo* field = type->Field(fieldName);
    if (!field) {
        reply.Fail("unknown field " + Quoted(fieldName) + " of " + type->name);
        return;
    }
    const engine::Object* receiver = nullptr;
    // A static field is read with a null receiver, so it needs no live component; for other fields
    // a missing receiver has already failed the reply.
    if (!field->isStatic) {
        receiver = Receiver(*type, hasPath, path, reply);
        if (!receiver) return;
    }
    reply.members["value"] = field->get(receiver);
}

void Driver::Set(CommandLine& args, Reply& reply) {
    bool hasPath = false;
    std::string path, fieldName;
    const engine::TypeInfo* type = nullptr;
    if (!Target(args, hasPath, path, type, fieldName, reply)) return;
    const engine::FieldInfo* field = type->Field(fieldName);
    if (!field) {
        reply.Fail("unknown field " + Quoted(fieldName) + " of " + type->name);
        return;
    }
    const std::string qualified = type->name + "." + field->name;
    // A field without a load function cannot be written, and static fields are refused even if
    // they have one.
    if (field->isStatic || !field->load) {
        reply.Fail(qualified + (field->isStatic ? " is a static field" : " is a read-only field") +
                   "; set changes the fields of a component");
        return;
    }
    if (!field->type.IsPlain()) {
        reply.Fail(qualified + " is of type " + field->type.Describe() + "; set takes int, float, bool and string fields");
        return;
    }

    json value;
    std::string word;
    if (field->type.kind == engine::FieldKind::String) {
        // Takes the text as written: quotes around it become part of the value, and no text at all
        // sets an empty string. The copy in word is for the error message further down.
        value = args.Rest();
        word = value.get<std::string>();
    } else {
        if (!Word(args, "VALUE", word, reply) || !End(args, reply)) return;
        // With exceptions turned off, malformed text gives a discarded value, which the next test
        // turns into an error.
        value = json::parse(word, nullptr, false);
        const bool fits = !value.is_discarded() &&
                          (field->type.kind == engine::FieldKind::Bool ? value.is_boolean() : value.is_number());
        if (!fits) {
            reply.Fail(qualified + ": expected " + field->type.Describe() + ", got " + Quoted(word));
            return;
        }
    }

    // Looked up last, so a bad field or value is reported even when no such component is live.
    engine::Object* receiver = Receiver(*type, hasPath, path, reply);
    if (!receiver) return;
    engine::LoadContext context;
    context.where = "driver: " + qualified;
    std::string err;
    // The field's own loader has the final word on the value; its reason, if it gives one, is
    // added in brackets.
    if (!field->load(receiver, value, context, err)) {
        reply.Fail(qualified + ": expected " + field->type.Describe() + ", got " + Quoted(word) +
                   (err.empty() ? "" : " (" + err + ")"));
    }
}

void Driver::Quality(CommandLine& args, Reply& reply) {
    if (!End(args, reply)) return;
    reply.members["preset"] = engine::QualitySettings::GetQualityLevel();
    reply.members["volume"] = engine::AudioListener::volume();
}

void Driver::ObjectValue(CommandLine& args, Reply& reply) {
    engine::GameObject* go = ObjectAt(args, reply);
    if (!go || !End(args, reply)) return;
    json value = engine::DescribeObject(go);
    json components = json::array();
    // Destroyed components can still be in the list and are left out.
    for (const auto& c : go->components())
        if (!c->IsDestroyed()) components.push_back(engine::DescribeComponent(c.get()));
    // The extra members need a JSON object to go into; a description of another kind is answered
    // as it is.
    if (value.is_object()) {
        value["componentValues"] = std::move(components);
        AddAnimationMembers(*go, value);
    }
    reply.members["value"] = std::move(value);
}

void Driver::Tap(CommandLine& args, Reply& reply) {
    engine::GameObject* go = ObjectAt(args, reply);
    if (!go || !End(args, reply)) return;
    // A tap that nothing handled still succeeds as a command; the script has to look at this
    // member to tell.
    reply.members["handled"] = engine::TapObject(*go);
}

void Driver::Move(CommandLine& args, Reply& reply) {
    engine::GameObject* go = ObjectAt(args, reply);
    if (!go) return;
    float v[3];
    const char* names[3] = {"X", "Y", "Z"};
    // Each coordinate is parsed as soon as it is read, so "move Ball 1 x" complains about Y and
    // not about the missing Z.
    for (int i = 0; i < 3; ++i) {
        std::string word;
        if (!Word(args, names[i], word, reply)) return;
        if (!ParseFloat(word, v[i])) {
            reply.Fail(std::string(names[i]) + ": expected a number, got " + Quoted(word));
            return;
        }
    }
    if (!End(args, reply)) return;
    // Reached only when all three numbers are read and nothing follows them, so a failed move
    // leaves the object where it was.
    go->transform().SetPosition({v[0], v[1], v[2]});
}

void Driver::Focus(CommandLine& args, Reply& reply) {
    std::string word;
    if (!Word(args, "true or false", word, reply) || !End(args, reply)) return;
    // Only these exact spellings count; "True" or "1" is refused and the focus stays unchanged.
    if (word != "true" && word != "false") {
        reply.Fail("expected true or false, got " + Quoted(word));
        return;
    }
    engine_.SetFocus(word == "true");
}

}  // namespace cradle
