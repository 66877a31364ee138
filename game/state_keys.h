// The catalogue of stored keys: everything the game remembers between runs lives
// in the prefs store under these keys, each with one type and a default. Every
// component reads and writes through this catalogue, at the moment it needs a
// value; nothing keeps a copy across operations.
//
// The catalogue's keys carry their type: reading or writing one as another type
// does not compile. The composed keys ("Level" + index, title + "RateUs",
// "IAS_ADSlot_" + index) are built at run time by their helpers below; a `Key`
// made from such a name is checked when it is used, and a read or write of the
// wrong type is logged and gives the default or is dropped.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace game::keys {

enum class KeyType { Int, Float, String };

// One stored key: its exact text, its type and the default a reader gets.
struct Key {
    std::string_view name;
    KeyType type;
    int intDefault = 0;
    float floatDefault = 0;
};

// A key of the catalogue, with its type fixed at compile time.
template <KeyType T>
struct TypedKey : Key {
    constexpr explicit TypedKey(std::string_view keyName) : Key{keyName, T} {}
    constexpr TypedKey(std::string_view keyName, int readerDefault)
        requires(T == KeyType::Int)
        : Key{keyName, T, readerDefault} {}
};
using IntKey = TypedKey<KeyType::Int>;
using FloatKey = TypedKey<KeyType::Float>;
using StringKey = TypedKey<KeyType::String>;

constexpr IntKey Level{"Level"};                  // index of the level the gameplay scene plays next
constexpr IntKey Coins{"Coins"};                  // coin balance
constexpr IntKey Start{"Start"};                  // 1 once the menu's first-start set-up has run
constexpr IntKey Day{"Day"};                      // day of the seven-day calendar, 0 to 6
constexpr StringKey RewardDay{"RewardDay"};       // weekday name of the calendar's last advance or claim
constexpr IntKey Claim{"Claim"};                  // 1 when the day's reward has been claimed
constexpr IntKey Spin{"Spin"};                    // lucky-wheel spins held
constexpr FloatKey TimeSpin{"TimeSpin"};          // time of day (s since midnight) of the last spin
constexpr FloatKey Volume{"Volume"};              // master volume 0..1
constexpr StringKey Quality{"Quality"};           // "Low", "Medium" or "High"
constexpr StringKey Language{"Language"};         // label language
constexpr StringKey Bloon{"Bloon"};               // mode text passed to the bubble mode
constexpr IntKey Npa{"npa", 1};                   // consent: 1 non-personalised ads, 0 personalised
constexpr IntKey PolicyCheck{"PolicyCheck"};      // 1 once the consent screen was confirmed
constexpr IntKey YesPrivacy{"yesprivacy"};        // 1 once the consent screen was confirmed
constexpr IntKey Reward{"Reward"};                // rewarded-ad payouts dispatched
constexpr IntKey InterstitialCounter{"InterstitialCounter"};          // gameplay interstitials shown
constexpr IntKey InterstitialCounterMenu{"InterstitialCounterMenu"};  // menu interstitials shown

// The value of an open level's unlock key.
constexpr std::string_view kUnlocked = "Unlocked";

// Integers in keys and texts: plain decimal, leading minus when negative.
std::string Decimal(int value);
// The whole part of `value` in the stored integers' range: a figure past it stops
// at the limit, NaN gives 0.
int WholeNumber(double value);
// "Level" + index: holds "Unlocked" once that level is open.
std::string LevelKey(int levelIndex);
// The start-up screen's title + "RateUs": "Done" once the player rated the game.
std::string RateUsKey(std::string_view gameTitle);
// "IAS_ADSlot_" + screen index: rotation position of a cross-promotion screen.
std::string AdSlotKey(int screenIndex);

// Typed access to the current engine's store. A key read or written as a type
// other than its own is logged; the read gives the type's default, the write is
// dropped.
int GetInt(const Key& key);
float GetFloat(const Key& key);
std::string GetString(const Key& key);
void Set(const Key& key, int value);
void Set(const Key& key, float value);
void Set(const Key& key, std::string_view value);

// A catalogue key is read only as its own type.
float GetFloat(const IntKey&) = delete;
std::string GetString(const IntKey&) = delete;
int GetInt(const FloatKey&) = delete;
std::string GetString(const FloatKey&) = delete;
int GetInt(const StringKey&) = delete;
float GetFloat(const StringKey&) = delete;

// ... and written only with a value of its own kind: an int (or a narrower
// integer) for an integer key, a number for a float key, text for a string key.
template <class V>
concept IntValue = std::integral<V> && (std::same_as<V, int> || sizeof(V) < sizeof(int));
template <class V>
concept FloatValue = std::is_arithmetic_v<V> && !std::same_as<V, bool>;
template <class V>
concept TextValue = std::convertible_to<const V&, std::string_view>;

template <class V>
void Set(const IntKey&, const V&) = delete;
template <class V>
void Set(const FloatKey&, const V&) = delete;
template <class V>
void Set(const StringKey&, const V&) = delete;

template <IntValue V>
void Set(const IntKey& key, const V& value) {
    Set(static_cast<const Key&>(key), static_cast<int>(value));
}
template <FloatValue V>
void Set(const FloatKey& key, const V& value) {
    Set(static_cast<const Key&>(key), static_cast<float>(value));
}
template <TextValue V>
void Set(const StringKey& key, const V& value) {
    Set(static_cast<const Key&>(key), std::string_view(value));
}

// A level unlock key holds "Unlocked".
bool IsUnlocked(int levelIndex);
void Unlock(int levelIndex);

// Adds `amount` to the integer stored under `key` and returns the new value. A sum
// past the stored integers' range stops at its limit instead of wrapping round
// (only a damaged store comes near it).
int Add(const IntKey& key, int64_t amount);

}  // namespace game::keys
