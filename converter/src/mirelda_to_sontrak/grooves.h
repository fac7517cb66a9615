#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dravel/conversion_report.h"
#include "dravel/conversion_types.h"
#include "mirelda_to_sontrak/records.h"
#include "util/xml_node.h"

namespace dravel {

// What the grooves of one plate turned into, for the summary line.
struct GrooveCounts {
    std::uint64_t round_slots = 0;
    std::uint64_t slots = 0;
    std::uint64_t through_contours = 0;
    std::uint64_t inner_lines = 0;
};

// Integer thousandths identifying a groove for duplicate detection: a circle
// (centre x, centre y, radius) or a box (min x, min y, max x, max y).
struct GrooveKey {
    enum class Kind : std::uint8_t { circle, box };
    Kind kind = Kind::box;
    std::array<std::int64_t, 4> values{};  // the fourth stays 0 for a circle
    bool operator==(const GrooveKey&) const = default;
};

// Same kind and every component at most 1 apart (no overflow at the limits).
bool keys_match(const GrooveKey& a, const GrooveKey& b);

// Whether the groove's `ishole` lets it be converted at all, and whether it
// permits a through cut.
enum class IsHole : std::uint8_t { open, zero, one, invalid };
IsHole read_is_hole(xml::Node groove);
bool is_through(IsHole is_hole, double depth, double thickness);
bool is_rectangle_like(const Contour& contour);

// The grooves that reach the conversion at all: a valid `ishole`, at least
// one `point` child and a contour of at least three points.
std::vector<GrooveRecord> read_grooves(xml::Node plate, double thickness);

// Turns every groove into a round slot, slot, through contour or inner line
// of the face it lies on, dropping repeated through cuts. What they become
// goes ahead of what the faces already hold.
GrooveCounts place_grooves(std::vector<GrooveRecord> grooves, Faces& faces);

// Notes what the grooves became, when they became anything.
void note_grooves(const GrooveCounts& counts, PanelNotes notes);

}  // namespace dravel
