#include "mirelda_to_sontrak/point_segments.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>

#include "base/text_rules.h"
#include "mirelda_to_sontrak/outline_rules.h"
#include "util/value_range.h"
#include "util/values.h"
#include "util/xml_node.h"

namespace dravel {

namespace {

constexpr std::int32_t contour_segment_limit = 16;
// From this many arc segments on, a contour is written with chords: sampling
// them all would blow the point count up without helping the machine.
constexpr std::size_t chord_arc_count = 12;

Point point_from(std::string_view text) {
    const Triple triple = parse_point3(text);
    return {triple.x, triple.y};
}

// Radius 0 or less; a radius that is not a number still counts as an arc.
bool is_straight(double radius) { return radius <= 0; }

// The circle as the `point` attributes state it, when every segment is an
// arc of one circle and the polyline agrees with it.
std::optional<Circle> circle_from_attributes(std::span<const PointSegment> segments,
                                             const Contour& contour) {
    Circle candidate;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const double radius = segments[i].radius;
        if (radius <= 0) {
            return std::nullopt;
        }
        const Point centre = segments[i].centre;
        const double centre_x = round3(centre.x);
        const double centre_y = round3(-centre.y);
        if (i == 0) {
            candidate = {{centre_x, centre_y}, radius};
            continue;
        }
        if (!(std::fabs(candidate.centre.x - centre_x) <= 0.05 &&
              std::fabs(candidate.centre.y - centre_y) <= 0.05 &&
              std::fabs(candidate.radius - radius) <= 0.05)) {
            return std::nullopt;
        }
    }
    if (contour.size() < circle_min_points || !has_round_extent(contour)) {
        return std::nullopt;
    }
    ValueRange distances;
    for (const Point& point : contour) {
        distances.add(distance(point, candidate.centre));
    }
    const double spread = distances.span();
    if (spread <= 0.5 || spread / candidate.radius <= 0.02) {
        return candidate;
    }
    return std::nullopt;
}

}  // namespace

PointSegment read_point_segment(xml::Node point, bool first) {
    // The attributes a segment reads, found in one pass over them: the
    // first unprefixed one of each name, as Node::attr finds it.
    std::optional<std::string_view> start;
    std::optional<std::string_view> end;
    std::optional<std::string_view> radius;
    std::optional<std::string_view> direction;
    std::optional<std::string_view> centre;
    std::optional<std::string_view> edge_text;
    for (const xml::Attribute& attribute : point.attributes()) {
        if (!attribute.prefix().empty()) continue;
        const std::string_view name = attribute.local_name();
        std::optional<std::string_view>* found = nullptr;
        if (name == "endpoint") {
            found = &end;
        } else if (name == "startpoint") {
            found = &start;
        } else if (name == "radius") {
            found = &radius;
        } else if (name == "arcdirection") {
            found = &direction;
        } else if (name == "center") {
            found = &centre;
        } else if (name == "fb") {
            found = &edge_text;
        }
        if (found != nullptr && !*found) *found = attribute.value;
    }

    PointSegment segment;
    segment.end = point_from(end.value_or(""));
    segment.radius = parse_number(radius.value_or("0")).value_or(0.0);
    const bool straight = is_straight(segment.radius);
    if (first || !straight) {
        const Triple start_triple = parse_point3(start.value_or(""));
        segment.start = {start_triple.x, start_triple.y};
        segment.start_z = start_triple.z;
    }
    if (direction) {
        segment.direction = parse_int32(*direction).value_or(3);
    }
    if (!straight) segment.centre = point_from(centre.value_or(""));
    if (edge_text && !edge_text->empty()) {
        segment.edge_text = *edge_text;
    }
    return segment;
}

std::vector<PointSegment> read_point_segments(xml::Children points) {
    std::vector<PointSegment> segments;
    read_point_segments(points, segments);
    return segments;
}

void read_point_segments(xml::Children points, std::vector<PointSegment>& segments) {
    segments.clear();
    for (const xml::Node point : points) {
        segments.push_back(read_point_segment(point, segments.empty()));
    }
}

Contour read_contour(std::span<const PointSegment> segments) {
    if (segments.empty()) {
        return {};
    }
    std::size_t arc_count = 0;
    for (const PointSegment& segment : segments) {
        if (segment.radius > 0) {
            ++arc_count;
        }
    }

    PointList raw;
    raw.reserve(segments.size() + 1);
    raw.push_back(segments.front().start);
    if (arc_count >= chord_arc_count) {
        for (const PointSegment& segment : segments) {
            raw.push_back(segment.end);
        }
    } else {
        for (const PointSegment& segment : segments) {
            append_arc_points(raw, segment.start, segment.end, segment.radius, segment.centre,
                              segment.direction, contour_segment_limit);
        }
    }
    normalize_outline_in_place(raw);
    // Sampled arcs grew the list by doubling; a plate holds every groove's
    // contour at once, so much spare room goes back.
    if (raw.capacity() - raw.size() > raw.size() / 4 + 1) raw.shrink_to_fit();
    return raw;
}

std::optional<Circle> fit_circle(std::span<const PointSegment> segments, const Contour& contour) {
    if (segments.size() >= circle_min_points) {
        if (auto circle = circle_from_attributes(segments, contour)) {
            return circle;
        }
    }
    return circle_of_polygon(contour);
}

}  // namespace dravel
