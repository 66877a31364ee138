// The install-attribution SDK, as a stand-in: a handle obtained for an API key,
// connected once, subscribed to the mediation SDK's impression data and sending
// named events. Every call is recorded, stamped from the engine's journal, for the
// driver's `attribution` command.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/platform/journal.h"

namespace sdk {

class MediationSdk;

struct AttributionCall {
    engine::Stamp stamp;
    std::string call;  // "connect", "subscribe", "event"
    std::string arg;   // the API key, the source subscribed to, the event name
};

class Attribution;

// What the game holds after asking for the SDK with its API key.
class AttributionHandle {
public:
    AttributionHandle(Attribution& sdk, std::string apiKey) : sdk_(sdk), apiKey_(std::move(apiKey)) {}
    void Connect();
    // Forwards the revenue of every mediation impression to the attribution service.
    void SubscribeToImpressionData(MediationSdk& mediation);
    void SendEvent(const std::string& name);

    const std::string& apiKey() const { return apiKey_; }
    bool connected() const { return connected_; }

private:
    Attribution& sdk_;
    std::string apiKey_;
    bool connected_ = false;
    bool subscribed_ = false;
};

class Attribution {
public:
    explicit Attribution(engine::Journal& journal) : journal_(journal) {}

    // The handle for `apiKey`; the same handle for the same key. An API key is 32
    // capital letters and digits; another one is reported but still used.
    AttributionHandle& GetInstance(const std::string& apiKey);

    std::vector<AttributionCall> Since(uint64_t seq) const;
    // Impressions received through a subscription, and their summed revenue.
    int impressions() const { return impressions_; }
    double revenue() const { return revenue_; }

private:
    friend class AttributionHandle;
    void Record(std::string call, std::string arg);
    void Impression(double revenue);

    engine::Journal& journal_;
    std::deque<AttributionHandle> handles_;
    std::deque<AttributionCall> calls_;
    int impressions_ = 0;
    double revenue_ = 0;
};

// The attribution SDK of the current engine run, made on its first use.
Attribution& attribution();

}  // namespace sdk
