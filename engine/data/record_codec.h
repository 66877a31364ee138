// Records: small structs that scene data writes as JSON objects inside a field
// (an animator's states and transitions). A record type lists its members once,
//
//   struct AnimatorState {
//       std::string name; bool loop = true;
//       static const RecordMembers<AnimatorState>& Members();
//   };
//   ... return RecordMembers<AnimatorState>{{"name", &AnimatorState::name}, {"loop", &AnimatorState::loop}};
//
// and reads and writes through the field codecs of its members. A member left out
// keeps its default; an unknown member or a value of the wrong type is an error
// naming the member.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/data/codec.h"

namespace engine {

template <class R>
struct RecordMember {
    template <class M>
    RecordMember(std::string n, M R::*member)
        : name(std::move(n)),
          type(Codec<M>::Type()),
          read([member](const json& j, R& r, LoadContext& ctx, std::string& err) {
              return Codec<M>::Read(j, r.*member, ctx, err);
          }),
          write([member](const R& r) { return Codec<M>::Write(r.*member); }) {}

    std::string name;
    FieldType type;
    std::function<bool(const json&, R&, LoadContext&, std::string&)> read;
    std::function<json(const R&)> write;
};

template <class R>
using RecordMembers = std::vector<RecordMember<R>>;

template <class R>
    requires requires { R::Members(); }
struct Codec<R> {
    static FieldType Type() {
        FieldType t{FieldKind::Record};
        for (const auto& m : R::Members()) t.members.emplace_back(m.name, m.type);
        return t;
    }
    static json Write(const R& r) {
        json o = json::object();
        for (const auto& m : R::Members()) o[m.name] = m.write(r);
        return o;
    }
    static bool Read(const json& j, R& r, LoadContext& ctx, std::string& err) {
        if (!j.is_object()) return false;
        r = R{};
        for (auto it = j.begin(); it != j.end(); ++it) {
            const RecordMember<R>* member = nullptr;
            for (const auto& m : R::Members())
                if (m.name == it.key()) member = &m;
            if (!member) {
                err = "unknown member \"" + it.key() + "\"";
                return false;
            }
            std::string inner;
            if (!member->read(it.value(), r, ctx, inner)) {
                err = "member \"" + it.key() + "\": expected " + member->type.Describe() + (inner.empty() ? "" : ": " + inner);
                return false;
            }
        }
        return true;
    }
    static void Release(R&) {}
};

}  // namespace engine
