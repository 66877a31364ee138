#include "game/state_keys.h"

#include <cassert>

#include "engine/platform/platform.h"

namespace game::keys {

std::string Decimal(int value) { return std::to_string(value); }

std::string LevelKey(int levelIndex) { return "Level" + Decimal(levelIndex); }

std::string RateUsKey(std::string_view gameTitle) { return std::string(gameTitle) + "RateUs"; }

std::string AdSlotKey(int screenIndex) { return "IAS_ADSlot_" + Decimal(screenIndex); }

int GetInt(const Key& key) {
    assert(key.type == KeyType::Int);
    return engine::prefs().GetInt(key.name, key.intDefault);
}

float GetFloat(const Key& key) {
    assert(key.type == KeyType::Float);
    return engine::prefs().GetFloat(key.name, key.floatDefault);
}

std::string GetString(const Key& key) {
    assert(key.type == KeyType::String);
    return engine::prefs().GetString(key.name);
}

void Set(const Key& key, int value) {
    assert(key.type == KeyType::Int);
    engine::prefs().SetInt(key.name, value);
}

void Set(const Key& key, float value) {
    assert(key.type == KeyType::Float);
    engine::prefs().SetFloat(key.name, value);
}

void Set(const Key& key, std::string_view value) {
    assert(key.type == KeyType::String);
    engine::prefs().SetString(key.name, value);
}

bool IsUnlocked(int levelIndex) { return engine::prefs().GetString(LevelKey(levelIndex)) == kUnlocked; }

void Unlock(int levelIndex) { engine::prefs().SetString(LevelKey(levelIndex), kUnlocked); }

}  // namespace game::keys
