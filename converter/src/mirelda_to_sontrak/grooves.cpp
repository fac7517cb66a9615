#include "mirelda_to_sontrak/grooves.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/output_text.h"
#include "mirelda_to_sontrak/contour.h"
#include "mirelda_to_sontrak/holes_and_slots.h"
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

// One groove as read, before any decision that depends on the others.
struct ReadGroove {
    std::string side;
    double depth = 0;
    double z0 = 0;
    bool through = false;
    bool back = false;
    Contour contour;
    bool rect_like = false;
    std::optional<Circle> circle;
};

// Grooves that reach the conversion at all: a valid `ishole`, at least one
// `point` child and a contour of at least three points.
std::vector<ReadGroove> read_grooves(xml::Node plate, double thickness) {
    std::vector<ReadGroove> grooves;
    const xml::Node container = plate.child("grooves");
    if (!container) return grooves;
    for (const xml::Node groove : container.children("groove")) {
        const IsHole is_hole = read_is_hole(groove);
        if (is_hole == IsHole::invalid) continue;
        const xml::Node first_point = groove.child("point");
        if (!first_point) continue;
        const std::vector<PointSegment> segments = read_point_segments(groove.children("point"));

        ReadGroove read;
        read.depth = groove.number("depth");
        read.z0 = parse_point3(first_point.value("startpoint")).z;
        read.side = std::string(groove.value("positionside"));
        read.through = is_through(is_hole, read.depth, thickness);
        read.back = lies_on_back(read.z0, read.side, thickness);
        read.contour = read_contour(segments);
        if (read.contour.size() < 3) continue;
        read.rect_like = is_rectangle_like(read.contour);
        // A rectangle-like groove still takes a circle key when one fits.
        read.circle = fit_circle(segments, read.contour);
        grooves.push_back(std::move(read));
    }
    return grooves;
}

struct GrooveRecord {
    GrooveKey key;
    Contour contour;
    std::string side;
    double depth = 0;
    double z0 = 0;
    bool through = false;
    bool rect_like = false;
    bool back = false;
};

// Side bytewise, then the lower start first; a start that is not a number
// goes after every number, so the order stays strict and weak.
bool groove_order(const GrooveRecord& a, const GrooveRecord& b) {
    if (a.side != b.side) return a.side < b.side;
    if (std::isnan(a.z0)) return false;
    return std::isnan(b.z0) || a.z0 < b.z0;
}

DrillRecord round_slot(const ReadGroove& groove, const Circle& circle) {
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
    drill.dz = groove.side == "1" ? -1.0 : 1.0;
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
std::vector<GrooveRecord> place_round_slots(std::vector<ReadGroove> grooves, FaceFeatures& front,
                                            FaceFeatures& back, GrooveCounts& counts) {
    // A circle cut through from the front makes the same cut from the back
    // redundant, wherever the back one stands in the document. The sides are
    // compared as written: only "0" and "1" name a face.
    KeySet front_through_circles;
    for (const ReadGroove& groove : grooves) {
        if (groove.side == "0" && groove.through && !groove.rect_like && groove.circle) {
            front_through_circles.insert(circle_key(*groove.circle));
        }
    }

    KeySet through_round_slots;
    std::vector<GrooveRecord> records;
    for (ReadGroove& groove : grooves) {
        if (!groove.rect_like && groove.circle) {
            if (groove.through) {
                const GrooveKey key = circle_key(*groove.circle);
                if (groove.side == "1" && front_through_circles.contains_match(key)) continue;
                if (through_round_slots.contains_match(key)) continue;
                through_round_slots.insert(key);
            }
            FaceFeatures& face = groove.back ? back : front;
            face.drills.push_back(round_slot(groove, *groove.circle));
            ++counts.round_slots;
            continue;
        }
        GrooveRecord record;
        record.key = groove.circle ? circle_key(*groove.circle) : box_key(groove.contour);
        record.contour = std::move(groove.contour);
        record.side = std::move(groove.side);
        record.depth = groove.depth;
        record.z0 = groove.z0;
        record.through = groove.through;
        record.rect_like = groove.rect_like;
        record.back = groove.back;
        records.push_back(std::move(record));
    }
    return records;
}

// The other grooves, in groove order: a slot when a rectangle-like groove
// has a box with an area, else a through contour or an inner line. Repeated
// through cuts are dropped.
void place_cuts(std::vector<GrooveRecord>& records, FaceFeatures& front, FaceFeatures& back,
                GrooveCounts& counts) {
    KeySet front_through_keys;
    for (const GrooveRecord& record : records) {
        if (record.through && !record.back) front_through_keys.insert(record.key);
    }

    KeySet used_through_keys;
    for (GrooveRecord& record : records) {
        if (record.through) {
            // Already cut from the front, or already cut once.
            if (record.back && front_through_keys.contains_match(record.key)) continue;
            if (used_through_keys.contains_match(record.key)) continue;
            used_through_keys.insert(record.key);
        }
        FaceFeatures& face = record.back ? back : front;
        // The contour has not changed since it was found rectangle-like.
        if (record.rect_like) {
            if (std::optional<SlotRecord> slot = covering_slot(record)) {
                face.slots.push_back(std::move(*slot));
                ++counts.slots;
                continue;
            }
        }
        if (record.through) {
            face.through_contours.push_back(std::move(record.contour));
            ++counts.through_contours;
        } else {
            face.inner_lines.push_back(std::move(record.contour));
            face.inner_line_depths.push_back(record.depth);
            ++counts.inner_lines;
        }
    }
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

GrooveCounts convert_grooves(xml::Node plate, double thickness, FaceFeatures& front,
                             FaceFeatures& back) {
    GrooveCounts counts;
    std::vector<GrooveRecord> records =
        place_round_slots(read_grooves(plate, thickness), front, back, counts);
    std::stable_sort(records.begin(), records.end(), groove_order);
    place_cuts(records, front, back, counts);
    return counts;
}

void note_grooves(const GrooveCounts& counts, PanelNotes notes) {
    if (!notes) return;
    if (counts.round_slots + counts.slots + counts.through_contours + counts.inner_lines == 0) {
        return;
    }
    notes->push_back(
        {PanelNoteKind::grooves,
         {counts.round_slots, counts.slots, counts.through_contours, counts.inner_lines}});
}

}  // namespace dravel
