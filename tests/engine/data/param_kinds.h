// The parameter kinds of a registered operation, for tables of expected operations.
#pragma once

#include <vector>

#include "engine/data/reflection.h"

namespace engine::testing {

inline std::vector<ArgKind> ParamKinds(const OpInfo& op) {
    std::vector<ArgKind> kinds;
    for (const auto& p : op.params) kinds.push_back(p.kind);
    return kinds;
}

// The kinds of an operation of one parameter, or of none for ArgKind::None.
inline std::vector<ArgKind> ParamKinds(ArgKind single) {
    if (single == ArgKind::None) return {};
    return {single};
}

}  // namespace engine::testing
