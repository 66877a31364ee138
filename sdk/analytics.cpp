#include "sdk/analytics.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/platform/platform.h"

namespace sdk {

Analytics::Analytics(engine::Journal& journal, engine::Files* files, size_t keep)
    : journal_(journal), files_(files), keep_(std::max<size_t>(keep, 1)) {}

void Analytics::Initialize() { ++initializeCalls_; }

void Analytics::LogEvent(std::string name, AnalyticsParams params) {
    AnalyticsEvent e{journal_.Next(), std::move(name), std::move(params)};
    if (files_ && !appendFailed_ && !files_->AppendText(kFileName, JsonLine(e) + "\n")) {
        appendFailed_ = true;
        engine::LogWarning(std::string("Analytics: could not append to ") + kFileName +
                           " in the data directory; further events are kept in memory only");
    }
    events_.push_back(std::move(e));
    if (events_.size() > keep_) events_.pop_front();
}

std::vector<AnalyticsEvent> Analytics::Since(uint64_t seq) const { return engine::StampedAfter(events_, seq); }

std::string Analytics::JsonLine(const AnalyticsEvent& e) {
    nlohmann::ordered_json params = nlohmann::ordered_json::array();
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
        return std::make_unique<Analytics>(platform.journal, platform.files.get());
    });
}

}  // namespace sdk
