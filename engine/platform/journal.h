// One counter shared by everything the driver lists (log lines, analytics events,
// opened URLs, notifications, ads shown, attribution calls), so that the order of
// things across those lists can be read. Each entry is stamped with it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

struct Stamp {
    uint64_t seq = 0;
    uint64_t frame = 0;
    double realtime = 0;  // unscaled seconds since the run began
};

class Journal {
public:
    // `now` gives the current frame and real time; null gives zeros.
    explicit Journal(std::function<void(uint64_t& frame, double& realtime)> now = {}) : now_(std::move(now)) {}
    Stamp Next() {
        Stamp s;
        s.seq = ++seq_;
        if (now_) now_(s.frame, s.realtime);
        return s;
    }

private:
    std::function<void(uint64_t&, double&)> now_;
    uint64_t seq_ = 0;
};

// The entries of `list` (oldest first, each with its `stamp`) stamped after
// `seq`: sequence numbers only grow, so they are one tail of the list.
template <class List>
std::vector<typename List::value_type> StampedAfter(const List& list, uint64_t seq) {
    const auto first =
        std::partition_point(list.begin(), list.end(), [seq](const auto& e) { return e.stamp.seq <= seq; });
    return {first, list.end()};
}

}  // namespace engine
