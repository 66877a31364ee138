/*
 * Records named events for the running engine and answers which of them are newer than a given
 * journal number. LogEvent stamps an event, appends it as a JSON line when there is a data
 * directory, then puts it in a bounded in-memory queue that Since reads. The start-up check posts
 * its answer to the engine's queue instead of calling back at once. The service is built on first
 * use, and only then is the dependency status read from the run config.
 */
#include "sdk/analytics.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/platform/platform.h"

namespace sdk {

// A `keep` of 0 is raised to 1, so the newest event survives the trimming in LogEvent.
Analytics::Analytics(engine::Journal& journal, engine::Files* files, size_t keep)
    : journal_(journal), files_(files), keep_(std::max<size_t>(keep, 1)) {}

namespace {

constexpr std::pair<DependencyStatus, const char*> kStatusNames[] = {
    {DependencyStatus::Available, "Available"},
    {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
    {DependencyStatus::UnavailableUpdateRequired, "UnavailableUpdateRequired"},
    {DependencyStatus::UnavailableOther, "UnavailableOther"},
};

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
    for (const auto& [s, name] : kStatusNames)
        if (s == status) return name;
    return "UnavailableOther";
}

// The match is exact and case-sensitive: "available" gives nothing.
std::optional<DependencyStatus> ParseDependencyStatus(std::string_view name) {
    for (const auto& [s, n] : kStatusNames)
        if (name == n) return s;
    return std::nullopt;
}

void Analytics::CheckDependencies(std::function<void(DependencyStatus)> done) {
    ++dependencyChecks_;
    if (!done) return;
    // The status is copied now, so a change to dependencyStatus before the posted call runs does
    // not alter this answer.
    engine::Engine::Current().Post([done = std::move(done), status = dependencyStatus] { done(status); });
}

void Analytics::LogEvent(std::string name, AnalyticsParams params) {
    AnalyticsEvent e{journal_.Next(), std::move(name), std::move(params)};
    // The line must be built before `e` is moved into the queue below. After one failed append the
    // flag stops further attempts, so the warning appears once.
    if (files_ && !appendFailed_ && !files_->AppendText(kFileName, JsonLine(e) + "\n")) {
        appendFailed_ = true;
        engine::LogWarning(std::string("Analytics: could not append to ") + kFileName +
                           " in the data directory; further events are kept in memory only");
    }
    events_.push_back(std::move(e));
    // Each call adds one event, so removing one is enough: with a limit of 3, the fourth event
    // pushes out the first.
    if (events_.size() > keep_) events_.pop_front();
}

std::vector<AnalyticsEvent> Analytics::Since(uint64_t seq) const { return engine::StampedAfter(events_, seq); }

std::string Analytics::JsonLine(const AnalyticsEvent& e) {
    nlohmann::ordered_json params = nlohmann::ordered_json::array();
    // Each pair becomes a two-element array, so repeated names and the sender's order survive.
    for (const auto& [n, v] : e.params) params.push_back({n, v});
    nlohmann::ordered_json line;
    line["seq"] = e.stamp.seq;
    line["frame"] = e.stamp.frame;
    line["realtime"] = e.stamp.realtime;
    line["name"] = e.name;
    line["params"] = std::move(params);
    // Text that is not UTF-8 is written with replacement characters rather than refused.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Analytics& analytics() {
    engine::Engine& current = engine::Engine::Current();
    return current.Service<Analytics>([&current] {
        engine::Platform& platform = current.platform();
        auto service = std::make_unique<Analytics>(platform.journal, platform.files.get());
        const auto& raw = current.config().raw;
        // Each level is checked before it is indexed, because operator[] on a const JSON object
        // must not be given a missing key.
        if (raw.is_object() && raw.contains("analytics") && raw["analytics"].is_object() &&
            raw["analytics"].contains("dependencies")) {
            const auto& given = raw["analytics"]["dependencies"];
            const auto status = given.is_string() ? ParseDependencyStatus(given.get<std::string>()) : std::nullopt;
            if (status)
                service->dependencyStatus = *status;
            else
                engine::LogError("Analytics: the run config's analytics.dependencies " + given.dump() +
                                 " is not one of Available, UnavailableMissing, UnavailableUpdateRequired, "
                                 "UnavailableOther; the check finds Available");
        }
        return service;
    });
}

}  // namespace sdk
