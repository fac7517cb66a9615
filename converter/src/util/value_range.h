#pragma once

#include <cmath>
#include <limits>

namespace dravel {

// std::fmax and std::fmin to the bit, with the library's call made only where
// a comparison does not decide (equal values, where a zero's sign is the
// library's choice, or a NaN): outlines and grooves take millions.
inline double larger_of(double a, double b) {
    if (a < b) return b;
    if (b < a) return a;
    return std::fmax(a, b);
}
inline double smaller_of(double a, double b) {
    if (a < b) return a;
    if (b < a) return b;
    return std::fmin(a, b);
}

// Smallest and largest of a stream of values. NaN values are passed over, so
// an empty or all-NaN stream leaves low = +inf and high = -inf.
struct ValueRange {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();

    void add(double value) {
        low = smaller_of(low, value);
        high = larger_of(high, value);
    }
    double span() const { return high - low; }
};

}  // namespace dravel
