/*
 * Turns plain coordinates into `point` markup and into point lists to compare with. Segment values
 * are the middle step: the polygon and circle builders produce them and the element writers render
 * them in order, so a test can alter a segment or its attributes before any text exists. The point
 * list helpers skip that step and work on output points directly.
 */
#pragma once

// Small builders for the geometry tests: Mirelda `point` elements and parsed
// documents that stay alive as long as the fixture.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/point.h"
#include "test_data.h"
#include "util/values.h"

namespace dravel::test {

inline constexpr double kPi = 3.141592653589793;

inline std::string point_text(Point point) {
    std::string text = "(";
    text += number_text(point.x);
    text += ',';
    text += number_text(point.y);
    text += ",0)";
    return text;
}

struct Segment {
    Point start;
    Point end;
    std::string radius = "";     // empty: attribute absent
    std::string direction = "";  // empty: attribute absent
    Point centre;
    std::string extra = "";  // further attributes, written as given
};

inline Segment line(Point start, Point end) { return {start, end, "", "", {}, ""}; }

inline Segment arc(Point start, Point end, std::string radius, std::string direction,
                   Point centre) {
    return {start, end, std::move(radius), std::move(direction), centre, ""};
}

// The radius governs two attributes: without it the centre is left out as well, so the empty
// centre that line() passes does not reach the text. An arc direction is written on its own
// account, even without a radius.
inline std::string point_element(const Segment& segment) {
    std::string text = "<point startpoint=\"" + point_text(segment.start) + "\" endpoint=\"" +
                       point_text(segment.end) + "\"";
    if (!segment.radius.empty()) text += " radius=\"" + segment.radius + "\"";
    if (!segment.direction.empty()) text += " arcdirection=\"" + segment.direction + "\"";
    if (!segment.radius.empty()) text += " center=\"" + point_text(segment.centre) + "\"";
    if (!segment.extra.empty()) text += " " + segment.extra;
    text += "/>";
    return text;
}

inline std::string point_elements(const std::vector<Segment>& segments) {
    std::string text;
    for (const Segment& segment : segments) text += point_element(segment);
    return text;
}

// Straight segments through the corners, closed back to the first.
inline std::vector<Segment> polygon_segments(const std::vector<Point>& corners,
                                             const std::string& extra = "") {
    std::vector<Segment> segments;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // The modulo leads the last corner back to the first: with three corners, i = 2 gives (2 +
        // 1) % 3 = 0.
        segments.push_back({corners[i], corners[(i + 1) % corners.size()], "", "", {}, extra});
    }
    return segments;
}

inline Point on_circle(Point centre, double radius, double angle) {
    return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

// A full circle as `count` counter-clockwise arc segments.
inline std::vector<Segment> circle_segments(Point centre, double radius, int count,
                                            const std::string& radius_text) {
    const double two_pi = 6.283185307179586;
    std::vector<Segment> segments;
    for (int k = 0; k < count; ++k) {
        const Point start = on_circle(centre, radius, two_pi * k / count);
        // The last end reuses angle 0 instead of computing a full turn, because the sine of the
        // rounded two_pi is a tiny nonzero number. It is thus identical to the first start and the
        // outline closes without a gap.
        const Point end = k + 1 == count ? on_circle(centre, radius, 0)
                                         : on_circle(centre, radius, two_pi * (k + 1) / count);
        segments.push_back(arc(start, end, radius_text, "2", centre));
    }
    return segments;
}

// A regular polygon with `count` corners, in output coordinates.
inline PointList regular_polygon(Point centre, double radius, int count) {
    const double two_pi = 6.283185307179586;
    PointList points;
    // two_pi * k is evaluated first, which keeps the division in floating point; k / count alone
    // would be 0 for each k here. The first corner is not repeated at the end.
    for (int k = 0; k < count; ++k) points.push_back(on_circle(centre, radius, two_pi * k / count));
    return points;
}

inline std::string points_text(const PointList& points) {
    std::string text;
    for (const Point& point : points) {
        if (!text.empty()) text += ' ';
        text += '(';
        text += number_text(point.x);
        text += ',';
        text += number_text(point.y);
        text += ')';
    }
    return text;
}

}  // namespace dravel::test
