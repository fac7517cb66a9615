#include "geometry/nearest_point.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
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

std::size_t position_hash(double x, double y) {
    std::uint64_t hash = std::bit_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15u;
    hash ^= std::bit_cast<std::uint64_t>(y) + (hash >> 29);
    hash *= 0xBF58476D1CE4E5B9u;
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

// Below this size a coordinate could differ from another by so little that
// the square of the difference comes out 0. At or above it, a different
// coordinate differs by at least 2^-453, whose square is still a positive
// normal number: a squared distance of 0 then means the same position.
constexpr double smallest_exact_coordinate = 0x1p-400;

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

    // The positions first, while the entries are still in index order.
    index_positions();
    split_ranges();
}

void NearestPointIndex::index_positions() {
    std::size_t slots = 2;
    while (slots < 2 * tree_.size()) slots *= 2;
    first_at_position_.assign(slots, none);
    for (const Entry& entry : tree_) {
        for (std::size_t slot = position_hash(entry.x, entry.y);; ++slot) {
            std::size_t& first = first_at_position_[slot & (slots - 1)];
            if (first == none) {
                first = entry.index;
                break;
            }
            // Entries come by index, so the first one of a position stays.
            const Point& taken = points_[first];
            if (std::bit_cast<std::uint64_t>(taken.x) == std::bit_cast<std::uint64_t>(entry.x) &&
                std::bit_cast<std::uint64_t>(taken.y) == std::bit_cast<std::uint64_t>(entry.y)) {
                break;
            }
        }
    }
}

void NearestPointIndex::split_ranges() {
    // Median splits, range by range; the ranges wait on an explicit stack.
    ranges_.resize(tree_.size());
    struct Span {
        std::size_t low;
        std::size_t high;
    };
    std::vector<Span> spans{{0, tree_.size()}};
    while (!spans.empty()) {
        const Span span = spans.back();
        spans.pop_back();
        if (span.low == span.high) continue;
        Range range{tree_[span.low].x, tree_[span.low].x,     tree_[span.low].y,
                    tree_[span.low].y, tree_[span.low].index, false};
        for (std::size_t i = span.low; i < span.high; ++i) {
            const Entry& entry = tree_[i];
            range.low_x = std::min(range.low_x, entry.x);
            range.high_x = std::max(range.high_x, entry.x);
            range.low_y = std::min(range.low_y, entry.y);
            range.high_y = std::max(range.high_y, entry.y);
            range.first_index = std::min(range.first_index, entry.index);
        }
        // The wider side: points along a line or a narrow band would make
        // splits across it useless.
        range.split_on_y = range.high_y - range.low_y > range.high_x - range.low_x;
        const std::size_t middle = span.low + (span.high - span.low) / 2;
        ranges_[middle] = range;
        if (span.high - span.low <= leaf_size) continue;
        const auto first = tree_.begin() + static_cast<std::ptrdiff_t>(span.low);
        const auto nth = tree_.begin() + static_cast<std::ptrdiff_t>(middle);
        const auto last = tree_.begin() + static_cast<std::ptrdiff_t>(span.high);
        if (range.split_on_y) {
            std::nth_element(first, nth, last,
                             [](const Entry& a, const Entry& b) { return a.y < b.y; });
        } else {
            std::nth_element(first, nth, last,
                             [](const Entry& a, const Entry& b) { return a.x < b.x; });
        }
        spans.push_back({span.low, middle});
        spans.push_back({middle + 1, span.high});
    }
}

namespace {

// A lower bound on squared_distance from (x, y) to any point of the box.
// Rounding is monotonic: a point at least `gap` away along an axis has a
// computed difference of at least the computed gap, and squares and sums
// keep that order, so no point of the box can come out nearer.
double box_distance(double low_x, double high_x, double low_y, double high_y, double x, double y) {
    const double gap_x = x < low_x ? low_x - x : (x > high_x ? x - high_x : 0.0);
    const double gap_y = y < low_y ? low_y - y : (y > high_y ? y - high_y : 0.0);
    return gap_x * gap_x + gap_y * gap_y;
}

}  // namespace

// The first finite point at exactly (x, y), or `none`.
std::size_t NearestPointIndex::first_at(double x, double y) const {
    const std::size_t mask = first_at_position_.size() - 1;
    for (std::size_t slot = position_hash(x, y);; ++slot) {
        const std::size_t first = first_at_position_[slot & mask];
        if (first == none) return none;
        const Point& point = points_[first];
        if (std::bit_cast<std::uint64_t>(point.x) == std::bit_cast<std::uint64_t>(x) &&
            std::bit_cast<std::uint64_t>(point.y) == std::bit_cast<std::uint64_t>(y)) {
            return first;
        }
    }
}

// The nearest finite point, the smallest index on a tie; its index is
// `none` without finite points. A finite `likely` point is a candidate from
// the start, so that only what could beat it is searched: the answer is the
// same, as the winner is the smallest distance and index among all points.
NearestPointIndex::Candidate NearestPointIndex::nearest_finite(double x, double y,
                                                               std::size_t likely) const {
    double best_distance = std::numeric_limits<double>::infinity();
    std::size_t best_index = none;
    const auto consider = [&](const Point& point, std::size_t index) {
        const double distance = squared_distance(point, x, y);
        if (distance < best_distance || (distance == best_distance && index < best_index)) {
            best_distance = distance;
            best_index = index;
        }
    };
    // Standing on a point: nothing is nearer, and the first point there wins
    // any tie, as only points at the same position lie at distance 0.
    if (std::fabs(x) >= smallest_exact_coordinate && std::fabs(y) >= smallest_exact_coordinate) {
        const std::size_t first = first_at(x, y);
        if (first != none) return {first, 0.0};
    }
    if (likely < points_.size() && is_finite(points_[likely])) consider(points_[likely], likely);

    // A range waits with the lower bound of its box. It is passed over when
    // no point in it can beat the best so far: the bound is larger, or equal
    // while every index in the range is larger. Among two waiting siblings
    // the more promising one goes first, so that ties among many equal
    // points resolve quickly too.
    struct Pending {
        std::size_t low;
        std::size_t high;
        double bound;
    };
    const auto can_win = [&](const Pending& pending) {
        if (pending.low == pending.high) return false;
        const std::size_t first =
            ranges_[pending.low + (pending.high - pending.low) / 2].first_index;
        return pending.bound < best_distance ||
               (pending.bound == best_distance && first < best_index);
    };
    const auto pending_range = [&](std::size_t low, std::size_t high) {
        if (low == high) return Pending{low, high, 0.0};
        const Range& range = ranges_[low + (high - low) / 2];
        return Pending{low, high,
                       box_distance(range.low_x, range.high_x, range.low_y, range.high_y, x, y)};
    };
    const auto goes_first = [&](const Pending& a, const Pending& b) {
        if (a.low == a.high || b.low == b.high) return b.low == b.high;
        if (a.bound != b.bound) return a.bound < b.bound;
        return ranges_[a.low + (a.high - a.low) / 2].first_index <
               ranges_[b.low + (b.high - b.low) / 2].first_index;
    };

    // Depth-first, at most one waiting sibling per level of the tree.
    Pending stack[2 * std::numeric_limits<std::size_t>::digits + 2];
    std::size_t waiting = 0;
    stack[waiting++] = pending_range(0, tree_.size());
    while (waiting > 0) {
        const Pending range = stack[--waiting];
        if (!can_win(range)) continue;
        if (range.high - range.low <= leaf_size) {
            for (std::size_t i = range.low; i < range.high; ++i) {
                consider({tree_[i].x, tree_[i].y}, tree_[i].index);
            }
            continue;
        }
        const std::size_t middle = range.low + (range.high - range.low) / 2;
        const Entry& entry = tree_[middle];
        consider({entry.x, entry.y}, entry.index);
        const Pending lower = pending_range(range.low, middle);
        const Pending upper = pending_range(middle + 1, range.high);
        const bool lower_first = goes_first(lower, upper);
        stack[waiting++] = lower_first ? upper : lower;
        stack[waiting++] = lower_first ? lower : upper;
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

std::size_t NearestPointIndex::nearest(double x, double y) const { return nearest(x, y, none); }

std::size_t NearestPointIndex::nearest(double x, double y, std::size_t likely) const {
    if (points_.size() <= longest_scanned) return scan(x, y);
    // Every distance from a position with a NaN coordinate is NaN.
    if (std::isnan(x) || std::isnan(y)) return 0;

    std::size_t best = none;
    if (std::isfinite(x) && std::isfinite(y)) {
        const Candidate finite = nearest_finite(x, y, likely);
        best = finite.index;
        // A point with an infinite coordinate lies infinitely far: it wins
        // against no finite point at all, or an infinitely far later one.
        if (first_infinite_ != none &&
            (finite.index == none || (finite.distance == std::numeric_limits<double>::infinity() &&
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
