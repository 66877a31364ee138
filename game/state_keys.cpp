/*
 * The typed reads and writes check the key with TypeFits before they touch the engine's prefs
 * store, and no value is cached here. Add is built from GetInt and Set. IsUnlocked and Unlock go
 * to the store directly, since they compose the key themselves and use it only as text.
 */
#include "game/state_keys.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/platform/log.h"
#include "engine/platform/platform.h"

namespace game::keys {

namespace {

const char* TypeName(KeyType type) {
    switch (type) {
        case KeyType::Int: return "integer";
        case KeyType::Float: return "float";
        case KeyType::String: return "string";
    }
    return "unknown";
}

// A key keeps the one type it was catalogued or composed with; any other use is a
// fault of the caller, reported rather than let through to the store.
bool TypeFits(const Key& key, KeyType used, const char* what) {
    if (key.type == used) return true;
    // Picks the article for the message, as in: "Volume" holds float values; an integer read gives
    // 0.
    const std::string usedAs = used == KeyType::Int ? "an integer" : std::string("a ") + TypeName(used);
    engine::LogError("State keys: \"" + std::string(key.name) + "\" holds " + TypeName(key.type) + " values; " +
                     usedAs + " " + what);
    return false;
}

}  // namespace

std::string Decimal(int value) { return std::to_string(value); }

int WholeNumber(double value) {
    const double whole = std::trunc(value);
    // NaN and figures out of range must be dealt with before the cast, because converting them to
    // int is undefined. Truncation goes towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (std::isnan(whole)) return 0;
    if (whole >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (whole <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(whole);
}

int Add(const IntKey& key, int64_t amount) {
    // Widened to 64 bits before adding, so the sum can pass the int range and then be cut:
    // 2147483640 + 10 is stored as 2147483647.
    const int64_t sum = std::clamp<int64_t>(static_cast<int64_t>(GetInt(key)) + amount, INT_MIN, INT_MAX);
    Set(key, static_cast<int>(sum));
    return static_cast<int>(sum);
}

std::string LevelKey(int levelIndex) { return "Level" + Decimal(levelIndex); }

std::string RateUsKey(std::string_view gameTitle) { return std::string(gameTitle) + "RateUs"; }

std::string AdSlotKey(int screenIndex) { return "IAS_ADSlot_" + Decimal(screenIndex); }

int GetInt(const Key& key) {
    // A mismatch gives 0, not the key's own default; that default goes to the store with a valid
    // read.
    if (!TypeFits(key, KeyType::Int, "read gives 0")) return 0;
    return engine::prefs().GetInt(key.name, key.intDefault);
}

float GetFloat(const Key& key) {
    if (!TypeFits(key, KeyType::Float, "read gives 0.0")) return 0;
    return engine::prefs().GetFloat(key.name, key.floatDefault);
}

std::string GetString(const Key& key) {
    if (!TypeFits(key, KeyType::String, "read gives the empty string")) return {};
    return engine::prefs().GetString(key.name);
}

void Set(const Key& key, int value) {
    if (!TypeFits(key, KeyType::Int, "write is dropped")) return;
    engine::prefs().SetInt(key.name, value);
}

void Set(const Key& key, float value) {
    if (!TypeFits(key, KeyType::Float, "write is dropped")) return;
    engine::prefs().SetFloat(key.name, value);
}

void Set(const Key& key, std::string_view value) {
    if (!TypeFits(key, KeyType::String, "write is dropped")) return;
    engine::prefs().SetString(key.name, value);
}

// The text must match exactly; any other stored value counts as locked.
bool IsUnlocked(int levelIndex) { return engine::prefs().GetString(LevelKey(levelIndex)) == kUnlocked; }

void Unlock(int levelIndex) { engine::prefs().SetString(LevelKey(levelIndex), kUnlocked); }

}  // namespace game::keys
