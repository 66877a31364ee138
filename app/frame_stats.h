// FrameStats: the time each frame took (logic and drawing), gathered over a run,
// and its percentiles for `cradle play --stats`.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace cradle {

class FrameStats {
public:
    void Add(double milliseconds);
    size_t count() const { return samples_.size(); }
    // The nearest-rank percentile (0 < p <= 100) of the frames so far; 0 without any.
    double Percentile(double p) const;
    double Max() const;
    // One line: "N frames (WHAT): p50 X ms, p90 X ms, p99 X ms, max X ms".
    std::string Summary(const std::string& what) const;

private:
    std::vector<double> samples_;
};

}  // namespace cradle
