// The catalogue of stored keys: every key's exact text, type and reader default,
// the composed keys and their decimal indexes, the unlock marker, values of
// another type in the store, and access of the wrong type (refused at compile
// time for catalogue keys, logged and dropped for composed ones).
#include "game/state_keys.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/platform.h"

namespace game::keys {
namespace {

// --- Compile-time: a catalogue key is used with its own type only -------------------

template <class K>
concept ReadsInt = requires(const K& k) { GetInt(k); };
// A requires-expression turns a call that does not compile into false instead of a build error, so
// the asserts below can prove that a wrong-typed read is refused.
template <class K>
concept ReadsFloat = requires(const K& k) { GetFloat(k); };
template <class K>
concept ReadsString = requires(const K& k) { GetString(k); };
// The value's type is a parameter of its own, because which types a key accepts depends on the
// pair: an int may go to a float key, but a float may not go to an int key.
template <class K, class V>
concept Writes = requires(const K& k, const V& v) { Set(k, v); };

static_assert(ReadsInt<IntKey> && !ReadsFloat<IntKey> && !ReadsString<IntKey>);
static_assert(!ReadsInt<FloatKey> && ReadsFloat<FloatKey> && !ReadsString<FloatKey>);
static_assert(!ReadsInt<StringKey> && !ReadsFloat<StringKey> && ReadsString<StringKey>);

// An integer key takes int and the types that always fit in one; bool and short widen without
// loss.
static_assert(Writes<IntKey, int> && Writes<IntKey, bool> && Writes<IntKey, short>);
// Fractions and text are refused, and so are long long and unsigned just below, whose values may
// lie outside the range of int.
static_assert(!Writes<IntKey, float> && !Writes<IntKey, double> && !Writes<IntKey, const char*>);
static_assert(!Writes<IntKey, long long> && !Writes<IntKey, unsigned> && !Writes<IntKey, std::string>);
// Float keys are looser: double and int are accepted and end up as float. A bool is still refused,
// though the language would convert it silently.
static_assert(Writes<FloatKey, float> && Writes<FloatKey, double> && Writes<FloatKey, int>);
static_assert(!Writes<FloatKey, bool> && !Writes<FloatKey, const char*> && !Writes<FloatKey, std::string>);
static_assert(Writes<StringKey, const char*> && Writes<StringKey, std::string> && Writes<StringKey, std::string_view>);
static_assert(!Writes<StringKey, int> && !Writes<StringKey, float>);
// A composed key is typed at run time and takes any of the three.
static_assert(ReadsInt<Key> && ReadsFloat<Key> && ReadsString<Key>);
// Nothing is refused here at build time, so a mismatch on a composed key only shows when the call
// runs; the last test of the file covers that.
static_assert(Writes<Key, int> && Writes<Key, float> && Writes<Key, std::string>);

// --- The catalogue -------------------------------------------------------------------

struct Entry {
    // Pointing at the common base lets keys of all three types share one table. A read through it
    // picks the overloads for a plain Key, which check the type at run time.
    const Key* key;
    const char* name;
    KeyType type;
    // What a reader gets when nothing is stored. Float and string rows keep 0 here, and the test
    // checks that too.
    int intDefault;
};

// The tests walk this table, so a key added to the catalogue is covered only once it has a row
// here. The texts are the names values are stored under, lower case included.
const Entry kCatalogue[] = {
    {&Level, "Level", KeyType::Int, 0},
    {&Coins, "Coins", KeyType::Int, 0},
    {&Start, "Start", KeyType::Int, 0},
    {&Day, "Day", KeyType::Int, 0},
    {&RewardDay, "RewardDay", KeyType::String, 0},
    {&Claim, "Claim", KeyType::Int, 0},
    {&Spin, "Spin", KeyType::Int, 0},
    {&TimeSpin, "TimeSpin", KeyType::Float, 0},
    {&Volume, "Volume", KeyType::Float, 0},
    {&Quality, "Quality", KeyType::String, 0},
    {&Language, "Language", KeyType::String, 0},
    {&Bloon, "Bloon", KeyType::String, 0},
    {&Npa, "npa", KeyType::Int, 1},
    {&PolicyCheck, "PolicyCheck", KeyType::Int, 0},
    {&YesPrivacy, "yesprivacy", KeyType::Int, 0},
    {&Reward, "Reward", KeyType::Int, 0},
    {&InterstitialCounter, "InterstitialCounter", KeyType::Int, 0},
    {&InterstitialCounterMenu, "InterstitialCounterMenu", KeyType::Int, 0},
};

TEST(StateKeyCatalogue, EveryKeyHasItsExactTextTypeAndDefault) {
    std::set<std::string_view> names;
    for (const Entry& e : kCatalogue) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.key->name, e.name);
        EXPECT_EQ(e.key->type, e.type);
        EXPECT_EQ(e.key->intDefault, e.intDefault);
        EXPECT_EQ(e.key->floatDefault, 0.0f);
        // insert reports false for a text already in the set. Two keys with one text would
        // overwrite each other's value in the store.
        EXPECT_TRUE(names.insert(e.key->name).second) << "two keys share the text";
    }
}

TEST(StateKeyCatalogue, IntegersInKeysAndTextsArePlainDecimal) {
    const struct {
        int value;
        const char* text;
    } cases[] = {
        {0, "0"}, {7, "7"}, {10, "10"}, {-1, "-1"}, {1000000, "1000000"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"},
    };
    // INT_MIN is the edge case: it is the longest text, with a sign and ten digits, and its
    // positive counterpart does not fit in an int.
    for (const auto& c : cases) {
        EXPECT_EQ(Decimal(c.value), c.text);
        EXPECT_EQ(LevelKey(c.value), std::string("Level") + c.text);
        EXPECT_EQ(AdSlotKey(c.value), std::string("IAS_ADSlot_") + c.text);
    }
}

// Parts are joined with no separator, padding or trimming: the space in "Our Title" stays, and an
// empty title leaves the bare suffix.
TEST(StateKeyCatalogue, ComposedKeysJoinTheirPartsAsTheyAre) {
    EXPECT_EQ(LevelKey(0), "Level0");
    EXPECT_EQ(LevelKey(16), "Level16");
    EXPECT_EQ(AdSlotKey(4), "IAS_ADSlot_4");
    EXPECT_EQ(RateUsKey("Our Title"), "Our TitleRateUs");
    EXPECT_EQ(RateUsKey(""), "RateUs");
}

// --- Access to the store of an engine run ----------------------------------------------

class StateKeys : public ::testing::Test {
protected:
    // The log is never cleared within a test, so the result covers everything since the engine
    // started and later calls include the earlier errors.
    std::vector<std::string> Errors() {
        std::vector<std::string> out;
        for (const auto& e : eng.platform().log.entries())
            if (e.level == engine::LogLevel::Error) out.push_back(e.text);
        return out;
    }

    // googletest builds a new fixture object for each test, so each one runs with its own engine.
    engine::Engine eng{[] {
        engine::EngineConfig c;
        c.logToStderr = false;
        return c;
    }()};
};

TEST_F(StateKeys, AFreshStoreReadsEveryDefault) {
    for (const Entry& e : kCatalogue) {
        SCOPED_TRACE(e.name);
        switch (e.type) {
            case KeyType::Int: EXPECT_EQ(GetInt(*e.key), e.intDefault); break;
            case KeyType::Float: EXPECT_EQ(GetFloat(*e.key), 0.0f); break;
            case KeyType::String: EXPECT_EQ(GetString(*e.key), ""); break;
        }
    }
    EXPECT_EQ(GetInt(Npa), 1);  // non-personalised until the consent screen is confirmed
    EXPECT_EQ(GetString(Language), "");
    EXPECT_TRUE(engine::prefs().All().empty());  // reading writes nothing
    EXPECT_TRUE(Errors().empty());
}

TEST_F(StateKeys, WritesLandUnderTheKeyTextWithTheKeysType) {
    Set(Level, 12);
    Set(Volume, 1);  // a whole number on a float key is stored as a float
    // 3600.5 has an exact binary form, so narrowing it to float loses nothing and the equality
    // check below can be exact.
    Set(TimeSpin, 3600.5);
    Set(Quality, "High");
    Set(Npa, 0);
    Set(Bloon, std::string("Easy"));
    const auto all = engine::prefs().All();
    EXPECT_EQ(all.at("Level"), engine::Prefs::Value(12));
    EXPECT_EQ(all.at("Volume"), engine::Prefs::Value(1.0f));
    EXPECT_EQ(all.at("TimeSpin"), engine::Prefs::Value(3600.5f));
    EXPECT_EQ(all.at("Quality"), engine::Prefs::Value(std::string("High")));
    EXPECT_EQ(all.at("npa"), engine::Prefs::Value(0));  // written, the stored 0 wins over the reader's 1
    EXPECT_EQ(GetInt(Npa), 0);
    EXPECT_EQ(GetString(Bloon), "Easy");
}

TEST_F(StateKeys, AValueOfAnotherTypeInTheStoreReadsAsTheDefault) {
    // The store itself can hold anything, as the driver's `setpref` may write it.
    engine::prefs().SetString("Level", "5");
    // Stored values are not converted on reading, even when they would fit: 300.0 under an integer
    // key reads as 0, and the integer 1 under Volume reads as 0.0.
    engine::prefs().SetFloat("Coins", 300.0f);
    // The text "0" is not taken as the number 0, so the read below gives this key's default of 1.
    engine::prefs().SetString("npa", "0");
    engine::prefs().SetInt("Volume", 1);
    engine::prefs().SetInt("Quality", 2);
    EXPECT_EQ(GetInt(Level), 0);
    EXPECT_EQ(GetInt(Coins), 0);
    EXPECT_EQ(GetInt(Npa), 1);
    EXPECT_EQ(GetFloat(Volume), 0.0f);
    EXPECT_EQ(GetString(Quality), "");
}

TEST_F(StateKeys, OnlyTheExactTextUnlockedOpensALevel) {
    const struct {
        const char* stored;
        bool open;
    } cases[] = {
        {"Unlocked", true}, {"unlocked", false}, {"UNLOCKED", false}, {"Unlocked ", false},
        {" Unlocked", false}, {"", false},       {"Done", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        engine::prefs().SetString("Level3", c.stored);
        EXPECT_EQ(IsUnlocked(3), c.open);
    }
    // A number under a level's key counts as locked, just like a missing entry.
    engine::prefs().SetInt("Level4", 1);
    EXPECT_FALSE(IsUnlocked(4));
    EXPECT_FALSE(IsUnlocked(5));  // absent
}

TEST_F(StateKeys, UnlockWritesTheMarkerUnderThatLevelsKeyOnly) {
    // Empties the store first, so the exact list of names below can hold nothing but what Unlock
    // wrote.
    for (const auto& [key, value] : engine::prefs().All()) engine::prefs().DeleteKey(key);
    for (int index : {0, 9, 10, 16, -1}) Unlock(index);
    const auto all = engine::prefs().All();
    std::vector<std::string> names;
    for (const auto& [key, value] : all) {
        names.push_back(key);
        EXPECT_EQ(value, engine::Prefs::Value(std::string("Unlocked"))) << key;
    }
    // The names come in text order, not by number: '-' sorts before the digits, and "Level10"
    // before "Level9". Index -1 gets a key like any other, as no range is checked.
    EXPECT_EQ(names, (std::vector<std::string>{"Level-1", "Level0", "Level10", "Level16", "Level9"}));
    for (int index : {0, 9, 10, 16, -1}) EXPECT_TRUE(IsUnlocked(index)) << index;
    EXPECT_FALSE(IsUnlocked(1));
    EXPECT_EQ(GetInt(Level), 0);  // "Level" itself is untouched by the unlock keys
}

TEST_F(StateKeys, AComposedKeyUsedAsAnotherTypeIsLoggedAndLeavesTheStoreAlone) {
    // One key is declared as string and the other as integer, so mismatches can be tried in both
    // directions.
    const std::string marker = RateUsKey("Title");
    const Key rateUs{marker, KeyType::String};
    const std::string slotName = AdSlotKey(0);
    const Key slot{slotName, KeyType::Int};

    // The check goes by the type declared in the key, not by what is stored: the store is still
    // empty, yet all three writes are dropped with one error each.
    Set(rateUs, 1);
    Set(slot, std::string_view("2"));
    Set(slot, 2.0f);
    EXPECT_TRUE(engine::prefs().All().empty());
    EXPECT_EQ(Errors().size(), 3u);

    Set(rateUs, std::string_view("Done"));
    Set(slot, 2);
    // Each wrong read logs one error and returns a zero default, which brings the three earlier
    // errors to five. The two matching writes before it add none.
    EXPECT_EQ(GetInt(rateUs), 0);
    EXPECT_EQ(GetFloat(slot), 0.0f);
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_EQ(errors[0], "State keys: \"TitleRateUs\" holds string values; an integer write is dropped");
    EXPECT_EQ(errors[4], "State keys: \"IAS_ADSlot_0\" holds integer values; a float read gives 0.0");

    // The mismatched reads left both stored values as they were.
    EXPECT_EQ(GetString(rateUs), "Done");
    EXPECT_EQ(GetInt(slot), 2);
}

}  // namespace
}  // namespace game::keys
