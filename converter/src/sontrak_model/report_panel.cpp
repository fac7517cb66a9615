// What a listener reads of a panel's report: the Sontrak panel and the panel
// element as read, from the records the core lends with the report.

#include <optional>
#include <vector>

#include "dravel/panel_source.h"
#include "dravel/sontrak_panel.h"
#include "drivers/panel_batch.h"
#include "mirelda_to_sontrak/convert_plate.h"
#include "sontrak_model/produced_panel.h"
#include "sontrak_model/read_panels.h"
#include "util/xml_node.h"

namespace dravel {

std::optional<PanelView> sontrak_panel(const PanelReport& report, Direction direction) {
    if (direction == Direction::reverse) {
        // A production document's panel goes to the machines as it stands.
        if (report.source == nullptr) return std::nullopt;
        std::vector<PanelView> panels = read_panels(report.source->tree);
        if (panels.empty()) return std::nullopt;
        PanelView panel = std::move(panels.front());
        panel.number = report.element_index + 1;
        return panel;
    }
    if (report.outcome != PanelOutcome::converted || !report.produced) return std::nullopt;
    return produced_panel(report.produced->panel);
}

std::vector<SourceElement> source_elements(const PanelReport& report) {
    std::vector<SourceElement> elements;
    if (report.source == nullptr) return elements;
    const xml::Document& tree = report.source->tree;
    // The panel element stands first in a tree of its own.
    const std::size_t end = tree.elements.empty() ? 0 : tree.elements.front().end;
    elements.reserve(end);
    for (std::size_t index = 0; index < end; ++index) {
        const xml::Element& element = tree.elements[index];
        SourceElement& added = elements.emplace_back();
        added.prefix = element.prefix;
        added.local_name = element.local_name;
        added.end = element.end;
        const xml::Node node(tree, static_cast<std::uint32_t>(index));
        added.attributes.reserve(node.attributes().size());
        for (const xml::Attribute& attribute : node.attributes()) {
            added.attributes.push_back(
                SourceAttribute{attribute.prefix(), attribute.local_name(), attribute.value});
        }
    }
    return elements;
}

std::string_view source_value(const PanelReport& report, std::string_view name) {
    if (report.source == nullptr || report.source->tree.elements.empty()) return {};
    return xml::root(report.source->tree).value(name);
}

}  // namespace dravel
