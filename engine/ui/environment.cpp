/*
 * Keeps one shared list of the enabled environments, from which the current one is read. Enabling
 * appends and disabling or destroying removes, so the front entry is the one enabled longest, and
 * when it goes the next in line takes over.
 */
#include "engine/ui/environment.h"

#include <algorithm>
#include <vector>

namespace engine {

CRADLE_REGISTER(Environment)

namespace {
std::vector<const Environment*>& Enabled() {
    static std::vector<const Environment*> all;
    return all;
}
}  // namespace

void Environment::reflect(Reflection<Environment>& r) {
    r.field("sunDirection", &Environment::sunDirection)
        .field("sunColor", &Environment::sunColor)
        .field("sunIntensity", &Environment::sunIntensity)
        .field("skyColor", &Environment::skyColor)
        .field("groundColor", &Environment::groundColor)
        .field("ambientIntensity", &Environment::ambientIntensity)
        .field("fog", &Environment::fog)
        .field("fogStart", &Environment::fogStart)
        .field("fogEnd", &Environment::fogEnd)
        .field("fogColor", &Environment::fogColor)
        .op("SetEnabled", &Component::SetEnabled);
}

// Leaves no pointer to a dead object in the list; erasing one already removed does nothing.
Environment::~Environment() { std::erase(Enabled(), this); }

const Environment* Environment::Current() {
    const auto& all = Enabled();
    return all.empty() ? nullptr : all.front();
}

void Environment::OnEnable() {
    auto& all = Enabled();
    // An environment already listed keeps its place, so a repeated enable cannot change which one
    // is current.
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
}

void Environment::OnDisable() { std::erase(Enabled(), this); }

void Environment::OnDestroy() { std::erase(Enabled(), this); }

void Environment::Describe(json& v) const {
    v["fog"] = fog;
    v["sunColor"] = Codec<Color>::Write(sunColor);
}

}  // namespace engine
