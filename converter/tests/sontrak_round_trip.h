#pragma once

// The round trip of the one model of a Sontrak panel: what a forward
// conversion's report gives of each converted panel against the same panel
// read back from the text the conversion wrote.

#include <bit>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "dravel/convert_document.h"
#include "dravel/sontrak_panel.h"

namespace dravel::round_trip {

inline const char* kind_name(FeatureKind kind) {
    switch (kind) {
        case FeatureKind::vertical_drill: return "VerticalDrill";
        case FeatureKind::horizontal_drill: return "HorizontalDrill";
        case FeatureKind::slot: return "Slot";
    }
    return "";
}

// Every field of a panel as one text, numbers by their bits, so that two
// panels compare exactly and a difference shows where it is.
inline void describe(std::ostringstream& out, Point point) {
    out << std::bit_cast<std::uint64_t>(point.x) << ',' << std::bit_cast<std::uint64_t>(point.y);
}

inline void describe(std::ostringstream& out, const std::vector<AttributeText>& attributes) {
    for (const AttributeText& attribute : attributes) {
        out << ' ' << attribute.name << "=[" << attribute.value << ']';
    }
}

inline void describe(std::ostringstream& out, const std::optional<VertexPath>& path,
                     const char* name) {
    out << "\n  " << name;
    if (!path) {
        out << " absent";
        return;
    }
    describe(out, path->attributes);
    for (const PathVertex& vertex : path->vertices) {
        out << "\n    ";
        describe(out, vertex.point);
        out << " [" << vertex.line_type << "] [" << vertex.edge_text << ']';
    }
    for (const UnreadableVertex& vertex : path->unreadable) {
        out << "\n    unreadable after " << vertex.before << " [" << vertex.value << ']';
    }
}

inline std::string describe(const PanelView& panel) {
    std::ostringstream out;
    const auto optional = [&](const std::optional<std::string>& text) {
        out << (text ? "[" + *text + "]" : std::string("absent")) << ' ';
    };
    out << panel.number << " [" << panel.name << "] [" << panel.barcode0 << "] [" << panel.barcode1
        << "] [" << panel.material << "] [" << panel.remark << "] [" << panel.cabinet_name << "] ["
        << panel.cabinet_code << "] [" << panel.sub_order_number << "] ";
    for (const auto* text : {&panel.width, &panel.depth, &panel.thickness, &panel.cut_width,
                             &panel.cut_depth, &panel.fb_face}) {
        optional(*text);
    }
    for (const FaceView& face : panel.faces) {
        out << "\nface [" << face.index << "] [" << face.barcode << ']';
        describe(out, face.outline, "OutLine");
        describe(out, face.cutting_outline, "CuttingOutLine");
        describe(out, face.pl_outline, "PLOutLine");
        describe(out, face.cutting_pl_outline, "CuttingPLOutLine");
        for (const VertexPath& line : face.inner_lines) describe(out, line, "PLInnerLine");
        for (const Feature& feature : face.features) {
            out << "\n  " << kind_name(feature.kind) << " [" << feature.name << "] ";
            describe(out, feature.position);
            out << ' ' << std::bit_cast<std::uint64_t>(feature.size_x) << ' '
                << std::bit_cast<std::uint64_t>(feature.size_y) << ' ' << feature.angle << " ["
                << feature.problem << ']';
            describe(out, feature.attributes);
        }
    }
    return out.str();
}

// Each converted panel of a panel list twice, as text: from its report and
// read back from its written text ("no panel" where that text holds none).
struct BothWays {
    std::vector<std::string> reported;
    std::vector<std::string> read;
};

inline Result<BothWays> convert_both_ways(std::string_view list) {
    BothWays both;
    auto end = convert_with_report(
        list, {.direction = Direction::forward}, [](std::string_view) { return success(); },
        [&](const ReportEvent& event) -> Result<void> {
            const auto* panel = std::get_if<PanelReport>(&event);
            if (panel == nullptr || panel->outcome != PanelOutcome::converted) return success();
            const std::optional<PanelView> reported = sontrak_panel(*panel, Direction::forward);
            both.reported.push_back(reported ? describe(*reported) : std::string("no record"));
            Result<std::vector<PanelView>> read = read_sontrak_panels(panel->text);
            if (!read) return fail(read.error());
            both.read.push_back(read.value().empty() ? std::string("no panel")
                                                     : describe(read.value().front()));
            return success();
        });
    if (!end) return fail(end.error());
    return both;
}

}  // namespace dravel::round_trip
