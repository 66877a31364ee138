// The ad settings of the build: the SDK keys, the attribution key and the ad-unit
// identifiers. They live in the build's settings file config/ads.json, never in
// code, and a run may override any of them with the run config's "adSettings"
// member, which has the same shape and is merged over the file:
//   {"mediation": {"sdkKey": "...", "units": {"interstitial": "...", ...}},
//    "attribution": {"apiKey": "..."}, "direct": {"units": {...}}}
#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace sdk {

// The merged settings of the current engine run, read on first use.
const nlohmann::json& adSettings();

// One string setting by its path ({"mediation", "units", "rewarded"}); empty, with
// a warning, when the settings hold no string there.
std::string AdSetting(std::initializer_list<std::string_view> path);

// Fills `field` from the setting when the scene left it empty, so a scene can
// still point a component at other units.
void UseAdSetting(std::string& field, std::initializer_list<std::string_view> path);

// Reads the settings file at `file` merged with `overrides`; problems are warnings.
nlohmann::json ReadAdSettings(const std::string& file, const nlohmann::json& overrides);

}  // namespace sdk
