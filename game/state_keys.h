// The catalogue of stored keys: everything the game remembers between runs lives
// in the prefs store under these keys, each with one type and a default. Every
// component reads and writes through this catalogue, at the moment it needs a
// value; nothing keeps a copy across operations.
#pragma once

#include <string>
#include <string_view>

namespace game::keys {

enum class KeyType { Int, Float, String };

// One stored key: its exact text, its type and the default a reader gets.
struct Key {
    std::string_view name;
    KeyType type;
    int intDefault = 0;
    float floatDefault = 0;
};

constexpr Key Level{"Level", KeyType::Int};              // index of the level the gameplay scene plays next
constexpr Key Coins{"Coins", KeyType::Int};              // coin balance
constexpr Key Start{"Start", KeyType::Int};              // 1 once the menu's first-start set-up has run
constexpr Key Day{"Day", KeyType::Int};                  // day of the seven-day calendar, 0 to 6
constexpr Key RewardDay{"RewardDay", KeyType::String};   // weekday name of the calendar's last advance or claim
constexpr Key Claim{"Claim", KeyType::Int};              // 1 when the day's reward has been claimed
constexpr Key Spin{"Spin", KeyType::Int};                // lucky-wheel spins held
constexpr Key TimeSpin{"TimeSpin", KeyType::Float};      // time of day (s since midnight) of the last spin
constexpr Key Volume{"Volume", KeyType::Float};          // master volume 0..1
constexpr Key Quality{"Quality", KeyType::String};       // "Low", "Medium" or "High"
constexpr Key Language{"Language", KeyType::String};     // label language
constexpr Key Bloon{"Bloon", KeyType::String};           // mode text passed to the bubble mode
constexpr Key Npa{"npa", KeyType::Int, 1};               // consent: 1 non-personalised ads, 0 personalised
constexpr Key PolicyCheck{"PolicyCheck", KeyType::Int};  // 1 once the consent screen was confirmed
constexpr Key YesPrivacy{"yesprivacy", KeyType::Int};    // 1 once the consent screen was confirmed
constexpr Key Reward{"Reward", KeyType::Int};            // rewarded-ad payouts dispatched
constexpr Key InterstitialCounter{"InterstitialCounter", KeyType::Int};          // gameplay interstitials shown
constexpr Key InterstitialCounterMenu{"InterstitialCounterMenu", KeyType::Int};  // menu interstitials shown

// The value of an open level's unlock key.
constexpr std::string_view kUnlocked = "Unlocked";

// Integers in keys and texts: plain decimal, leading minus when negative.
std::string Decimal(int value);
// "Level" + index: holds "Unlocked" once that level is open.
std::string LevelKey(int levelIndex);
// The start-up screen's title + "RateUs": "Done" once the player rated the game.
std::string RateUsKey(std::string_view gameTitle);
// "IAS_ADSlot_" + screen index: rotation position of a cross-promotion screen.
std::string AdSlotKey(int screenIndex);

// Typed access through the catalogue to the current engine's store.
int GetInt(const Key& key);
float GetFloat(const Key& key);
std::string GetString(const Key& key);
void Set(const Key& key, int value);
void Set(const Key& key, float value);
void Set(const Key& key, std::string_view value);
// A level unlock key holds "Unlocked".
bool IsUnlocked(int levelIndex);
void Unlock(int levelIndex);

}  // namespace game::keys
