#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "base/point.h"

namespace dravel {

// dx² + dy² in doubles, the measure every nearest-point answer is given in.
inline double squared_distance(const Point& a, double x, double y) {
    const double dx = a.x - x;
    const double dy = a.y - y;
    return dx * dx + dy * dy;
}

// Answers "which point of this list is nearest to (x, y)?" for many queries
// in about logarithmic time each, with exactly the answer of a scan over the list:
// the smallest squared_distance wins, the earlier point wins a tie, and a
// distance that is not a number counts as farther than any other (when every
// distance is NaN the first point is the answer).
//
// Points with finite coordinates go into a k-d tree. The others need no tree:
// seen from a finite position a point with an infinite coordinate (and no
// NaN) is infinitely far, and a point with a NaN coordinate never counts;
// seen from an infinite position every finite point is infinitely far, and
// which non-finite points give NaN depends only on the signs of the
// infinities involved. Short lists, most outlines among them, are scanned,
// and so are the short ranges at the bottom of the tree. The list must
// outlive the index.
class NearestPointIndex {
public:
    explicit NearestPointIndex(const std::vector<Point>& points);

    // Index into the list given to the constructor; 0 for an empty list.
    std::size_t nearest(double x, double y) const;
    // The same answer; the search starts from the point `likely` (any index,
    // out of range ignored), which is quick when that point is near.
    std::size_t nearest(double x, double y, std::size_t likely) const;

private:
    struct Entry {
        double x;
        double y;
        std::size_t index;
    };
    // What the search knows of a range of the tree before entering it.
    struct Range {
        double low_x;
        double high_x;
        double low_y;
        double high_y;
        std::size_t first_index;  // the smallest point index in the range
        bool split_on_y;          // the axis its middle entry divides
    };

    struct Candidate {
        std::size_t index;
        double distance;
    };
    Candidate nearest_finite(double x, double y, std::size_t likely) const;
    std::size_t scan(double x, double y) const;
    std::size_t first_at(double x, double y) const;
    void index_positions();
    void split_ranges();

    static constexpr std::size_t longest_scanned = 64;
    // Ranges of the tree this short are scanned rather than split.
    static constexpr std::size_t leaf_size = 16;
    const std::vector<Point>& points_;

    // Finite points, arranged as an implicit k-d tree: the median of each
    // range splits it along the range's wider side. `ranges_` describes the
    // range whose middle entry stands at the same position; a range of at
    // most leaf_size entries is left unsplit.
    std::vector<Entry> tree_;
    std::vector<Range> ranges_;
    static constexpr std::size_t none = static_cast<std::size_t>(-1);
    // The first index of each position of a finite point, by the bits of its
    // coordinates (open addressing, a power of two at least twice the count,
    // `none` where free): a query standing exactly on a point, as most
    // outline vertices stand on their cutting point, is answered without a
    // search.
    std::vector<std::size_t> first_at_position_;
    std::size_t first_finite_ = none;
    // The first point with an infinite coordinate and no NaN.
    std::size_t first_infinite_ = none;
    // For a query whose coordinates fall in the classes (negative infinity,
    // finite, positive infinity) of x and y: the first non-finite point
    // whose distance from it is a number.
    std::array<std::array<std::size_t, 3>, 3> first_counting_ = {};
};

}  // namespace dravel
