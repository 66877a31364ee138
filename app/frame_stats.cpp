/*
 * Collects frame times in arrival order and sorts a fresh copy for each percentile, so adding
 * stays cheap while a summary pays for three sorts.
 */
#include "app/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace cradle {

void FrameStats::Add(double milliseconds) {
    if (std::isfinite(milliseconds) && milliseconds >= 0) samples_.push_back(milliseconds);
}

double FrameStats::Percentile(double p) const {
    // Written as a negation so that a NaN p also gives 0.
    if (samples_.empty() || !(p > 0)) return 0;
    std::vector<double> sorted = samples_;
    std::sort(sorted.begin(), sorted.end());
    // Five samples at p 50 give 2.5, rounded up to rank 3, which is index 2 in the sorted copy.
    const double rank = std::ceil(std::min(p, 100.0) / 100.0 * double(sorted.size()));
    const size_t index = rank < 1 ? 0 : static_cast<size_t>(rank) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

double FrameStats::Max() const { return samples_.empty() ? 0 : *std::max_element(samples_.begin(), samples_.end()); }

std::string FrameStats::Summary(const std::string& what) const {
    std::ostringstream s;
    s << std::fixed << std::setprecision(2) << samples_.size() << " frames (" << what << "): p50 " << Percentile(50)
      << " ms, p90 " << Percentile(90) << " ms, p99 " << Percentile(99) << " ms, max " << Max() << " ms";
    return s.str();
}

}  // namespace cradle
