#include "mirelda_to_sontrak/grooves.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/output_text.h"
#include "geometry/contour.h"
#include "mirelda_to_sontrak/holes_and_slots.h"
#include "mirelda_to_sontrak/point_segments.h"
#include "util/values.h"
#include "util/xml_node.h"

namespace dravel {
namespace {

constexpr std::string_view slot_name = "开槽";

// |a - b| <= 1 without forming a signed difference that could overflow.
bool within_one(std::int64_t a, std::int64_t b) {
    const auto ua = static_cast<std::uint64_t>(a);
    const auto ub = static_cast<std::uint64_t>(b);
    const std::uint64_t distance = a >= b ? ua - ub : ub - ua;
    return distance <= 1;
}

// A set of keys answering "does any member match?" in constant time. Keys are
// filed under their components halved (cells two thousandths wide): the
// three values within 1 of a component span exactly two neighbouring cells,
// so a lookup probes two cells per component. A cell keeps each distinct key
// once, so it never holds more than 16 and repeats cost nothing.
class KeySet {
public:
    void insert(const GrooveKey& key) {
        std::vector<GrooveKey>& members = cells_[cell_of(key)];
        if (std::find(members.begin(), members.end(), key) == members.end()) {
            members.push_back(key);
        }
    }

    bool contains_match(const GrooveKey& key) const {
        if (cells_.empty()) return false;
        Cell lowest = cell_of(key);
        for (std::size_t i = 0; i < component_count(key); ++i) {
            // An even value reaches down into the cell below, an odd one up
            // into the cell above.
            if ((key.values[i] & 1) == 0) --lowest.values[i];
        }
        const unsigned probes = 1u << component_count(key);
        for (unsigned probe = 0; probe < probes; ++probe) {
            Cell cell = lowest;
            for (std::size_t i = 0; i < component_count(key); ++i) {
                cell.values[i] += (probe >> i) & 1;
            }
            const auto found = cells_.find(cell);
            if (found == cells_.end()) continue;
            for (const GrooveKey& member : found->second) {
                if (keys_match(member, key)) return true;
            }
        }
        return false;
    }

private:
    struct Cell {
        GrooveKey::Kind kind = GrooveKey::Kind::box;
        std::array<std::int64_t, 4> values{};
        bool operator==(const Cell&) const = default;
    };
    struct CellHash {
        std::size_t operator()(const Cell& cell) const {
            std::uint64_t hash = static_cast<std::uint64_t>(cell.kind) + 0x9E3779B97F4A7C15u;
            for (const std::int64_t value : cell.values) {
                hash ^= static_cast<std::uint64_t>(value) + 0x9E3779B97F4A7C15u + (hash << 6) +
                        (hash >> 2);
                hash *= 0xBF58476D1CE4E5B9u;
                hash ^= hash >> 31;
            }
            return static_cast<std::size_t>(hash);
        }
    };

    static std::size_t component_count(const GrooveKey& key) {
        return key.kind == GrooveKey::Kind::circle ? 3 : 4;
    }

    // An arithmetic shift floors, so the cells tile the whole 64-bit range
    // and the neighbours of any cell are still representable.
    static Cell cell_of(const GrooveKey& key) {
        Cell cell;
        cell.kind = key.kind;
        for (std::size_t i = 0; i < 4; ++i) cell.values[i] = key.values[i] >> 1;
        return cell;
    }

    std::unordered_map<Cell, std::vector<GrooveKey>, CellHash> cells_;
};

struct BoxThousandths {
    std::int64_t x0 = 0;
    std::int64_t y0 = 0;
    std::int64_t x1 = 0;
    std::int64_t y1 = 0;
};

// Coordinates that are not numbers are passed over.
BoxThousandths box_thousandths(const Contour& contour) {
    const ContourExtent extent = contour_extent(contour);
    return {key3(extent.x.low), key3(extent.y.low), key3(extent.x.high), key3(extent.y.high)};
}

GrooveKey circle_key(const Circle& circle) {
    return {GrooveKey::Kind::circle,
            {key3(circle.centre.x), key3(circle.centre.y), key3(circle.radius), 0}};
}

GrooveKey box_key(const Contour& contour) {
    const BoxThousandths box = box_thousandths(contour);
    return {GrooveKey::Kind::box, {box.x0, box.y0, box.x1, box.y1}};
}

// A groove that is not a round slot, on its way to a cut: where it stands
// among the grooves, what it is sorted by, the key that finds its repeats
// and whether it is rectangle-like. The grooves stay where they are while
// these are sorted.
struct CutRecord {
    std::size_t groove = 0;
    std::string_view side;  // the groove's
    double z0 = 0;          // the groove's
    GrooveKey key;
    bool rect_like = false;
};

// Side bytewise, then the lower start first; a start that is not a number
// goes after every number, so the order stays strict and weak.
bool groove_order(const CutRecord& a, const CutRecord& b) {
    if (a.side != b.side) return a.side < b.side;
    if (std::isnan(a.z0)) return false;
    return std::isnan(b.z0) || a.z0 < b.z0;
}

DrillRecord round_slot(const GrooveRecord& groove, const Circle& circle) {
    DrillRecord drill;
    drill.direction = DrillDirection::vertical;
    drill.name = std::string(slot_name);
    drill.x = round3(circle.centre.x);
    drill.y = round3(circle.centre.y);
    drill.z = 0;
    drill.diameter = round3(2 * circle.radius);
    drill.depth = groove.depth;
    drill.dx = 0;
    drill.dy = 0;
    drill.dz = groove.side.is_back() ? -1.0 : 1.0;
    return drill;
}

// The slot covering the groove's bounding box, if the box has an area.
std::optional<SlotRecord> covering_slot(const GrooveRecord& record) {
    const BoxThousandths box = box_thousandths(record.contour);
    // In doubles: keys may sit at the 64-bit limits.
    const double x0 = static_cast<double>(box.x0);
    const double y0 = static_cast<double>(box.y0);
    const double x1 = static_cast<double>(box.x1);
    const double y1 = static_cast<double>(box.y1);
    const double size_x = round3((x1 - x0) / 1000);
    const double size_y = round3((y1 - y0) / 1000);
    if (!(size_x > 0 && size_y > 0)) return std::nullopt;
    SlotRecord slot;
    slot.name = std::string(slot_name);
    slot.x = round3((x0 + x1) / 2000);
    slot.y = round3((y0 + y1) / 2000);
    slot.length = size_x;
    slot.width = size_y;
    slot.depth = record.depth;
    slot.angle = 0;
    return slot;
}

// Circular grooves become round slots (vertical drills) on their face; the
// others come back as records for the cuts.
std::vector<CutRecord> place_round_slots(std::vector<GrooveRecord>& grooves, Faces& faces,
                                         GrooveCounts& counts) {
    // A circle cut through from the front makes the same cut from the back
    // redundant, wherever the back one stands in the document. The sides are
    // compared as written: only "0" and "1" name a face.
    std::vector<bool> rect_like(grooves.size());
    KeySet front_through_circles;
    for (std::size_t i = 0; i < grooves.size(); ++i) {
        const GrooveRecord& groove = grooves[i];
        rect_like[i] = is_rectangle_like(groove.contour);
        if (groove.side.is_front() && groove.through && !rect_like[i] && groove.circle) {
            front_through_circles.insert(circle_key(*groove.circle));
        }
    }

    KeySet through_round_slots;
    std::vector<CutRecord> records;
    records.reserve(grooves.size());
    for (std::size_t i = 0; i < grooves.size(); ++i) {
        GrooveRecord& groove = grooves[i];
        if (!rect_like[i] && groove.circle) {
            // A round slot needs its circle only: the contour's room goes
            // back at once rather than with the cuts.
            groove.contour = Contour();
            if (groove.through) {
                const GrooveKey key = circle_key(*groove.circle);
                if (groove.side.is_back() && front_through_circles.contains_match(key)) continue;
                if (through_round_slots.contains_match(key)) continue;
                through_round_slots.insert(key);
            }
            faces[groove.face].drills.push_back(round_slot(groove, *groove.circle));
            ++counts.round_slots;
            continue;
        }
        CutRecord record;
        record.groove = i;
        record.side = groove.side.text();
        record.z0 = groove.z0;
        record.key = groove.circle ? circle_key(*groove.circle) : box_key(groove.contour);
        record.rect_like = rect_like[i];
        records.push_back(record);
    }
    return records;
}

// The other grooves, in groove order: a slot when a rectangle-like groove
// has a box with an area, else a through contour or an inner line. Repeated
// through cuts are dropped.
void place_cuts(std::vector<GrooveRecord>& grooves, const std::vector<CutRecord>& records,
                Faces& faces, GrooveCounts& counts) {
    KeySet front_through_keys;
    for (const CutRecord& record : records) {
        const GrooveRecord& groove = grooves[record.groove];
        if (groove.through && groove.face == Face::front) {
            front_through_keys.insert(record.key);
        }
    }

    KeySet used_through_keys;
    for (const CutRecord& record : records) {
        GrooveRecord& groove = grooves[record.groove];
        if (groove.through) {
            // Already cut from the front, or already cut once.
            if (groove.face == Face::back && front_through_keys.contains_match(record.key))
                continue;
            if (used_through_keys.contains_match(record.key)) continue;
            used_through_keys.insert(record.key);
        }
        FaceFeatures& face = faces[groove.face];
        // The contour has not changed since it was found rectangle-like.
        if (record.rect_like) {
            if (std::optional<SlotRecord> slot = covering_slot(groove)) {
                face.slots.push_back(std::move(*slot));
                ++counts.slots;
                continue;
            }
        }
        if (groove.through) {
            face.through_contours.push_back(std::move(groove.contour));
            ++counts.through_contours;
        } else {
            face.inner_lines.push_back(std::move(groove.contour));
            face.inner_line_depths.push_back(groove.depth);
            ++counts.inner_lines;
        }
    }
}

// `later` goes after what `first` holds, and all of it into `later`.
template <class T>
void put_after(std::vector<T>& first, std::vector<T>& later) {
    first.insert(first.end(), std::make_move_iterator(later.begin()),
                 std::make_move_iterator(later.end()));
    later = std::move(first);
}

}  // namespace

bool keys_match(const GrooveKey& a, const GrooveKey& b) {
    if (a.kind != b.kind) return false;
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        if (!within_one(a.values[i], b.values[i])) return false;
    }
    return true;
}

IsHole read_is_hole(xml::Node groove) {
    const std::optional<std::string_view> value = groove.attr("ishole");
    if (!value || value->empty()) return IsHole::open;
    if (*value == "0") return IsHole::zero;
    if (*value == "1") return IsHole::one;
    return IsHole::invalid;
}

bool is_through(IsHole is_hole, double depth, double thickness) {
    return (is_hole == IsHole::open || is_hole == IsHole::one) && depth >= thickness - 0.01;
}

bool is_rectangle_like(const Contour& contour) {
    return is_axis_rectangle(contour) || (contour.size() > 3 && mostly_rectilinear(contour));
}

std::vector<GrooveRecord> read_grooves(xml::Node plate, double thickness) {
    std::vector<GrooveRecord> grooves;
    const xml::Node container = plate.child("grooves");
    if (!container) return grooves;
    std::vector<PointSegment> segments;
    for (const xml::Node groove : container.children("groove")) {
        const IsHole is_hole = read_is_hole(groove);
        if (is_hole == IsHole::invalid) continue;
        read_point_segments(groove.children("point"), segments);
        if (segments.empty()) continue;

        GrooveRecord read;
        read.depth = groove.number("depth");
        read.z0 = segments.front().start_z;
        read.side = PositionSide(groove.value("positionside"));
        read.through = is_through(is_hole, read.depth, thickness);
        read.face = lies_on_back(read.z0, read.side, thickness) ? Face::back : Face::front;
        read.contour = read_contour(segments);
        if (read.contour.size() < 3) continue;
        // A rectangle-like groove still takes a circle key when one fits.
        read.circle = fit_circle(segments, read.contour);
        grooves.push_back(std::move(read));
    }
    return grooves;
}

GrooveCounts place_grooves(std::vector<GrooveRecord> grooves, Faces& faces) {
    GrooveCounts counts;
    Faces cuts;
    std::vector<CutRecord> records = place_round_slots(grooves, cuts, counts);
    std::stable_sort(records.begin(), records.end(), groove_order);
    place_cuts(grooves, records, cuts, counts);
    // What the grooves became leads each face, ahead of the holes and the
    // slottings read with it.
    for (const Face face : {Face::front, Face::back}) {
        put_after(cuts[face].drills, faces[face].drills);
        put_after(cuts[face].slots, faces[face].slots);
        put_after(cuts[face].inner_lines, faces[face].inner_lines);
        put_after(cuts[face].inner_line_depths, faces[face].inner_line_depths);
        put_after(cuts[face].through_contours, faces[face].through_contours);
    }
    return counts;
}

void note_grooves(const GrooveCounts& counts, PanelNotes notes) {
    if (!notes) return;
    if (counts.round_slots + counts.slots + counts.through_contours + counts.inner_lines == 0) {
        return;
    }
    notes->push_back(
        GroovesNote{counts.round_slots, counts.slots, counts.through_contours, counts.inner_lines});
}

}  // namespace dravel
