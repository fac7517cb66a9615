#pragma once

#include <cmath>
#include <limits>

namespace dravel {

// Smallest and largest of a stream of values. NaN values are passed over, so
// an empty or all-NaN stream leaves low = +inf and high = -inf.
struct ValueRange {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();

    void add(double value) {
        low = std::fmin(low, value);
        high = std::fmax(high, value);
    }
    double span() const { return high - low; }
};

}  // namespace dravel
