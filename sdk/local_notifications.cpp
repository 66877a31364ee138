/*
 * Turns each scheduled reminder into a stamped record, writes it to the pending list on disk, then
 * appends it to a bounded in-memory queue. The disk step reads the whole list back, filters out
 * replaced and due entries, adds the new one and rewrites the file. A file that does not parse as
 * a list of objects is first copied under another name. The first failure to read, write or set
 * aside sets a flag that ends disk work for this object, while the queue goes on filling.
 */
#include "sdk/local_notifications.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/platform/clock.h"
#include "engine/platform/platform.h"

namespace sdk {

using Json = nlohmann::ordered_json;

namespace {

// Bounds the search in MoveAside: the names tried run from ".damaged" and ".damaged-2" up to
// ".damaged-1000".
constexpr int kMaxAsideNames = 1000;

// The ordered JSON type keeps the keys in this order. Pending and IdOf read "fireAt" and "id"
// back, so those two spellings must match here and there.
Json Entry(const ScheduledNotification& n) {
    Json e;
    e["seq"] = n.stamp.seq;
    e["frame"] = n.stamp.frame;
    e["realtime"] = n.stamp.realtime;
    e["id"] = n.id;
    e["title"] = n.title;
    e["text"] = n.text;
    e["delayHours"] = n.delayHours;
    e["fireAt"] = n.fireAt;
    e["smallIcon"] = n.smallIcon;
    e["largeIcon"] = n.largeIcon;
    e["data"] = n.data;
    return e;
}

// Text that is not UTF-8 is written with replacement characters rather than refused.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// True for an empty string too, so WritePending takes an empty file as an empty list, not as a
// damaged one.
bool IsBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// The array with one entry a line, so that the file reads and diffs well.
std::string FileText(const Json& list) {
    if (list.empty()) return "[]\n";
    std::string out = "[\n";
    for (size_t i = 0; i < list.size(); ++i) {
        out += "  " + Dump(list[i]);
        out += i + 1 < list.size() ? ",\n" : "\n";
    }
    return out + "]\n";
}

// Whether an entry of the file is still waiting on the phone at `now`. An entry
// without a readable time (an older file's) has no time of its own to come; it
// goes when a reminder of its id replaces it.
bool Pending(const Json& entry, const std::optional<engine::DateTime>& now) {
    if (!now) return true;
    const auto at = entry.find("fireAt");
    if (at == entry.end() || !at->is_string()) return true;
    const auto when = engine::DateTime::Parse(at->get_ref<const std::string&>());
    // A reminder due exactly now gives 0 seconds and is dropped; a time that does not parse keeps
    // its entry.
    return !when || when->SecondsSince(*now) > 0;
}

// The id of an entry; one written without an id has the default.
int64_t IdOf(const Json& entry) {
    const auto id = entry.find("id");
    return id != entry.end() && id->is_number_integer() ? id->get<int64_t>() : LocalNotifications::kDefaultId;
}

}  // namespace

// A `keep` of 0 becomes 1, so the newest reminder always survives the trim in Schedule. The
// journal, files and clock are not owned and must outlive this object.
LocalNotifications::LocalNotifications(engine::Journal& journal, engine::Files* files, size_t keep,
                                       const engine::Clock* clock)
    : journal_(journal), files_(files), keep_(std::max<size_t>(keep, 1)), clock_(clock) {}

void LocalNotifications::Initialize() { ++initializeCalls_; }

void LocalNotifications::Schedule(std::string title, std::string text, int delayHours, std::string smallIcon,
                                  std::string largeIcon, std::string data, int id) {
    ScheduledNotification n{journal_.Next(),      id,
                            std::move(title),     std::move(text),
                            std::max(delayHours, 0), std::move(smallIcon),
                            std::move(largeIcon), std::move(data),
                            {}};
    // The double factor avoids int overflow: 600000 hours is 2,160,000,000 seconds, more than a
    // 32-bit int holds.
    if (clock_) n.fireAt = clock_->Now().AddSeconds(3600.0 * n.delayHours).ToString();
    // Must come before the move below, which leaves the strings of `n` unspecified.
    WritePending(n);
    scheduled_.push_back(std::move(n));
    if (scheduled_.size() > keep_) scheduled_.pop_front();
}

// Reaches only what is still queued: a reminder already trimmed by Schedule is not returned, even
// if its number is above `seq`.
std::vector<ScheduledNotification> LocalNotifications::Since(uint64_t seq) const {
    return engine::StampedAfter(scheduled_, seq);
}

std::string LocalNotifications::JsonEntry(const ScheduledNotification& n) { return Dump(Entry(n)); }

void LocalNotifications::WritePending(const ScheduledNotification& n) {
    if (!files_ || fileFailed_) return;
    // The file is read afresh each time: an earlier run with the same data directory
    // may have written it. It holds only pending reminders, so it stays small.
    Json list = Json::array();
    if (files_->Exists(kFileName)) {
        const auto content = files_->ReadText(kFileName);
        // Stops here because going on would overwrite a list whose content is unknown.
        if (!content) return StopWriting(std::string("could not read ") + kFileName + " in the data directory");
        if (!IsBlank(*content)) {
            // With exceptions off, bad JSON gives a discarded value, which is not an array and so
            // takes the damaged path.
            Json parsed = Json::parse(*content, nullptr, false);
            const auto isReminder = [](const Json& e) { return e.is_object(); };
            if (parsed.is_array() && std::all_of(parsed.begin(), parsed.end(), isReminder)) {
                list = std::move(parsed);
            } else {
                // The copy must exist before the rewrite below replaces the original; `list` stays
                // empty.
                const std::string aside = MoveAside(*content);
                if (aside.empty())
                    return StopWriting(std::string(kFileName) + " in the data directory is not a list of reminders " +
                                           "and could not be moved aside",
                                       true);
                engine::LogError(std::string("LocalNotifications: ") + kFileName +
                                 " in the data directory is not a list of reminders; moved it to " + aside +
                                 " and started a new list");
            }
        }
    }
    const std::optional<engine::DateTime> now =
        clock_ ? std::optional<engine::DateTime>(clock_->Now()) : std::nullopt;
    Json pending = Json::array();
    // Survivors keep their order and the new entry goes last: ids 1, 2, 3 with a new 2 become 1,
    // 3, 2. The new entry skips the time check, so one with delay 0 is still written and goes at a
    // later write.
    for (auto& e : list)
        if (IdOf(e) != n.id && Pending(e, now)) pending.push_back(std::move(e));
    pending.push_back(Entry(n));
    if (!files_->WriteText(kFileName, FileText(pending)))
        StopWriting(std::string("could not write ") + kFileName + " in the data directory");
}

std::string LocalNotifications::MoveAside(const std::string& content) const {
    for (int i = 1; i <= kMaxAsideNames; ++i) {
        std::string name = std::string(kFileName) + ".damaged";
        if (i > 1) name += "-" + std::to_string(i);
        if (files_->Exists(name)) continue;
        // A failed write ends the search; no further name is tried.
        return files_->WriteText(name, content) ? name : std::string();
    }
    return {};
}

void LocalNotifications::StopWriting(const std::string& why, bool error) {
    fileFailed_ = true;
    const std::string line = "LocalNotifications: " + why + "; further reminders are kept in memory only";
    error ? engine::LogError(line) : engine::LogWarning(line);
}

LocalNotifications& localNotifications() {
    engine::Engine& current = engine::Engine::Current();
    return current.Service<LocalNotifications>([&current] {
        engine::Platform& platform = current.platform();
        return std::make_unique<LocalNotifications>(platform.journal, platform.files.get(), LocalNotifications::kKeep,
                                                    &platform.clock);
    });
}

}  // namespace sdk
