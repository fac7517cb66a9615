#include "mirelda_to_sontrak/outline_rules.h"

#include <cmath>
#include <cstddef>

#include "util/values.h"

namespace dravel {

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr double arc_step = 0.09817477042468103;  // π/32: 64 steps per full circle

}  // namespace

PointList normalize_outline(const PointList& points) {
    PointList result = points;
    normalize_outline_in_place(result);
    return result;
}

void normalize_outline_in_place(PointList& points) {
    // Each kept point goes to the next free place, never ahead of the one read.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point point = points[i];
        // round3 of the negated y, spelled out so the y flip and the rounding
        // happen in one multiplication.
        const Point flipped{round3(point.x), round_half_away(point.y * -1000.0) / 1000.0};
        if (kept > 0) {
            if (same_place(flipped, points[kept - 1])) {
                continue;
            }
        }
        points[kept++] = flipped;
    }
    points.resize(kept);
    if (points.size() > 1 && points.back().x == points.front().x &&
        points.back().y == points.front().y) {
        points.pop_back();
    }
}

PointList sample_arc(Point start, Point end, double radius, Point centre, std::int32_t direction,
                     std::int32_t segment_limit) {
    PointList result;
    append_arc_points(result, start, end, radius, centre, direction, segment_limit);
    return result;
}

void append_arc_points(PointList& out, Point start, Point end, double radius, Point centre,
                       std::int32_t direction, std::int32_t segment_limit) {
    if (radius <= 0 || direction == 3) {
        out.push_back(end);
        return;
    }
    const double a0 = std::atan2(start.y - centre.y, start.x - centre.x);
    double sweep = std::atan2(end.y - centre.y, end.x - centre.x) - a0;

    // atan2 keeps both angles within [-π, π], so a finite sweep needs at most
    // two turns; the cap only guards against a sweep that adding 2π cannot move.
    constexpr int max_turns = 4;
    if (direction == 2) {
        for (int turn = 0; turn < max_turns && sweep <= 1e-9; ++turn) {
            sweep += two_pi;
        }
    } else if (direction == 1) {
        for (int turn = 0; turn < max_turns && sweep >= -1e-9; ++turn) {
            sweep -= two_pi;
        }
    } else {
        out.push_back(end);
        return;
    }
    if (std::fabs(sweep) < 1e-9) {
        out.push_back(end);
        return;
    }

    std::int32_t steps = saturate_to_int32(std::ceil(std::fabs(sweep) / arc_step));
    const std::int32_t limit = segment_limit < 1 ? 1 : segment_limit;
    if (steps < 1) {
        steps = 1;
    }
    if (steps > limit) {
        steps = limit;
    }

    for (std::int32_t i = 1; i <= steps; ++i) {
        const double theta = a0 + (static_cast<double>(i) * sweep) / static_cast<double>(steps);
        const SineCosine direction_of_point = sine_cosine(theta);
        out.push_back({centre.x + radius * direction_of_point.cosine,
                       centre.y + radius * direction_of_point.sine});
    }
}

}  // namespace dravel
