// ActionList: an ordered list of calls set in the scene, each naming a target
// object, a registered operation "Type.Operation" and, where the operation takes
// one, a constant argument (operations of several arguments are for the driver,
// not for lists). Invoking the list makes the calls in order, at once.
// Scene data: [{"target": "Canvas/PausedPanel", "call": "GameObject.SetActive", "arg": false}]
#pragma once

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/data/codec.h"
#include "engine/data/reflection.h"

namespace engine {

struct ActionCall {
    std::string targetPath;  // as the scene file has it
    std::string call;        // "Type.Operation"
    json argJson;            // as the scene file has it (null when absent)
    // Resolved by the loader's last pass:
    Ref<GameObject> target;
    const TypeInfo* type = nullptr;
    const OpInfo* op = nullptr;
    OpArg arg;
};

class ActionList {
public:
    std::vector<ActionCall> calls;
    int invoked = 0;  // times the list has run

    // Makes every call in order; a call whose target is gone is skipped.
    void Invoke();
    bool empty() const { return calls.empty(); }

    // Resolves call `i` against the scene: the type, the operation, the argument.
    // On a fault returns false with a message. `findObject` maps a path to an object.
    static bool Wire(ActionCall& call, const std::function<GameObject*(const std::string&)>& findObject, std::string& fault);
};

// Parses an operation argument written as text (the driver): int, float,
// true/false, an object path, or a string.
bool ParseOpArg(ArgKind kind, const std::string& text, const std::function<GameObject*(const std::string&)>& findObject,
                OpArg& out, std::string& fault);

// Invokes `op` on the receiver for `type` found on `target` (the object itself for
// "GameObject"); false when the target has no such component.
bool InvokeOp(GameObject& target, const TypeInfo& type, const OpInfo& op, const OpArg& arg, json* result = nullptr);

template <>
struct Codec<ActionList> {
    static FieldType Type() { return {FieldKind::Actions}; }
    static json Write(const ActionList& a);
    static bool Read(const json& j, ActionList& a, LoadContext& ctx, std::string& err);
    static void Release(ActionList& a) {
        for (auto& c : a.calls) c.target.Reset();
    }
};

}  // namespace engine
