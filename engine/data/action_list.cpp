/*
 * Turns calls written as data into operations run on live objects. Codec<ActionList>::Read checks
 * the shape of the JSON and queues the list in the LoadContext; Wire later resolves each call's
 * type, operation, target and argument; Invoke then runs the resolved calls in order. ParseOpArg
 * and InvokeOp do the same two jobs for a single operation given as text. Wire must come before
 * Invoke, which skips a call that has no type or operation.
 */
#include "engine/data/action_list.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/platform/log.h"

namespace engine {

// Picks the receiver by the kind of operation: none for a static one, the object itself for a type
// that is not a component, otherwise the matching component on the object. It returns false only
// when that component is missing, and then nothing has run.
bool InvokeOp(GameObject& target, const TypeInfo& type, const OpInfo& op, const OpArg& arg, json* result) {
    Object* receiver = nullptr;
    if (op.isStatic) {
        receiver = nullptr;
    } else if (!type.isComponent) {
        receiver = &target;
    } else {
        receiver = target.GetComponent(type);
        if (!receiver) return false;
    }
    json r = op.Invoke(receiver, arg);
    // The operation runs either way; a null result pointer just drops its value.
    if (result) *result = std::move(r);
    return true;
}

void ActionList::Invoke() {
    // Counted before the calls run, so a run whose calls are all skipped still counts. After the
    // copy below, the loop no longer touches this list, and calls added or removed meanwhile take
    // effect at the next Invoke.
    ++invoked;
    // A call may change this list's owner; work on a copy of the calls.
    const auto snapshot = calls;
    for (const auto& c : snapshot) {
        if (!c.op || !c.type) continue;
        // Static operations are handled before the target is looked at, because Wire lets them
        // have no target and InvokeOp needs an object.
        if (c.op->isStatic) {
            c.op->Invoke(nullptr, c.arg);
            continue;
        }
        GameObject* go = c.target.Live();
        if (!go) continue;  // the target was destroyed
        // The component was there when Wire checked, but may have gone since; that is logged and
        // the remaining calls still run.
        if (!InvokeOp(*go, *c.type, *c.op, c.arg))
            LogWarning("Action " + c.call + ": " + c.targetPath + " has no " + c.type->name);
    }
}

bool ParseOpArg(ArgKind kind, const std::string& text, const std::function<GameObject*(const std::string&)>& findObject,
                OpArg& out, std::string& fault) {
    switch (kind) {
        case ArgKind::None: out = std::monostate{}; return true;
        case ArgKind::Int: {
            // strtoll sets errno on failure but does not clear it on success, so an old value
            // would look like a fault.
            errno = 0;
            char* end = nullptr;
            const long long v = std::strtoll(text.c_str(), &end, 10);
            // The empty test is needed because "" also leaves end at the terminator. "12x" and
            // "3.0" fail on the unread rest, and "3000000000" fits a long long but is above
            // INT_MAX.
            if (text.empty() || *end || errno || v < INT_MIN || v > INT_MAX) { fault = "expected an int, got \"" + text + "\""; return false; }
            out = static_cast<int>(v);
            return true;
        }
        case ArgKind::Float: {
            // A finite number within float's range: NaN or infinity would reach the
            // game's arithmetic (a time scale, a slider) and spread from there.
            errno = 0;
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            // "1e39" is a finite double but exceeds float's maximum of about 3.4e38, so it is
            // refused before the cast.
            if (text.empty() || *end || errno == ERANGE || !std::isfinite(v) ||
                std::fabs(v) > std::numeric_limits<float>::max()) {
                fault = "expected a float, got \"" + text + "\"";
                return false;
            }
            out = static_cast<float>(v);
            return true;
        }
        case ArgKind::Bool:
            // Only these exact spellings count; "True" and "1" are refused.
            if (text == "true") { out = true; return true; }
            if (text == "false") { out = false; return true; }
            fault = "expected true or false, got \"" + text + "\"";
            return false;
        case ArgKind::String: out = text; return true;
        case ArgKind::Object: {
            // An empty findObject is allowed and makes every path unknown.
            GameObject* go = findObject ? findObject(text) : nullptr;
            if (!go) { fault = "no object at \"" + text + "\""; return false; }
            out = Ref<GameObject>(go);
            return true;
        }
    }
    return false;
}

// Resolves in order: type, operation, target, component, argument. Each step relies on the one
// before, and the first fault ends the work with its message. findObject must hold a function
// here, unlike in ParseOpArg.
bool ActionList::Wire(ActionCall& call, const std::function<GameObject*(const std::string&)>& findObject, std::string& fault) {
    const auto dot = call.call.find('.');
    if (dot == std::string::npos) { fault = "call \"" + call.call + "\" is not Type.Operation"; return false; }
    // Splits at the first dot: "GameObject.SetActive" gives "GameObject" and "SetActive". Any
    // further dot stays in the operation name.
    const std::string typeName = call.call.substr(0, dot), opName = call.call.substr(dot + 1);
    call.type = Registry::Get().Find(typeName);
    if (!call.type) { fault = "unknown type \"" + typeName + "\" in call \"" + call.call + "\""; return false; }
    call.op = call.type->Op(opName);
    if (!call.op) { fault = "unknown operation \"" + opName + "\" of " + typeName; return false; }
    GameObject* go = findObject(call.targetPath);
    if (!go && !call.op->isStatic) { fault = "no object at \"" + call.targetPath + "\""; return false; }
    // Checked at load time so that a missing component is reported with the scene, not at the
    // first Invoke.
    if (go && call.type->isComponent && !call.op->isStatic && !go->GetComponent(*call.type)) {
        fault = "object \"" + call.targetPath + "\" has no " + typeName;
        return false;
    }
    if (call.op->params.size() > 1) {
        fault = call.call + " takes " + std::to_string(call.op->params.size()) +
                " arguments; an action list passes at most one";
        return false;
    }
    // May hold null, but only for a static operation.
    call.target = Ref<GameObject>(go);
    const json& a = call.argJson;
    const ParamInfo param = call.op->params.empty() ? ParamInfo{} : call.op->params[0];
    // Fills in the shared message and returns false, so a case can leave with one statement.
    auto wrong = [&] {
        fault = "argument of " + call.call + ": expected " + ArgKindName(param.kind) + ", got " + a.dump();
        return false;
    };
    switch (param.kind) {
        case ArgKind::None:
            if (!a.is_null()) return wrong();
            call.arg = std::monostate{};
            return true;
        case ArgKind::Int:
            // Stricter than Codec<int>: a JSON 3.0 is a float and is refused here, while 3 passes.
            if (!a.is_number_integer() || a.get<long long>() < INT_MIN || a.get<long long>() > INT_MAX) return wrong();
            call.arg = a.get<int>();
            return true;
        case ArgKind::Float:
            // Whole numbers are accepted too, so 2 becomes 2.0f.
            if (!a.is_number() || std::fabs(a.get<double>()) > std::numeric_limits<float>::max()) return wrong();
            call.arg = a.get<float>();
            return true;
        case ArgKind::Bool:
            if (!a.is_boolean()) return wrong();
            call.arg = a.get<bool>();
            return true;
        case ArgKind::String:
            if (!a.is_string()) return wrong();
            call.arg = a.get<std::string>();
            return true;
        case ArgKind::Object: {
            if (!a.is_string()) return wrong();
            GameObject* argObject = findObject(a.get<std::string>());
            if (!argObject) { fault = "argument of " + call.call + ": no object at " + a.dump(); return false; }
            // The parameter may ask for an object carrying a certain component; the argument stays
            // a reference to the object, not to the component.
            if (!param.componentType.empty() && !argObject->GetComponent(param.componentType)) {
                fault = "argument of " + call.call + ": object " + a.dump() + " has no " + param.componentType;
                return false;
            }
            call.arg = Ref<GameObject>(argObject);
            return true;
        }
    }
    return false;
}

// Writes the calls as the scene gave them, not the resolved pointers, plus the run count. Read
// takes only the bare array of calls, not this object.
json Codec<ActionList>::Write(const ActionList& a) {
    json calls = json::array();
    for (const auto& c : a.calls) calls.push_back({{"target", c.targetPath}, {"call", c.call}, {"arg", c.argJson}});
    return {{"calls", calls}, {"invoked", a.invoked}};
}

bool Codec<ActionList>::Read(const json& j, ActionList& a, LoadContext& ctx, std::string& err) {
    a.calls.clear();
    // Null means an empty list, and nothing is queued for wiring.
    if (j.is_null()) return true;
    if (!j.is_array()) return false;
    for (size_t i = 0; i < j.size(); ++i) {
        const json& e = j[i];
        if (!e.is_object() || !e.contains("call") || !e["call"].is_string() ||
            (e.contains("target") && !e["target"].is_string() && !e["target"].is_null())) {
            err = "call " + std::to_string(i) + ": expected {\"target\": path, \"call\": \"Type.Operation\", \"arg\": value}";
            return false;
        }
        // Refusing unknown members makes a misspelt key such as "args" a fault instead of a
        // silently missing argument.
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() != "target" && it.key() != "call" && it.key() != "arg") {
                err = "call " + std::to_string(i) + ": unknown member \"" + it.key() + "\"";
                return false;
            }
        ActionCall c;
        c.targetPath = e.contains("target") && e["target"].is_string() ? e["target"].get<std::string>() : "";
        c.call = e["call"].get<std::string>();
        c.argJson = e.contains("arg") ? e["arg"] : json(nullptr);
        a.calls.push_back(std::move(c));
    }
    // Stores the address of the list, so it must stay in place until the queued lists are wired.
    ctx.actions.push_back({ctx.where, &a});
    return true;
}

}  // namespace engine
