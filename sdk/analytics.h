// The app-analytics service: named events with string parameters, as the game's
// analytics wrappers send them. Each event is stamped from the engine's journal
// (so it orders against log lines, opened URLs and the rest), kept in memory for
// the driver's `events` command, and appended as one JSON line to
// "analytics.ndjson" in the data directory when the run keeps one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/journal.h"

namespace engine {
class Files;
}

namespace sdk {

// (name, value) pairs in the order the sender gave them.
using AnalyticsParams = std::vector<std::pair<std::string, std::string>>;

struct AnalyticsEvent {
    engine::Stamp stamp;
    std::string name;
    AnalyticsParams params;
};

// What the start-up check finds; only Available means the service has all it needs.
enum class DependencyStatus { Available, UnavailableMissing, UnavailableUpdateRequired, UnavailableOther };
const char* DependencyStatusName(DependencyStatus status);
// The status a name gives (as DependencyStatusName writes it), or nothing.
std::optional<DependencyStatus> ParseDependencyStatus(std::string_view name);

class Analytics {
public:
    static constexpr const char* kFileName = "analytics.ndjson";

    // `files` null: events are kept in memory only. Keeps the last `keep` events.
    Analytics(engine::Journal& journal, engine::Files* files, size_t keep = 20000);

    // The service's start-up check of what it needs on the device: `done` gets the
    // status in a later frame, through the engine's main-thread queue (the check
    // ends off the caller's stack). The stand-in finds `dependencyStatus`.
    void CheckDependencies(std::function<void(DependencyStatus)> done);
    int dependencyChecks() const { return dependencyChecks_; }
    DependencyStatus dependencyStatus = DependencyStatus::Available;

    // Data collection, switched on by the game once the check has ended. Events are
    // recorded either way: the stand-in only keeps the switch.
    void SetCollectionEnabled(bool on) { collectionEnabled_ = on; }
    bool collectionEnabled() const { return collectionEnabled_; }
    // The handle of the service's default app.
    static std::string DefaultApp() { return "[DEFAULT]"; }

    // Records one event at once: nothing is queued, validated or deduplicated.
    void LogEvent(std::string name, AnalyticsParams params);

    // Events with a sequence number above `seq`, in order.
    std::vector<AnalyticsEvent> Since(uint64_t seq) const;
    const std::deque<AnalyticsEvent>& events() const { return events_; }

    // One event as its line of analytics.ndjson, without the newline:
    // {"seq":..,"frame":..,"realtime":..,"name":..,"params":[[name,value],...]}
    static std::string JsonLine(const AnalyticsEvent& e);

private:
    engine::Journal& journal_;
    engine::Files* files_;
    size_t keep_;
    std::deque<AnalyticsEvent> events_;
    int dependencyChecks_ = 0;
    bool collectionEnabled_ = false;
    bool appendFailed_ = false;  // reported once, then events stay in memory only
};

// The analytics service of the current engine, made on its first use; the run
// config's "analytics": {"dependencies": NAME} sets what its start-up check finds
// (Available when absent). It belongs
// to that engine: an engine made later gets a fresh service, even at the address
// of a gone one.
Analytics& analytics();

}  // namespace sdk
