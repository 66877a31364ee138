// The pure part of the cross-promotion manager: reading a feed document, checking
// its shape, and choosing the games of the main and backscreen banner sets. It
// has no waits and touches only the stored rotation keys and the debug log, so
// the manager's routines, the tests and the benchmark all run the same code.
//
// A feed is {"slots": [{"slotid": "31", "adurl": "...", "imgurl": "...?17"}, ...]}.
// Anything that does not have this shape is refused with a message naming what
// is wrong; nothing here throws.
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crosspromo {

using json = nlohmann::json;

// The kind of address a feed was read from; image addresses inside it must be of
// the same kind, so a downloaded feed can never make the game read local files.
enum class UrlKind { Network, File, Other };
UrlKind KindOf(std::string_view url);
// Whether a tap may open `url`: http, https or a store link ("market:").
bool IsOpenableUrl(std::string_view url);

// "{assets}" at the start of an address stands for the file address of the
// game's own assets folder ("file://" + its absolute path), so scene data, the
// run config and the shipped sample feed name their files wherever the game is
// checked out and whatever the working directory.
inline constexpr std::string_view kAssetsToken = "{assets}";
std::string AssetsUrl();
// `url` with a leading token replaced; any other address unchanged.
std::string ExpandAssetsToken(std::string_view url);
// For a feed read from a file: expands the token at the start of every entry's
// "imgurl". A downloaded feed is never expanded, so it cannot name local files.
void ExpandFeedImageTokens(json& doc);

// One screen of a main selection: the slot names of its eligible entries.
struct IAS_Grouping {
    int ScreenID = 0;
    std::vector<std::string> SlotIDs;
};

// Reads a feed's text. Not JSON, not an object, or "slots" that is not an array
// gives nullopt with the reason. A document without "slots" is a feed with no
// entries.
std::optional<json> ParseFeed(std::string_view text, std::string& error);
// The main feed's document: {"slots": the same entries, last entry first}.
json ReversedFeed(json parsed);

// What a selection reads besides the document.
struct SelectionRules {
    std::string_view bundleID;                           // never select a game whose store URL holds it
    const std::vector<std::string>* installed = nullptr;  // installed package names
};

// One main banner: the selected game of a screen. A screen left without any
// eligible game (only in a re-run) keeps an empty place so that banner k stays
// screen k.
struct MainBanner {
    std::string adurl;
    std::optional<std::string> imgurl;  // none when the entry has no "imgurl"
    bool empty = false;
};

enum class SelectOutcome { Selected, ReRun, Failed };

struct MainSelection {
    SelectOutcome outcome = SelectOutcome::Failed;
    std::vector<MainBanner> banners;  // by screen, when Selected
    std::string error;                // when Failed
};

// Passes 1 to 3 over the reversed main document. `skipInstalledCheck` holds one
// flag per screen (empty on a first run); pass 2 appends a block to it, and a
// ReRun outcome asks the caller to start a re-run with it. A re-run never asks
// for another: a screen still without an eligible game stays empty, with a line.
// Rotation positions are read from, and for screens 1 to 5 with their flag in
// `storeRotation` written to, the keys "IAS_ADSlot_" + (screen - 1).
MainSelection SelectMain(const json& reversedRoot, std::vector<bool>& skipInstalledCheck,
                         const std::array<bool, 5>& storeRotation, const SelectionRules& rules);

// The accepted backscreen games, in order; grows across a re-run.
struct BackscreenList {
    std::vector<std::string> urls;
    std::vector<std::optional<std::string>> imageUrls;
};

// The backscreen pass over the document in its own order: accepts every entry
// that is not installed (unless `skipInstalledCheck`) and whose store URL holds
// no store id of a game accepted before it. Failed with `error` for a malformed
// entry, or when an entry is compared with an accepted URL that has no "=".
SelectOutcome SelectBackscreen(const json& root, bool skipInstalledCheck, const SelectionRules& rules,
                               BackscreenList& list, std::string& error);

// The store id of a store URL: the text after its first "=" up to the next "=",
// or nullopt when it has no "=".
std::optional<std::string_view> StoreIdOf(std::string_view adurl);

}  // namespace crosspromo
