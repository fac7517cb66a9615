/*
 * Reads facts from job documents without converting them. On the input side it decodes and parses
 * the bytes and lists each panel's key and name, from which keys used more than once can be
 * grouped. On the output side it parses a converted document again and collects the non-finite
 * numbers by panel. The same direction value therefore means different element names on the two
 * sides.
 */
#include "job_document.h"

#include <optional>
#include <unordered_map>

#include "mirelda_to_sontrak/forward_convert.h"
#include "sontrak_to_mirelda/reverse_convert.h"
#include "util/decode_input.h"
#include "util/output_text.h"
#include "util/text_rules.h"
#include "util/xml_node.h"

namespace dravel::tool {
namespace {

// The name the drivers report a panel by: its own name, else its place.
std::string panel_name(xml::Node panel, std::string_view name_attribute, std::size_t index) {
    // The place is counted from one: a nameless panel at index 0 is reported as "板件1".
    const std::string_view name = panel.value(name_attribute);
    if (!name.empty()) return std::string(name);
    return "板件" + integer_text(index + 1);
}

bool is_non_finite_token(std::string_view token) {
    return token == "NaN" || token == "inf" || token == "-inf";
}

// A number attribute holds one number or several separated by spaces ("x y
// z"); a text attribute that happens to contain "inf" among words is not one.
bool holds_non_finite_number(std::string_view value) {
    // Each token must parse as a number, so parse_number has to accept the non-finite spellings as
    // well. "1 inf 3" gives true, "inf panel" gives false at "panel", and an empty or blank value
    // gives false because no token was seen.
    bool non_finite = false;
    bool any = false;
    while (!value.empty()) {
        const std::size_t start = value.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        value.remove_prefix(start);
        const std::size_t end = value.find(' ');
        // Without a further space `end` is npos, and substr then takes the whole rest as the last
        // token.
        const std::string_view token = value.substr(0, end);
        if (!parse_number(token)) return false;
        any = true;
        non_finite = non_finite || is_non_finite_token(token);
        value.remove_prefix(token.size());
    }
    return any && non_finite;
}

}  // namespace

std::optional<Direction> direction_of_root(std::string_view root_name) {
    if (root_name == "patchs") return Direction::forward;
    if (root_name == "ProducData_ExpXML") return Direction::reverse;
    return std::nullopt;
}

Result<JobDocument> read_job_document(std::string_view bytes, Direction direction) {
    auto input = decode_input_text(bytes);
    if (!input) return std::move(input).take_error();
    auto parsed = xml::parse_document(input.value().text());
    if (!parsed) return fail("XML 解析失败: " + parsed.error());
    const xml::Document& document = parsed.value();

    JobDocument job;
    if (!document.elements.empty())
        job.root_name = std::string(document.elements.front().local_name);
    const auto elements = direction == Direction::forward ? select_plates(document, nullptr)
                                                          : select_panels(document, nullptr);
    // The index goes into both the key and the name, so it must be the position in the full list
    // of selected elements.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const xml::Node element = elements[i];
        if (direction == Direction::forward) {
            job.panels.push_back({plate_key(element, i), panel_name(element, "platenickname", i)});
        } else {
            job.panels.push_back({panel_key(element, i), panel_name(element, "Name", i)});
        }
    }
    return job;
}

std::vector<DuplicateKey> duplicate_keys(const std::vector<PanelEntry>& panels) {
    // The views point into `panels`, which does not change here. Views into `groups` could dangle
    // when that vector grows and moves its strings.
    std::unordered_map<std::string_view, std::size_t> position;  // into `groups`
    std::vector<DuplicateKey> groups;
    for (const PanelEntry& panel : panels) {
        // groups.size() is the index a new group is about to get; a known key keeps its old one.
        // Keys A, B, A map to 0, 1, 0, so the third name joins the first group.
        auto [found, inserted] = position.try_emplace(panel.key, groups.size());
        if (inserted) groups.push_back({panel.key, {}});
        groups[found->second].names.push_back(panel.name);
    }
    std::vector<DuplicateKey> duplicates;
    for (DuplicateKey& group : groups) {
        if (group.names.size() > 1) duplicates.push_back(std::move(group));
    }
    return duplicates;
}

std::vector<NonFiniteValues> non_finite_values(std::string_view document_text,
                                               Direction direction) {
    std::vector<NonFiniteValues> found;
    auto parsed = xml::parse_document(document_text);
    // A document that does not parse yields no findings rather than an error.
    if (!parsed) return found;
    const xml::Document& document = parsed.value();
    // These are names in the converted document, so forward looks for the Sontrak element although
    // its input held Mirelda plates.
    const std::string_view panel_element =
        direction == Direction::forward ? "PanelProduc" : "plate";
    const std::string_view name_attribute =
        direction == Direction::forward ? "Name" : "platenickname";

    std::size_t panel_index = 0;
    // The elements are walked as one flat list. A panel at index 3 with end 7 owns 3 to 6, and
    // element 7 is passed over unless it starts another panel. Starting at 0 leaves out whatever
    // precedes the first panel.
    std::uint32_t panel_end = 0;  // one past the current panel's last descendant
    NonFiniteValues current;
    // Panels without findings are dropped. The reset gives the next panel a zero count after the
    // move.
    const auto finish_panel = [&] {
        if (current.count > 0) found.push_back(std::move(current));
        current = {};
    };
    for (std::uint32_t i = 0; i < document.elements.size(); ++i) {
        const xml::Element& element = document.elements[i];
        if (element.local_name == panel_element) {
            finish_panel();
            current.panel_name = panel_name(xml::Node(document, i), name_attribute, panel_index++);
            panel_end = element.end;
        } else if (i >= panel_end) {
            continue;  // the envelope
        }
        for (std::uint32_t a = 0; a < element.attribute_count; ++a) {
            const xml::Attribute& attribute = document.attributes[element.first_attribute + a];
            if (!holds_non_finite_number(attribute.value)) continue;
            // Counts attributes, not numbers: "inf inf 0" adds one. Only the first attribute is
            // kept as the example.
            if (current.count++ == 0) {
                current.first = std::string(element.local_name) + "/" +
                                std::string(attribute.local_name()) + "=" +
                                std::string(attribute.value);
            }
        }
    }
    // The last panel has no successor to close it, so it is stored here.
    finish_panel();
    return found;
}

}  // namespace dravel::tool
