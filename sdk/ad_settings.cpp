/*
 * Reads the ad settings from a JSON file, lays the run's overrides over them and looks up single
 * strings by path. adSettings() keeps the merged result as a service of the current engine, and
 * AdSetting() walks down it one member at a time. An unreadable file or an absent setting leads to
 * a warning and an empty result, so callers must cope with empty strings.
 */
#include "sdk/ad_settings.h"

#include <fstream>
#include <memory>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/platform/platform.h"

namespace sdk {

namespace {

// A type of its own, because the engine's services are requested by type.
struct AdSettings {
    nlohmann::json values;
};

std::string PathText(std::initializer_list<std::string_view> path) {
    std::string out;
    for (auto p : path) out += (out.empty() ? "" : ".") + std::string(p);
    return out;
}

}  // namespace

nlohmann::json ReadAdSettings(const std::string& file, const nlohmann::json& overrides) {
    nlohmann::json values = nlohmann::json::object();
    std::ifstream in(file);
    if (!in) {
        engine::LogWarning("Ads: no settings file " + file + "; ad keys and units come from the run config only");
    } else {
        std::stringstream text;
        text << in.rdbuf();
        // The last argument turns exceptions off: broken JSON gives a discarded value, which fails
        // is_object() just as an array does.
        auto parsed = nlohmann::json::parse(text.str(), nullptr, false);
        if (parsed.is_object()) values = std::move(parsed);
        else engine::LogWarning("Ads: the settings file " + file + " is not a JSON object; ignored");
    }
    // Objects merge member by member, so overriding one unit keeps its neighbours: units
    // {"banner": "a", "mrec": "b"} with {"banner": "c"} become "c" and "b". A null in the
    // overrides removes that member.
    if (overrides.is_object()) values.merge_patch(overrides);
    else if (!overrides.is_null()) engine::LogWarning("Ads: the run config's \"adSettings\" is not an object; ignored");
    return values;
}

const nlohmann::json& adSettings() {
    engine::Engine& current = engine::Engine::Current();
    return current
        .Service<AdSettings>([&current] {
            const auto& raw = current.config().raw;
            // An absent member becomes null, which ReadAdSettings() accepts without a warning.
            const nlohmann::json overrides =
                raw.is_object() && raw.contains("adSettings") ? raw["adSettings"] : nlohmann::json();
            return std::make_unique<AdSettings>(
                AdSettings{ReadAdSettings(std::string(CRADLE_SOURCE_DIR) + "/config/ads.json", overrides)});
        })
        .values;
}

std::string AdSetting(std::initializer_list<std::string_view> path) {
    const nlohmann::json* at = &adSettings();
    for (auto p : path) {
        if (!at->is_object() || !at->contains(p)) {
            at = nullptr;
            break;
        }
        at = &(*at)[std::string(p)];
    }
    if (!at || !at->is_string()) {
        engine::LogWarning("Ads: the ad settings hold no text at \"" + PathText(path) + "\"");
        return {};
    }
    return at->get<std::string>();
}

void UseAdSetting(std::string& field, std::initializer_list<std::string_view> path) {
    if (field.empty()) field = AdSetting(path);
}

}  // namespace sdk
