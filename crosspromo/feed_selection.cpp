/*
 * Turns a feed's text into the games shown by two banner sets. ParseFeed yields the document; the
 * main set goes on through ReversedFeed to SelectMain, while SelectBackscreen takes the entries in
 * the order given. Both read entries through ReadEntry, which hands out views into the document,
 * so the document must stay alive and unchanged during a selection, and both stop at the first
 * malformed entry. Between calls SelectMain carries its state in the stored rotation keys and the
 * caller's skip flags, SelectBackscreen in the caller's list.
 */
#include "crosspromo/feed_selection.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <utility>

#include "engine/platform/log.h"
#include "game/state_keys.h"

namespace crosspromo {

namespace {

std::string LowerScheme(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos) return {};
    std::string scheme(url.substr(0, colon));
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// A null list counts as nothing installed. Matching is by substring, so an empty name in the list
// would match every URL.
bool ContainsAny(std::string_view text, const std::vector<std::string>* names) {
    if (!names) return false;
    for (const auto& n : *names)
        if (Contains(text, n)) return true;
    return false;
}

// One entry's members, checked where they enter.
struct Entry {
    // Views into the JSON strings of the document, valid only while it lives; whatever is kept
    // longer has to be copied into a std::string.
    std::string_view slotid, adurl;
    std::optional<std::string_view> imgurl;
    int screen = 0;
};

// The screen is the character before the last of the slot id, and the last one names the slot:
// "31" is screen 3, slot "1". A main feed refuses screen 0 because its screens index arrays as
// screen - 1. imgurl is reset on each call since callers reuse one Entry for the whole loop.
bool ReadEntry(const json& e, size_t index, bool mainSet, Entry& out, std::string& error) {
    const std::string at = "feed entry " + std::to_string(index);
    if (!e.is_object()) {
        error = at + " is not an object";
        return false;
    }
    const auto slot = e.find("slotid");
    const auto ad = e.find("adurl");
    if (slot == e.end() || !slot->is_string()) {
        error = at + " has no \"slotid\" text";
        return false;
    }
    if (ad == e.end() || !ad->is_string()) {
        error = at + " has no \"adurl\" text";
        return false;
    }
    out.slotid = slot->get_ref<const std::string&>();
    out.adurl = ad->get_ref<const std::string&>();
    out.imgurl.reset();
    if (const auto img = e.find("imgurl"); img != e.end()) {
        if (!img->is_string()) {
            error = at + " has an \"imgurl\" that is not text";
            return false;
        }
        out.imgurl = std::string_view(img->get_ref<const std::string&>());
    }
    if (out.slotid.size() < 2) {
        error = at + ": slot id \"" + std::string(out.slotid) + "\" is shorter than two characters";
        return false;
    }
    const char digit = out.slotid[out.slotid.size() - 2];
    if (digit < '0' || digit > '9' || (mainSet && digit == '0')) {
        error = at + ": slot id \"" + std::string(out.slotid) + "\" names no screen " +
                (mainSet ? "1 to 9" : "0 to 9") + " before its last character";
        return false;
    }
    out.screen = digit - '0';
    return true;
}

const json* SlotsOf(const json& root) {
    if (!root.is_object()) return nullptr;
    const auto it = root.find("slots");
    return it != root.end() && it->is_array() ? &*it : nullptr;
}

// Accepted store ids, to ask whether a store URL contains any of them. A trie walked
// from every start position keeps the backscreen pass linear in the feed's size
// where comparing with every accepted URL in turn would be quadratic.
class StoreIdSet {
public:
    // Node 0 is the root. It is never anyone's child, so index 0 can stand for "no such child" in
    // the walks below.
    StoreIdSet() : nodes_(1) {}
    void Add(std::string_view id) {
        size_t n = 0;
        for (char c : id) {
            size_t next = 0;
            for (const auto& [ch, to] : nodes_[n].children)
                if (ch == c) { next = to; break; }
            if (next == 0) {
                // The new node's index is the size before it is appended, so the link and the node
                // agree.
                next = nodes_.size();
                nodes_[n].children.emplace_back(c, next);
                nodes_.emplace_back();
            }
            n = next;
        }
        nodes_[n].terminal = true;
    }
    // Whether `text` contains an added id (the empty id is in every text).
    bool AnyIn(std::string_view text) const {
        if (nodes_[0].terminal) return true;
        // Each start position walks down until no child matches, so it costs at most the length of
        // the longest id. With "com.a" added, "x?id=com.ab" matches too: the walk reaches the
        // terminal node after "com.a" and need not look further.
        for (size_t s = 0; s < text.size(); ++s) {
            size_t n = 0;
            for (size_t j = s; j < text.size(); ++j) {
                size_t next = 0;
                for (const auto& [ch, to] : nodes_[n].children)
                    if (ch == text[j]) { next = to; break; }
                if (next == 0) break;
                n = next;
                if (nodes_[n].terminal) return true;
            }
        }
        return false;
    }

private:
    struct Node {
        std::vector<std::pair<char, size_t>> children;
        bool terminal = false;
    };
    std::vector<Node> nodes_;
};

}  // namespace

UrlKind KindOf(std::string_view url) {
    const std::string scheme = LowerScheme(url);
    if (scheme == "http" || scheme == "https") return UrlKind::Network;
    if (scheme == "file") return UrlKind::File;
    return UrlKind::Other;
}

bool IsOpenableUrl(std::string_view url) {
    const std::string scheme = LowerScheme(url);
    // The length test asks for something after the colon: "https:" has 6 characters, which is not
    // more than 5 + 1, and is refused.
    return (scheme == "http" || scheme == "https" || scheme == "market") && url.size() > scheme.size() + 1;
}

std::string AssetsUrl() { return std::string("file://") + CRADLE_SOURCE_DIR + "/assets"; }

std::string ExpandAssetsToken(std::string_view url) {
    if (!url.starts_with(kAssetsToken)) return std::string(url);
    return AssetsUrl() + std::string(url.substr(kAssetsToken.size()));
}

void ExpandFeedImageTokens(json& doc) {
    const auto slots = doc.find("slots");
    if (slots == doc.end() || !slots->is_array()) return;
    for (auto& entry : *slots) {
        // Malformed entries are passed over here, leaving ReadEntry to report them during
        // selection.
        if (!entry.is_object()) continue;
        const auto img = entry.find("imgurl");
        if (img != entry.end() && img->is_string()) *img = ExpandAssetsToken(img->get_ref<const std::string&>());
    }
}

std::optional<json> ParseFeed(std::string_view text, std::string& error) {
    // The last argument turns exceptions off, so bad text comes back as a discarded value to test
    // for.
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        error = "the feed is not JSON";
        return std::nullopt;
    }
    if (!doc.is_object()) {
        error = "the feed is not a JSON object";
        return std::nullopt;
    }
    const auto slots = doc.find("slots");
    if (slots == doc.end()) {
        doc["slots"] = json::array();
    } else if (!slots->is_array()) {
        error = "the feed's \"slots\" is not a list";
        return std::nullopt;
    }
    return doc;
}

// Takes the document by value so that the entries can be moved into the new list instead of
// copied. Other members are dropped, and a document without a list gives an empty one.
json ReversedFeed(json parsed) {
    json out = json::object();
    json& reversed = out["slots"] = json::array();
    if (json* slots = parsed.is_object() && parsed.contains("slots") ? &parsed["slots"] : nullptr;
        slots && slots->is_array()) {
        auto& from = slots->get_ref<json::array_t&>();
        auto& to = reversed.get_ref<json::array_t&>();
        to.reserve(from.size());
        for (auto it = from.rbegin(); it != from.rend(); ++it) to.push_back(std::move(*it));
    }
    return out;
}

// "a=b=c" gives "b" and "a=b" gives "b". "a=" gives an empty id, which is not the same as none:
// once added to a StoreIdSet it matches every URL.
std::optional<std::string_view> StoreIdOf(std::string_view adurl) {
    const auto first = adurl.find('=');
    if (first == std::string_view::npos) return std::nullopt;
    const auto second = adurl.find('=', first + 1);
    return adurl.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
}

MainSelection SelectMain(const json& reversedRoot, std::vector<bool>& skipInstalledCheck,
                         const std::array<bool, 5>& storeRotation, const SelectionRules& rules) {
    MainSelection result;
    const json* slots = SlotsOf(reversedRoot);
    if (!slots) {
        result.error = "the main feed has no list of slots";
        return result;
    }
    // A first run passes no flags; a re-run passes the block the first run appended. This must be
    // read before pass 2 appends more.
    const bool isReRun = !skipInstalledCheck.empty();
    // The game's own bundle id is refused even when the installed check is off. An empty bundleID
    // would be found in every URL and leave no entry eligible. Flags appended by pass 2 do not
    // change the answers in pass 3: a re-run still reads its first block, and a first run that
    // gets that far has appended only false.
    auto eligible = [&](std::string_view adurl, int screen) {
        if (Contains(adurl, rules.bundleID)) return false;
        const size_t i = static_cast<size_t>(screen - 1);
        const bool skip = i < skipInstalledCheck.size() && skipInstalledCheck[i];
        return skip || !ContainsAny(adurl, rules.installed);
    };

    // Pass 1: group the entries by screen, collecting each screen's eligible slots.
    std::vector<IAS_Grouping> groupings;
    int lastScreen = 0;
    Entry e;
    for (size_t i = 0; i < slots->size(); ++i) {
        if (!ReadEntry((*slots)[i], i, true, e, result.error)) return result;
        if (e.screen != lastScreen) {
            // A new screen must be the next number. Screens 1, 1, 2 pass; 1, 3 fails because 2 was
            // due, and 1, 2, 1 fails because 3 was due. This keeps groupings[k] equal to screen k
            // + 1, which pass 3 relies on for indexing.
            if (static_cast<size_t>(e.screen) != groupings.size() + 1) {
                result.error = "feed entry " + std::to_string(i) + ": screen " + std::to_string(e.screen) +
                               " comes after screen " + std::to_string(lastScreen) +
                               "; screens must run 1, 2, 3 ... with each screen's entries together";
                return result;
            }
            groupings.push_back(IAS_Grouping{e.screen, {}});
            lastScreen = e.screen;
        }
        if (eligible(e.adurl, e.screen))
            groupings.back().SlotIDs.emplace_back(e.slotid.substr(e.slotid.size() - 1));
    }

    // Pass 2: screens without an eligible game; a first run re-runs with their
    // installed check off.
    bool anyEmpty = false;
    for (const auto& g : groupings) {
        const bool empty = g.SlotIDs.empty();
        skipInstalledCheck.push_back(empty);
        if (empty) {
            engine::Log("All games in slot installed (Main) Screen ID: " + game::keys::Decimal(g.ScreenID));
            if (isReRun)
                engine::LogWarning("Main screen " + game::keys::Decimal(g.ScreenID) +
                                   " has no game to promote even with installed games; it stays empty");
        }
        anyEmpty = anyEmpty || empty;
    }
    if (anyEmpty && !isReRun) {
        result.outcome = SelectOutcome::ReRun;
        return result;
    }

    // Pass 3: each screen shows the eligible entry at its rotation index.
    result.banners.assign(groupings.size(), MainBanner{{}, std::nullopt, true});
    lastScreen = 0;
    int position = 0;
    int rotation = 0;
    for (size_t i = 0; i < slots->size(); ++i) {
        if (!ReadEntry((*slots)[i], i, true, e, result.error)) return result;
        if (!eligible(e.adurl, e.screen)) continue;
        if (e.screen == lastScreen) {
            ++position;
        } else {
            const int n = e.screen - 1;
            const std::string keyName = game::keys::AdSlotKey(n);
            const game::keys::Key key{keyName, game::keys::KeyType::Int};
            // Widened before adding 1 so that the largest stored int cannot overflow. With 3
            // eligible entries, a stored 1 gives 2, and a stored 2 gives 3, which is past the end
            // and wraps to 0. The wrap also covers a list that has shrunk since the value was
            // stored.
            const int64_t next = static_cast<int64_t>(game::keys::GetInt(key)) + 1;
            const auto count = static_cast<int64_t>(groupings[static_cast<size_t>(n)].SlotIDs.size());
            // A negative stored value (never written by the game) counts as the first entry.
            rotation = next >= 0 && next < count ? static_cast<int>(next) : 0;
            position = 0;
            lastScreen = e.screen;
            // The screen test comes first because storeRotation has only five places. Where
            // nothing is stored, the next selection starts from the same old value and chooses the
            // same position.
            if (e.screen <= 5 && storeRotation[static_cast<size_t>(n)]) game::keys::Set(key, rotation);
        }
        // position counts only eligible entries and rotation is below their count, so exactly one
        // entry of each screen reaching this point matches.
        if (position == rotation) {
            auto& b = result.banners[static_cast<size_t>(e.screen - 1)];
            b.adurl = std::string(e.adurl);
            b.imgurl = e.imgurl ? std::optional<std::string>(std::string(*e.imgurl)) : std::nullopt;
            b.empty = false;
        }
    }
    result.outcome = SelectOutcome::Selected;
    return result;
}

SelectOutcome SelectBackscreen(const json& root, bool skipInstalledCheck, const SelectionRules& rules,
                               BackscreenList& list, std::string& error) {
    const json* slots = SlotsOf(root);
    if (!slots) {
        error = "the backscreen feed has no list of slots";
        return SelectOutcome::Failed;
    }
    // The ids of the games accepted so far, up to the first accepted URL without
    // "=": comparing a further entry with that one fails the fetch.
    StoreIdSet ids;
    bool brokenAccepted = false;
    std::string brokenUrl;
    auto accept = [&](std::string_view url) {
        if (brokenAccepted) return;
        if (const auto id = StoreIdOf(url)) {
            ids.Add(*id);
        } else {
            brokenAccepted = true;
            brokenUrl = std::string(url);
        }
    };
    // Games accepted by an earlier run are already in the list; adding their ids first keeps a
    // re-run from accepting them again.
    for (const auto& url : list.urls) accept(url);

    Entry e;
    for (size_t i = 0; i < slots->size(); ++i) {
        if (!ReadEntry((*slots)[i], i, false, e, error)) return SelectOutcome::Failed;
        engine::Log(game::keys::Decimal(e.screen));
        if (!skipInstalledCheck && ContainsAny(e.adurl, rules.installed)) continue;
        // This comes before the broken-URL test, so a repeat of a game accepted before the broken
        // one is just skipped. A broken URL does not fail the pass by itself: it fails when a
        // later entry gets beyond both skips. Games accepted up to then stay in the list.
        if (ids.AnyIn(e.adurl)) continue;
        if (brokenAccepted) {
            error = "backscreen store URL \"" + brokenUrl + "\" has no \"=\" to take its store id from";
            return SelectOutcome::Failed;
        }
        list.urls.emplace_back(e.adurl);
        list.imageUrls.push_back(e.imgurl ? std::optional<std::string>(std::string(*e.imgurl)) : std::nullopt);
        accept(e.adurl);
    }
    return SelectOutcome::Selected;
}

}  // namespace crosspromo
