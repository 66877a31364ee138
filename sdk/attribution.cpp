/*
 * Keeps one handle per API key and a journal-stamped list of the calls made through the handles.
 * All handles write into the Attribution object that made them. Impressions reach that object
 * through a callback on the mediation SDK and only change a count and a sum, not the call list.
 */
#include "sdk/attribution.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "engine/core/engine.h"
#include "engine/platform/platform.h"
#include "sdk/mediation_sdk.h"

namespace sdk {

namespace {

bool WellFormedKey(const std::string& key) {
    // The unsigned char parameter matters: std::isdigit is undefined for the negative values a
    // plain char can hold.
    return key.size() == 32 && std::all_of(key.begin(), key.end(), [](unsigned char c) {
               return std::isdigit(c) || (c >= 'A' && c <= 'Z');
           });
}

}  // namespace

void AttributionHandle::Connect() {
    if (connected_) return;
    connected_ = true;
    sdk_.Record("connect", apiKey_);
}

void AttributionHandle::SubscribeToImpressionData(MediationSdk& mediation) {
    if (subscribed_) return;
    subscribed_ = true;
    sdk_.Record("subscribe", "mediation");
    Attribution* sdk = &sdk_;
    // The callback holds the service, not this handle, so the service must live as long as the
    // callback can run.
    mediation.impressionData.Add([sdk](const MediationAdInfo& ad) { sdk->Impression(ad.revenue); });
}

void AttributionHandle::SendEvent(const std::string& name) {
    if (!connected_) engine::LogWarning("Attribution: event \"" + name + "\" sent before connecting");
    sdk_.Record("event", name);
}

AttributionHandle& Attribution::GetInstance(const std::string& apiKey) {
    for (auto& h : handles_)
        if (h.apiKey() == apiKey) return h;
    if (!WellFormedKey(apiKey))
        engine::LogWarning("Attribution: the API key \"" + apiKey + "\" is not 32 capital letters and digits");
    // Growing a deque at its end leaves references to its elements valid, so handles given out
    // earlier stay usable.
    return handles_.emplace_back(*this, apiKey);
}

void Attribution::Record(std::string call, std::string arg) {
    calls_.push_back({journal_.Next(), std::move(call), std::move(arg)});
}

void Attribution::Impression(double revenue) {
    ++impressions_;
    revenue_ += revenue;
}

std::vector<AttributionCall> Attribution::Since(uint64_t seq) const { return engine::StampedAfter(calls_, seq); }

Attribution& attribution() {
    engine::Engine& current = engine::Engine::Current();
    return current.Service<Attribution>(
        [&current] { return std::make_unique<Attribution>(current.platform().journal); });
}

}  // namespace sdk
