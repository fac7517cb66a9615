/*
 * Measures, classifies and rebuilds contours held as point lists, keeping no state and leaving its
 * inputs as they are. Circle recognition drops a repeated closing point, takes the mean distance
 * of the vertices from their centre, then rejects outlines by extent, by axis-parallel share and
 * last by the spread of those distances. Hole bridging first turns each hole against the outer
 * contour, then strings the rings into one path.
 */
#include "geometry/contour.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "util/values.h"

namespace dravel {

namespace {

constexpr double near_distance = 0.01;

// Ascending with NaN after every number: a strict weak order even on NaN.
bool number_before(double a, double b) {
    // Two NaNs are thus equivalent. Under a bare `a < b` a NaN would be equivalent to every
    // number, and std::sort is undefined on such an order.
    if (std::isnan(a)) {
        return false;
    }
    return std::isnan(b) || a < b;
}

std::array<double, 4> sorted_rounded(double a, double b, double c, double d) {
    std::array<double, 4> values{round3(a), round3(b), round3(c), round3(d)};
    std::sort(values.begin(), values.end(), number_before);
    return values;
}

}  // namespace

ContourExtent contour_extent(std::span<const Point> contour) {
    ContourExtent extent;
    for (const Point& point : contour) {
        extent.x.add(point.x);
        extent.y.add(point.y);
    }
    return extent;
}

bool has_round_extent(std::span<const Point> contour) {
    const ContourExtent extent = contour_extent(contour);
    const double width = extent.x.span();
    const double height = extent.y.span();
    if (width <= 0.01 || height <= 0.01) {
        return false;
    }
    return !(smaller_of(width, height) / larger_of(width, height) < 0.98);
}

// Judged per axis: points 0.009 apart in both x and y are together, though about 0.0127 apart in a
// straight line.
bool apart_in_some_axis(Point a, Point b) {
    return std::fabs(a.x - b.x) > near_distance || std::fabs(a.y - b.y) > near_distance;
}

bool is_negative(const Contour& contour) {
    return contour.size() >= 3 && twice_signed_area(contour) < 0;
}

// Removes one point at most; a lone point is kept, not matched with itself.
Contour drop_closing_point(const Contour& contour) {
    if (contour.size() < 2 || !same_place(contour.front(), contour.back())) {
        return contour;
    }
    return Contour(contour.begin(), contour.end() - 1);
}

Contour orient_contour(const Contour& contour, bool want_non_negative) {
    Contour polygon = drop_closing_point(contour);
    if (polygon.size() < 3) {
        return {};
    }
    // Equal flags mean the wrong direction: wanting non-negative with area -8 reverses, and so
    // does wanting negative with area 8.
    if (want_non_negative == (twice_signed_area(polygon) < 0)) {
        std::reverse(polygon.begin(), polygon.end());
    }
    return polygon;
}

// Expects the closing point already dropped, since five points fail. Sorted x values 0, 0.01, 500,
// 500 pair up as two sides.
bool is_axis_rectangle(const Contour& contour) {
    if (contour.size() != 4) {
        return false;
    }
    const auto xs = sorted_rounded(contour[0].x, contour[1].x, contour[2].x, contour[3].x);
    const auto ys = sorted_rounded(contour[0].y, contour[1].y, contour[2].y, contour[3].y);
    return std::fabs(xs[0] - xs[1]) < 0.02 && std::fabs(xs[2] - xs[3]) < 0.02 &&
           std::fabs(ys[0] - ys[1]) < 0.02 && std::fabs(ys[2] - ys[3]) < 0.02;
}

AxisShare axis_share(std::span<const Point> contour) {
    double perimeter = 0;
    double axis_length = 0;
    const std::size_t count = contour.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Point& a = contour[i];
        // The last point joins the first, so the implicit closing edge counts; where the first
        // point is repeated, that edge has no length and is skipped.
        const Point& b = contour[i + 1 == count ? 0 : i + 1];
        const double dx = std::fabs(b.x - a.x);
        const double dy = std::fabs(b.y - a.y);
        const double length = std::sqrt(dx * dx + dy * dy);
        if (length < 1e-6) {
            continue;
        }
        perimeter += length;
        // Short steps along one axis and steep edges both read as axis-parallel.
        const bool axis_parallel = dx <= 0.75 || dy <= 0.75 ||
                                   larger_of(dx, dy) / larger_of(smaller_of(dx, dy), 1e-9) >= 8;
        // A step of 40 by 5 has ratio 8 and counts; 40 by 10 has ratio 4 and does not.
        if (axis_parallel) {
            axis_length += length;
        }
    }
    // Without any edge the share stays 0 rather than 0 / 0.
    const double share = perimeter == 0 ? 0 : axis_length / perimeter;
    return {share, perimeter};
}

bool mostly_rectilinear(std::span<const Point> contour) {
    const AxisShare result = axis_share(contour);
    return result.perimeter >= 1 && result.share >= 0.82;
}

// Outer A B C D with hole p q r s gives A B C D p q r s s p D A. Without holes the outer contour
// comes back untouched, closed or not.
Contour bridge_holes(const Contour& outer, std::span<const Contour> holes) {
    if (holes.empty()) {
        return outer;
    }
    const Contour polygon = drop_closing_point(outer);
    if (polygon.empty()) {
        return outer;
    }
    const bool negative = is_negative(polygon);
    const Point first = polygon.front();
    const Point last = polygon.back();

    Contour path = polygon;
    for (const Contour& hole : holes) {
        // Holes run against the outer contour so the filled area stays right.
        const Contour ring = orient_contour(hole, negative);
        if (ring.size() < 3) {
            continue;
        }
        path.insert(path.end(), ring.begin(), ring.end());
        path.push_back(ring.back());
        path.push_back(ring.front());
        // Returning to the outer's last point retraces the bridge, so it encloses no area and the
        // next hole starts from there.
        path.push_back(last);
    }
    if (apart_in_some_axis(path.back(), first)) {
        path.push_back(first);
    }
    return path;
}

// The circle a polygon approximates, from its vertices alone.
std::optional<Circle> circle_of_polygon(const Contour& contour) {
    // drop_closing_point without a copy.
    std::span<const Point> polygon = contour;
    // A repeated closing point would weigh twice and pull the centre towards it.
    if (polygon.size() >= 2 && same_place(polygon.front(), polygon.back())) {
        polygon = polygon.first(polygon.size() - 1);
    }
    if (polygon.size() < circle_min_points) {
        return std::nullopt;
    }
    const double count = static_cast<double>(polygon.size());
    double sum_x = 0;
    double sum_y = 0;
    for (const Point& point : polygon) {
        sum_x += point.x;
        sum_y += point.y;
    }
    const Point centroid{sum_x / count, sum_y / count};
    double sum_distance = 0;
    ValueRange distances;
    for (const Point& point : polygon) {
        const double d = distance(point, centroid);
        sum_distance += d;
        distances.add(d);
    }
    const double mean = sum_distance / count;
    if (mean < 0.5) {
        return std::nullopt;
    }
    if (!has_round_extent(polygon)) {
        return std::nullopt;
    }
    if (mostly_rectilinear(polygon)) {
        return std::nullopt;
    }
    const double spread = distances.span();
    // Either tolerance suffices: below a mean of 25 the fixed 0.5 is the wider, above it the 2
    // percent, so a spread of 1.8 passes at radius 100.
    if (spread <= 0.5 || spread / mean <= 0.02) {
        return Circle{{round3(centroid.x), round3(centroid.y)}, round3(mean)};
    }
    return std::nullopt;
}

}  // namespace dravel
