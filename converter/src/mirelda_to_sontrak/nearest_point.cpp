#include "mirelda_to_sontrak/nearest_point.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dravel {
namespace {

// 0 for negative infinity, 1 for a finite value, 2 for positive infinity.
std::size_t infinity_class(double value) {
    if (std::isfinite(value)) return 1;
    return value < 0 ? 0 : 2;
}

bool has_nan(const Point& point) { return std::isnan(point.x) || std::isnan(point.y); }

bool is_finite(const Point& point) { return std::isfinite(point.x) && std::isfinite(point.y); }

}  // namespace

NearestPointIndex::NearestPointIndex(const std::vector<Point>& points) : points_(points) {
    if (points.size() <= longest_scanned) return;
    for (auto& row : first_counting_) row.fill(none);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& point = points[i];
        if (is_finite(point)) {
            tree_.push_back({point.x, point.y, i});
            if (first_finite_ == none) first_finite_ = i;
            continue;
        }
        if (has_nan(point)) continue;
        if (first_infinite_ == none) first_infinite_ = i;
        // Infinity minus an infinity of the same sign is NaN; every other
        // difference involving an infinity is infinite.
        const std::size_t point_x = infinity_class(point.x);
        const std::size_t point_y = infinity_class(point.y);
        for (std::size_t query_x = 0; query_x < 3; ++query_x) {
            for (std::size_t query_y = 0; query_y < 3; ++query_y) {
                const bool nan_x = query_x != 1 && query_x == point_x;
                const bool nan_y = query_y != 1 && query_y == point_y;
                std::size_t& first = first_counting_[query_x][query_y];
                if (!nan_x && !nan_y && first == none) first = i;
            }
        }
    }

    // Median splits, range by range; the ranges wait on an explicit stack.
    struct Range {
        std::size_t low;
        std::size_t high;
        std::size_t depth;
    };
    std::vector<Range> ranges{{0, tree_.size(), 0}};
    while (!ranges.empty()) {
        const Range range = ranges.back();
        ranges.pop_back();
        if (range.high - range.low < 2) continue;
        const std::size_t middle = range.low + (range.high - range.low) / 2;
        const bool on_y = range.depth % 2 == 1;
        std::nth_element(tree_.begin() + static_cast<std::ptrdiff_t>(range.low),
                         tree_.begin() + static_cast<std::ptrdiff_t>(middle),
                         tree_.begin() + static_cast<std::ptrdiff_t>(range.high),
                         [on_y](const Entry& a, const Entry& b) {
                             return on_y ? a.y < b.y : a.x < b.x;
                         });
        ranges.push_back({range.low, middle, range.depth + 1});
        ranges.push_back({middle + 1, range.high, range.depth + 1});
    }
}

// The nearest finite point, the smallest index on a tie; its index is
// `none` without finite points.
NearestPointIndex::Candidate NearestPointIndex::nearest_finite(double x, double y) const {
    double best_distance = std::numeric_limits<double>::infinity();
    std::size_t best_index = none;

    // A range waits with a lower bound on the distance of all its points.
    // Rounding is monotonic: a point at least `gap` beyond the query along
    // an axis has a computed squared distance of at least gap·gap, so a
    // range is passed over only when that bound exceeds the best distance
    // strictly (an equal distance could still belong to an earlier point).
    struct Pending {
        std::size_t low;
        std::size_t high;
        std::size_t depth;
        double bound;
    };
    // Depth-first, at most one waiting sibling per level of the tree.
    Pending stack[2 * std::numeric_limits<std::size_t>::digits + 2];
    std::size_t waiting = 0;
    stack[waiting++] = {0, tree_.size(), 0, 0.0};
    while (waiting > 0) {
        const Pending range = stack[--waiting];
        if (range.low >= range.high || range.bound > best_distance) continue;
        const std::size_t middle = range.low + (range.high - range.low) / 2;
        const Entry& entry = tree_[middle];
        const double distance = squared_distance({entry.x, entry.y}, x, y);
        if (distance < best_distance || (distance == best_distance && entry.index < best_index)) {
            best_distance = distance;
            best_index = entry.index;
        }
        if (range.high - range.low == 1) continue;

        const bool on_y = range.depth % 2 == 1;
        const double split = on_y ? entry.y : entry.x;
        const double query = on_y ? y : x;
        Pending lower{range.low, middle, range.depth + 1, range.bound};
        Pending upper{middle + 1, range.high, range.depth + 1, range.bound};
        if (query <= split) {
            const double gap = split - query;
            upper.bound = std::max(range.bound, gap * gap);
            stack[waiting++] = upper;
            stack[waiting++] = lower;
        } else {
            const double gap = query - split;
            lower.bound = std::max(range.bound, gap * gap);
            stack[waiting++] = lower;
            stack[waiting++] = upper;
        }
    }
    return {best_index, best_distance};
}

// The rule by its definition.
std::size_t NearestPointIndex::scan(double x, double y) const {
    if (points_.empty()) return 0;
    std::size_t best = 0;
    double best_distance = squared_distance(points_[0], x, y);
    for (std::size_t i = 1; i < points_.size(); ++i) {
        const double distance = squared_distance(points_[i], x, y);
        if (distance < best_distance || (std::isnan(best_distance) && !std::isnan(distance))) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

std::size_t NearestPointIndex::nearest(double x, double y) const {
    if (points_.size() <= longest_scanned) return scan(x, y);
    // Every distance from a position with a NaN coordinate is NaN.
    if (std::isnan(x) || std::isnan(y)) return 0;

    std::size_t best = none;
    if (std::isfinite(x) && std::isfinite(y)) {
        const Candidate finite = nearest_finite(x, y);
        best = finite.index;
        // A point with an infinite coordinate lies infinitely far: it wins
        // against no finite point at all, or an infinitely far later one.
        if (first_infinite_ != none &&
            (finite.index == none ||
             (finite.distance == std::numeric_limits<double>::infinity() &&
              first_infinite_ < finite.index))) {
            best = first_infinite_;
        }
    } else {
        // Seen from infinitely far, every finite point is infinitely far too.
        best = std::min(first_finite_, first_counting_[infinity_class(x)][infinity_class(y)]);
    }
    return best == none ? 0 : best;
}

}  // namespace dravel
