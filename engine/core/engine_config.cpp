#include "engine/core/engine_config.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/platform/clock.h"

namespace engine {

namespace {

using nlohmann::json;

// Dots per inch a screen may have: below the coarsest screen ever made and above
// the finest, a density is a mistake.
constexpr float kMinDpi = 50, kMaxDpi = 2000;

std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// Each reader leaves `out` as it is when the member is absent, and names the
// member in the error when it has the wrong type.
bool ReadString(const json& parent, const char* key, const std::string& where, std::string& out, std::string& error) {
    auto it = parent.find(key);
    if (it == parent.end()) return true;
    if (!it->is_string()) {
        error = where + key + ": expected a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool ReadBool(const json& parent, const char* key, const std::string& where, bool& out, std::string& error) {
    auto it = parent.find(key);
    if (it == parent.end()) return true;
    if (!it->is_boolean()) {
        error = where + key + ": expected true or false";
        return false;
    }
    out = it->get<bool>();
    return true;
}

// Takes a whole number in either JSON form: 4096 and 4096.0 both give 4096, while 3.5 is refused.
bool ReadInt(const json& parent, const char* key, const std::string& where, int& out, std::string& error) {
    auto it = parent.find(key);
    if (it == parent.end()) return true;
    if (!it->is_number()) {
        error = where + key + ": expected a number";
        return false;
    }
    const double v = it->get<double>();
    if (!it->is_number_integer() && v != std::floor(v)) {
        error = where + key + ": expected a whole number";
        return false;
    }
    // The range is tested on the double, which holds each int exactly, before any narrowing.
    // Without it 4294967297 would wrap to 1 in get<int>, and casting an oversized double to int is
    // undefined.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        error = where + key + ": out of range";
        return false;
    }
    out = it->is_number_integer() ? it->get<int>() : static_cast<int>(v);
    return true;
}

// A number within [min, max]; one that is not finite as a float (1e300 becomes
// infinity) is out of range as well.
bool ReadFloat(const json& parent, const char* key, const std::string& where, float min, float max, float& out,
               std::string& error) {
    auto it = parent.find(key);
    if (it == parent.end()) return true;
    if (!it->is_number()) {
        error = where + key + ": expected a number";
        return false;
    }
    const float v = it->get<float>();
    if (!std::isfinite(v) || v < min || v > max) {
        error = where + key + ": expected a number from " + Number(min) + " to " + Number(max) + ", got " + it->dump();
        return false;
    }
    out = v;
    return true;
}

// Success with a null `out` means the member is absent. Otherwise `out` points into `parent`,
// which must outlive it. An explicit JSON null counts as the wrong type, not as absent.
bool ReadObject(const json& parent, const char* key, const json*& out, std::string& error) {
    out = nullptr;
    auto it = parent.find(key);
    if (it == parent.end()) return true;
    if (!it->is_object()) {
        error = std::string(key) + ": expected an object";
        return false;
    }
    out = &*it;
    return true;
}

bool ReadDevice(const json& j, DeviceConfig& d, std::string& error) {
    const std::string where = "device.";
    if (!ReadInt(j, "memoryMB", where, d.memoryMB, error) ||
        !ReadFloat(j, "dpi", where, kMinDpi, kMaxDpi, d.dpi, error) ||
        !ReadBool(j, "online", where, d.online, error) || !ReadBool(j, "nativeAttach", where, d.nativeAttach, error))
        return false;
    if (auto screen = j.find("screen"); screen != j.end()) {
        // Two whole numbers of pixels, each 1 to 8192 (the largest picture the renderer makes).
        const auto side = [](const json& v) {
            return v.is_number_integer() && v.get<int64_t>() >= 1 && v.get<int64_t>() <= 8192;
        };
        if (!screen->is_array() || screen->size() != 2 || !side((*screen)[0]) || !side((*screen)[1])) {
            error = "device.screen: expected [width, height], two whole numbers of pixels from 1 to 8192";
            return false;
        }
        d.screenWidth = (*screen)[0].get<int>();
        d.screenHeight = (*screen)[1].get<int>();
    }
    auto it = j.find("installedPackages");
    if (it == j.end()) return true;
    if (!it->is_array()) {
        error = "device.installedPackages: expected a list of strings";
        return false;
    }
    std::vector<std::string> packages;
    for (size_t i = 0; i < it->size(); ++i) {
        const json& p = (*it)[i];
        if (!p.is_string()) {
            error = "device.installedPackages[" + std::to_string(i) + "]: expected a string";
            return false;
        }
        packages.push_back(p.get<std::string>());
    }
    d.installedPackages = std::move(packages);
    return true;
}

bool ReadApp(const json& j, AppConfig& a, std::string& error) {
    const std::string where = "app.";
    return ReadString(j, "identifier", where, a.identifier, error) &&
           ReadString(j, "displayName", where, a.displayName, error) &&
           ReadString(j, "storeBase", where, a.storeBase, error) && ReadString(j, "siteBase", where, a.siteBase, error);
}

}  // namespace

bool EngineConfig::FromJson(const json& j, EngineConfig& out, std::string& error) {
    if (!j.is_object()) {
        error = "run config: expected an object";
        return false;
    }
    // Built on a copy, so a faulty document leaves `out` untouched.
    EngineConfig c = out;

    auto clockIt = j.find("clock");
    if (clockIt != j.end()) {
        if (!clockIt->is_string()) {
            error = "clock: expected a string \"YYYY-MM-DDTHH:MM:SS\"";
            return false;
        }
        // A start that is no date would leave the run on the machine's clock, and so
        // not replayable: it is refused here, where the config enters.
        if (!DateTime::Parse(clockIt->get_ref<const std::string&>())) {
            error = "clock: expected a local time \"YYYY-MM-DDTHH:MM:SS\", got " + clockIt->dump();
            return false;
        }
        c.clock = clockIt->get<std::string>();
    }

    auto seedIt = j.find("seed");
    if (seedIt != j.end()) {
        // Stricter than ReadInt: 5.0 is stored as a floating-point number and refused, although
        // its value is whole.
        if (!seedIt->is_number_integer()) {
            error = seedIt->is_number() ? "seed: expected a whole number" : "seed: expected a number";
            return false;
        }
        // A signed value is tested before the conversion, since -1 would otherwise turn into the
        // largest uint64_t. Unsigned values need no test and may use the full 64 bits.
        if (!seedIt->is_number_unsigned() && seedIt->get<int64_t>() < 0) {
            error = "seed: expected a number of zero or more";
            return false;
        }
        c.seed = seedIt->get<uint64_t>();
    }

    const json* device = nullptr;
    const json* app = nullptr;
    // Both shapes are checked before either object's members are read, so an `app` that is no
    // object is reported ahead of a bad member in `device`.
    if (!ReadObject(j, "device", device, error) || !ReadObject(j, "app", app, error)) return false;
    if (device && !ReadDevice(*device, c.device, error)) return false;
    if (app && !ReadApp(*app, c.app, error)) return false;

    // The raw document is replaced, not merged: after two calls the fields combine both documents,
    // but raw holds only the second.
    c.raw = j;
    out = std::move(c);
    return true;
}

}  // namespace engine
